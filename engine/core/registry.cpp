/*
 * Stores the descriptions of component types, records and enumerations, and calls component
 * methods by name. Registration fills the tables; lookups then go from a name or C++ type to a
 * TypeInfo, and from there up the chain of base types, which is resolved through the registry at
 * each step. A call finds the target's type, then the method, checks that a numeric argument fits,
 * and only then invokes the stored function.
 */
#include "engine/core/registry.hpp"

#include <algorithm>
#include <limits>
#include <optional>

#include "engine/core/gameobject.hpp"
#include "engine/core/log.hpp"

namespace engine {

void LoadContext::Fail(const std::string& what) const { throw ContentError(Where() + ": " + what); }

// ---- TypeInfo ---------------------------------------------------------------------------

const TypeInfo* TypeInfo::base() const {
    // void marks a type with no declared base. A declared base that is not registered also gives
    // null, which ends every walk up the chain at that point.
    if (baseType == std::type_index(typeid(void))) return nullptr;
    return Registry::Get().Find(baseType);
}

// Compares addresses, not names, so both sides must be the entries held by the registry. A type
// counts as being itself.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base())
        if (t == &other) return true;
    return false;
}

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    // The search starts at the type itself, so a field declared there hides a base field of the
    // same name. The pointer returned leads into the fields vector and lasts only until that
    // vector grows.
    for (const TypeInfo* t = this; t; t = t->base())
        for (auto& f : t->fields)
            if (f.name == field) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view method) const {
    for (const TypeInfo* t = this; t; t = t->base())
        for (auto& m : t->methods)
            if (m.name == method) return &m;
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base()) chain.push_back(t);
    std::vector<const FieldInfo*> out;
    // The chain was collected from derived to base; walking it backwards puts the root's fields
    // first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& f : (*it)->fields) out.push_back(&f);
    return out;
}

std::unique_ptr<Component> TypeInfo::Create() const {
    // Abstract types and those without a default constructor have no factory, so callers must
    // handle null.
    if (!factory) return nullptr;
    auto c = factory();
    // Set only after the factory returns, so the component's constructor cannot rely on type().
    c->type_ = this;
    return c;
}

bool TypeInfo::Matches(const Component& c) const {
    const TypeInfo* t = c.type() ? c.type() : Registry::Get().TypeOf(c);
    return t && t->IsA(*this);
}

// ---- method arguments -------------------------------------------------------------------

int ToInt(const Json& arg) {
    // Cut towards zero as before (an authored 2.5 calls with 2); Registry::Call has refused
    // anything out of range.
    const std::optional<double> d = DoubleNumber(arg);
    // The range test comes before the cast because converting an out-of-range double to int is
    // undefined. Within range, -2.9 becomes -2.
    if (!d || *d < std::numeric_limits<int>::min() || *d > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(*d);
}

namespace {
// A number argument a method's int or float cannot hold is refused, never narrowed.
bool ArgumentFits(ArgKind kind, const Json& arg) {
    // This also lets through the default null argument, so a method taking an int can be called
    // with none and receives 0.
    if (!arg.is_number()) return true;  // not a number: the method gets its zero value
    if (kind == ArgKind::Int) {
        const std::optional<double> d = DoubleNumber(arg);
        return d && *d >= std::numeric_limits<int>::min() && *d <= std::numeric_limits<int>::max();
    }
    if (kind == ArgKind::Float) return FloatNumber(arg).has_value();
    return true;
}
}  // namespace

// ---- Registry ---------------------------------------------------------------------------

Registry& Registry::Get() {
    // Created on first use, so static initialisers in any source file can register types whatever
    // order they run in.
    static Registry registry;
    return registry;
}

TypeInfo& Registry::Add(const std::string& name, std::type_index type) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->cppType = type;
    // The TypeInfo lives on the heap, so this reference and the pointers in both maps stay valid
    // when types_ reallocates.
    TypeInfo& ref = *info;
    types_.push_back(std::move(info));
    // Adding a name again redirects the lookup to the newest entry, while types_ keeps both.
    byName_[name] = &ref;
    byType_[type] = &ref;
    return ref;
}

const TypeInfo* Registry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::TypeOf(const Component& c) const {
    if (c.type()) return c.type();
    // Without a stored type, the lookup uses the exact dynamic class; it does not try base
    // classes, so an unregistered class gives null.
    return Find(std::type_index(typeid(c)));
}

std::vector<const TypeInfo*> Registry::Types() const {
    std::vector<const TypeInfo*> out;
    for (auto& t : types_) out.push_back(t.get());
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
    return out;
}

void Registry::AddEnum(std::type_index type, std::string name,
                       std::vector<std::pair<std::string, int>> values) {
    enums_[type] = EnumInfo{std::move(name), std::move(values)};
}

const std::vector<std::pair<std::string, int>>* Registry::EnumValues(std::type_index type) const {
    auto it = enums_.find(type);
    return it == enums_.end() ? nullptr : &it->second.values;
}

std::string Registry::EnumName(std::type_index type) const {
    auto it = enums_.find(type);
    return it == enums_.end() ? std::string("enumeration") : it->second.name;
}

// Records have their own tables and are found by C++ type alone, so a component lookup by name
// never returns one.
TypeInfo& Registry::AddRecord(std::string name, std::type_index type) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->cppType = type;
    TypeInfo& ref = *info;
    records_.push_back(std::move(info));
    recordsByType_[type] = &ref;
    return ref;
}

const TypeInfo* Registry::FindRecord(std::type_index type) const {
    auto it = recordsByType_.find(type);
    return it == recordsByType_.end() ? nullptr : it->second;
}

bool Registry::Call(Component& target, std::string_view method, const Json& arg,
                    Object* objectArg) {
    const TypeInfo* t = Get().TypeOf(target);
    const MethodInfo* m = t ? t->FindMethod(method) : nullptr;
    if (!m) {
        Log::Line("no method '" + std::string(method) + "' on " +
                  (t ? t->name : std::string("this component")) + " of '" +
                  target.gameObject().name + "'");
        return false;
    }
    // Checked before the call because the conversion to the parameter type would quietly turn an
    // unfit number into 0.
    if (!ArgumentFits(m->arg, arg)) {
        Log::Line("method '" + std::string(method) + "' on " + t->name + " of '" +
                  target.gameObject().name + "' not called: the argument " + Excerpt(arg) +
                  " is out of range");
        return false;
    }
    m->call(target, arg, objectArg);
    return true;
}

bool Registry::Call(GameObject& object, std::string_view method, const Json& arg,
                    Object* objectArg) {
    for (auto& c : object.components()) {
        const TypeInfo* t = Get().TypeOf(*c);
        // The first component having the method decides the result: if its argument is refused,
        // later components are not tried. Returning at once also means the loop never resumes
        // after the method has run.
        if (t && t->FindMethod(method)) return Call(*c, method, arg, objectArg);
    }
    Log::Line("no component of '" + object.name + "' has a method '" + std::string(method) + "'");
    return false;
}

}  // namespace engine
