#pragma once
// The type registry: every component type registers its name, a factory, its authored fields
// and the methods scene data may call by name. The scene loader, Instantiate's reference
// remapping, the `script` command and the tuning command all go through it.
//
//   CAFE_REGISTER(Furnace) {
//       type.Base<WorkSpace>()
//           .Field("timeToCook", &Furnace::timeToCook)
//           .Field("mealCost", &Furnace::mealCost)
//           .Method("StartCooking", &Furnace::StartCooking);
//   }
//
// Field types: int, float, double, bool, std::string, registered enumerations (by value
// name), Vector2/3/4, Quaternion (Euler degrees), Color, LayerMask, Ref<GameObject>,
// Ref<T> for components, std::vector of any of these, registered plain records, EventList.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/content_error.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/core/json.hpp"
#include "engine/core/layer_mask.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace engine {

class TypeInfo;
class FieldCodec;
class Object;

// While a file loads: resolves references by id and says where the loader is.
class LoadContext {
  public:
    virtual ~LoadContext() = default;
    // "#id", "#id/Child/Grandchild": the object; either followed by ":Type": that component;
    // "template:name": the template object. Throws ContentError when it names nothing.
    virtual Object* Resolve(const std::string& reference) = 0;
    // Runs `f` once every object of the file exists (references are resolved last); while it
    // runs, Where() names the place that deferred it.
    virtual void Defer(std::function<void()> f) = 0;
    // "file: object 'id': field 'name'" for messages.
    virtual std::string Where() const = 0;
    [[noreturn]] void Fail(const std::string& what) const;
};

// Maps an original object (or component) to its copy during Instantiate.
using RemapFn = std::function<Object*(Object*)>;

// A place that a script can read or write: a field (codec + pointer to the value).
struct Cursor {
    const FieldCodec* codec = nullptr;
    void* ptr = nullptr;
    explicit operator bool() const { return codec != nullptr; }
};

class FieldCodec {
  public:
    virtual ~FieldCodec() = default;
    virtual std::string TypeName() const = 0;
    virtual void Load(void* field, const Json& value, LoadContext& ctx) const = 0;
    virtual Json Save(const void* field) const = 0;
    // Points references at their copies (Instantiate).
    virtual void Remap(void* /*field*/, const RemapFn& /*remap*/) const {}
    // One step of a path: a list element or "count", a vector's x/y/z/w, a record's field,
    // a referenced component's field. Null when there is no such part.
    virtual Cursor Child(void* /*field*/, std::string_view /*part*/) const { return {}; }
    // The object a reference field points at (null for other fields).
    virtual Object* Target(const void* /*field*/) const { return nullptr; }
};

// A plain value read and written through functions (Transform.position, GameObject.active).
struct PropertyAccess {
    std::function<Json(void* owner)> get;
    std::function<void(void* owner, const Json& value)> set;
};

struct FieldInfo {
    std::string name;
    const FieldCodec* codec = nullptr;
    std::function<void*(void* owner)> access;  // owner: Component* (as void*) or the record
    std::optional<PropertyAccess> property;    // set for properties instead of `access`
};

enum class ArgKind { None, Int, Float, String, Bool, Object };
// A method's int argument from its authored value (0 when it is not a number).
int ToInt(const Json& arg);

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component& self, const Json& arg, Object* objectArg)> call;
};

class TypeInfo {
  public:
    std::string name;
    std::type_index cppType{typeid(void)};
    std::type_index baseType{typeid(void)};  // void: no registered base
    // The registered base type, looked up when first asked (registration order is free).
    const TypeInfo* base() const;
    std::function<std::unique_ptr<Component>()> factory;                // null: abstract
    std::function<std::unique_ptr<Component>(const Component&)> clone;  // copy constructor
    std::vector<FieldInfo> fields;  // own fields; see AllFields for the inherited ones
    std::vector<MethodInfo> methods;

    bool IsA(const TypeInfo& other) const;
    const FieldInfo* FindField(std::string_view field) const;     // own or inherited
    const MethodInfo* FindMethod(std::string_view method) const;  // own or inherited
    std::vector<const FieldInfo*> AllFields() const;              // base fields first
    std::unique_ptr<Component> Create() const;
    // Whether `c` is of this type (or a derived one).
    bool Matches(const Component& c) const;
    // The codec that treats a component of this type as a value (script paths).
    const FieldCodec& componentCodec() const;
};

class Registry {
  public:
    static Registry& Get();

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    const TypeInfo* TypeOf(const Component& c) const;  // most derived registered type
    std::vector<const TypeInfo*> Types() const;

    TypeInfo& Add(const std::string& name, std::type_index type);

    // Enumerations: names by value, in declaration order.
    void AddEnum(std::type_index type, std::string name,
                 std::vector<std::pair<std::string, int>> values);
    const std::vector<std::pair<std::string, int>>* EnumValues(std::type_index type) const;
    std::string EnumName(std::type_index type) const;

    // Plain records (nested structs authored inside a component).
    TypeInfo& AddRecord(std::string name, std::type_index type);
    const TypeInfo* FindRecord(std::type_index type) const;

    // Calls a registered method by name; false (with a console line) when there is none.
    static bool Call(Component& target, std::string_view method, const Json& arg = nullptr,
                     Object* objectArg = nullptr);
    // Calls it on the first component of `object` that has it.
    static bool Call(GameObject& object, std::string_view method, const Json& arg = nullptr,
                     Object* objectArg = nullptr);

  private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::map<std::string, TypeInfo*, std::less<>> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::vector<std::unique_ptr<TypeInfo>> records_;
    std::unordered_map<std::type_index, TypeInfo*> recordsByType_;
    struct EnumInfo {
        std::string name;
        std::vector<std::pair<std::string, int>> values;
    };
    std::unordered_map<std::type_index, EnumInfo> enums_;
};

// ---- codecs for C++ field types ------------------------------------------------------

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

template <class F>
const FieldCodec& CodecFor();

namespace detail {
const FieldCodec& IntCodec();
const FieldCodec& FloatCodec();
const FieldCodec& DoubleCodec();
const FieldCodec& BoolCodec();
const FieldCodec& StringCodec();
const FieldCodec& Vector2Codec();
const FieldCodec& Vector3Codec();
const FieldCodec& Vector4Codec();
const FieldCodec& QuaternionCodec();
const FieldCodec& ColorCodec();
const FieldCodec& LayerMaskCodec();
const FieldCodec& EventListCodec();
// References: how a target reads in scripts ("#fileId", a name, or null), and the parts
// of a path that follow a reference.
Json RefText(const Object* target);
Cursor ComponentChild(Component* c, std::string_view part);
Cursor GameObjectChild(GameObject* o, std::string_view part);
// A loaded reference that names an object or a component, checked against what the field holds.
Object* PickTarget(Object* resolved, const std::string& reference, LoadContext& ctx,
                   const std::function<Object*(Object*)>& pick, const char* wanted);

template <class T>
class RefCodecT final : public FieldCodec {
  public:
    std::string TypeName() const override { return "reference"; }
    void Load(void* field, const Json& value, LoadContext& ctx) const override {
        auto* ref = static_cast<Ref<T>*>(field);
        if (value.is_null()) {
            ref->reset();
            return;
        }
        if (!value.is_string()) ctx.Fail("expected a reference (\"#id\"), got " + Excerpt(value));
        std::string text = value.get<std::string>();
        ctx.Defer([ref, text, &ctx] {
            Object* o = ctx.Resolve(text);
            Object* picked = PickTarget(
                o, text, ctx, [](Object* x) -> Object* { return Pick(x); }, typeid(T).name());
            *ref = Ref<T>(static_cast<T*>(picked));
        });
    }
    Json Save(const void* field) const override {
        return RefText(static_cast<const Ref<T>*>(field)->get());
    }
    void Remap(void* field, const RemapFn& remap) const override {
        auto* ref = static_cast<Ref<T>*>(field);
        if (T* t = ref->get()) *ref = Ref<T>(Pick(remap(t)));
    }
    Cursor Child(void* field, std::string_view part) const override {
        T* t = static_cast<Ref<T>*>(field)->get();
        if (!t) return {};
        if constexpr (std::is_same_v<T, GameObject>)
            return GameObjectChild(t, part);
        else
            return ComponentChild(t, part);
    }
    Object* Target(const void* field) const override {
        return static_cast<const Ref<T>*>(field)->get();
    }

    // The T an object stands for: itself, or the first T on an object.
    static T* Pick(Object* o) {
        if (!o) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>) {
            if (auto* go = dynamic_cast<GameObject*>(o)) return go;
            if (auto* c = dynamic_cast<Component*>(o)) return &c->gameObject();
            return nullptr;
        } else {
            if (auto* t = dynamic_cast<T*>(o)) return t;
            if (auto* go = dynamic_cast<GameObject*>(o)) return go->template GetComponent<T>();
            return nullptr;
        }
    }
};
const FieldCodec& EnumCodec(std::type_index type, std::size_t size);
const FieldCodec& RecordCodec(std::type_index type, const char* cppName);

// A codec for std::vector<E>, given the element codec.
template <class E>
class VectorCodecT final : public FieldCodec {
  public:
    explicit VectorCodecT(const FieldCodec& element) : element_(element) {}
    std::string TypeName() const override { return "list of " + element_.TypeName(); }
    void Load(void* field, const Json& value, LoadContext& ctx) const override {
        if (!value.is_array()) ctx.Fail("expected a list, got " + Excerpt(value));
        auto& v = *static_cast<std::vector<E>*>(field);
        v.clear();
        v.resize(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) element_.Load(&v[i], value[i], ctx);
    }
    Json Save(const void* field) const override {
        Json out = Json::array();
        for (auto& e : *static_cast<const std::vector<E>*>(field)) out.push_back(element_.Save(&e));
        return out;
    }
    void Remap(void* field, const RemapFn& remap) const override {
        for (auto& e : *static_cast<std::vector<E>*>(field)) element_.Remap(&e, remap);
    }
    Cursor Child(void* field, std::string_view part) const override;

  private:
    const FieldCodec& element_;
};
Cursor ListCountCursor(std::size_t count);  // a read-only "count"
bool ParseIndex(std::string_view part, std::size_t& index);
}  // namespace detail

template <class E>
Cursor detail::VectorCodecT<E>::Child(void* field, std::string_view part) const {
    auto& v = *static_cast<std::vector<E>*>(field);
    if (part == "count" || part == "Count") return ListCountCursor(v.size());
    std::size_t i = 0;
    if (!ParseIndex(part, i) || i >= v.size()) return {};
    return {&element_, &v[i]};
}

template <class F>
const FieldCodec& CodecFor() {
    if constexpr (std::is_same_v<F, int>)
        return detail::IntCodec();
    else if constexpr (std::is_same_v<F, float>)
        return detail::FloatCodec();
    else if constexpr (std::is_same_v<F, double>)
        return detail::DoubleCodec();
    else if constexpr (std::is_same_v<F, bool>)
        return detail::BoolCodec();
    else if constexpr (std::is_same_v<F, std::string>)
        return detail::StringCodec();
    else if constexpr (std::is_same_v<F, Vector2>)
        return detail::Vector2Codec();
    else if constexpr (std::is_same_v<F, Vector3>)
        return detail::Vector3Codec();
    else if constexpr (std::is_same_v<F, Vector4>)
        return detail::Vector4Codec();
    else if constexpr (std::is_same_v<F, Quaternion>)
        return detail::QuaternionCodec();
    else if constexpr (std::is_same_v<F, Color>)
        return detail::ColorCodec();
    else if constexpr (std::is_same_v<F, LayerMask>)
        return detail::LayerMaskCodec();
    else if constexpr (std::is_same_v<F, EventList>)
        return detail::EventListCodec();
    else if constexpr (IsRef<F>::value) {
        static const detail::RefCodecT<typename F::element_type> codec;
        return codec;
    } else if constexpr (std::is_enum_v<F>)
        return detail::EnumCodec(std::type_index(typeid(F)), sizeof(F));
    else if constexpr (IsVector<F>::value) {
        static const detail::VectorCodecT<typename F::value_type> codec(
            CodecFor<typename F::value_type>());
        return codec;
    } else {
        static_assert(std::is_class_v<F>, "unsupported field type");
        return detail::RecordCodec(std::type_index(typeid(F)), typeid(F).name());
    }
}

// ---- registration --------------------------------------------------------------------

template <class C>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, C>);
        info_.baseType = std::type_index(typeid(B));
        return *this;
    }
    template <class F>
    TypeBuilder& Field(std::string name, F C::*member) {
        info_.fields.push_back({std::move(name), &CodecFor<F>(),
                                [member](void* owner) -> void* { return &(Owner(owner)->*member); },
                                std::nullopt});
        return *this;
    }
    // A value read and written through functions.
    template <class F>
    TypeBuilder& Property(std::string name, std::function<F(C&)> get,
                          std::function<void(C&, const F&)> set = {}) {
        const FieldCodec* codec = &CodecFor<F>();
        PropertyAccess p;
        p.get = [get, codec](void* owner) {
            F value = get(*Owner(owner));
            return codec->Save(&value);
        };
        if (set) {
            p.set = [get, set, codec](void* owner, const Json& json) {
                F value = get(*Owner(owner));
                struct NoRefs final : LoadContext {
                    Object* Resolve(const std::string& r) override {
                        Fail("cannot resolve " + r + " here");
                    }
                    void Defer(std::function<void()> f) override { f(); }
                    std::string Where() const override { return "property"; }
                } ctx;
                codec->Load(&value, json, ctx);
                set(*Owner(owner), value);
            };
        }
        info_.fields.push_back({std::move(name), codec, nullptr, std::move(p)});
        return *this;
    }
    template <class R, class... A>
    TypeBuilder& Method(std::string name, R (C::*fn)(A...)) {
        static_assert(sizeof...(A) <= 1, "methods called by name take at most one argument");
        MethodInfo m;
        m.name = std::move(name);
        if constexpr (sizeof...(A) == 0) {
            m.arg = ArgKind::None;
            m.call = [fn](Component& self, const Json&, Object*) {
                Run(static_cast<C&>(self), [&] { return (static_cast<C&>(self).*fn)(); });
            };
        } else {
            using Arg = std::decay_t<std::tuple_element_t<0, std::tuple<A...>>>;
            m.arg = KindOf<Arg>();
            m.call = [fn](Component& self, const Json& arg, Object* obj) {
                C& c = static_cast<C&>(self);
                Run(c, [&] { return (c.*fn)(Convert<Arg>(arg, obj)); });
            };
        }
        info_.methods.push_back(std::move(m));
        return *this;
    }

    template <class R, class... A>
    TypeBuilder& Method(std::string name, R (C::*fn)(A...) const) {
        static_assert(sizeof...(A) <= 1, "methods called by name take at most one argument");
        MethodInfo m;
        m.name = std::move(name);
        if constexpr (sizeof...(A) == 0) {
            m.call = [fn](Component& self, const Json&, Object*) { (static_cast<C&>(self).*fn)(); };
        } else {
            using Arg = std::decay_t<std::tuple_element_t<0, std::tuple<A...>>>;
            m.arg = KindOf<Arg>();
            m.call = [fn](Component& self, const Json& arg, Object* obj) {
                (static_cast<C&>(self).*fn)(Convert<Arg>(arg, obj));
            };
        }
        info_.methods.push_back(std::move(m));
        return *this;
    }

    static C* Owner(void* owner) {
        if constexpr (std::is_base_of_v<Component, C>)
            return static_cast<C*>(static_cast<Component*>(owner));
        else
            return static_cast<C*>(owner);
    }

  private:
    template <class Arg>
    static ArgKind KindOf() {
        if constexpr (std::is_same_v<Arg, int>)
            return ArgKind::Int;
        else if constexpr (std::is_same_v<Arg, float>)
            return ArgKind::Float;
        else if constexpr (std::is_same_v<Arg, bool>)
            return ArgKind::Bool;
        else if constexpr (std::is_same_v<Arg, std::string>)
            return ArgKind::String;
        else if constexpr (std::is_pointer_v<Arg>)
            return ArgKind::Object;
        else
            static_assert(sizeof(Arg) == 0, "unsupported argument type");
    }
    template <class Arg>
    static Arg Convert(const Json& arg, Object* obj) {
        if constexpr (std::is_same_v<Arg, int>)
            return ToInt(arg);
        else if constexpr (std::is_same_v<Arg, float>)
            return FloatNumber(arg).value_or(0.0f);
        else if constexpr (std::is_same_v<Arg, bool>)
            return arg.is_boolean() ? arg.get<bool>() : false;
        else if constexpr (std::is_same_v<Arg, std::string>)
            return arg.is_string() ? arg.get<std::string>() : std::string();
        else
            return dynamic_cast<Arg>(obj);
    }
    // A method that returns a Routine is started on the component.
    template <class Fn>
    static void Run(C& self, Fn&& fn) {
        using R = decltype(fn());
        if constexpr (std::is_same_v<R, Routine>) {
            if constexpr (std::is_base_of_v<Behaviour, C>) self.StartRoutine(fn());
        } else {
            fn();
        }
    }

    TypeInfo& info_;
};

// Registers a component type (concrete when it can be made with its default constructor).
template <class C>
TypeBuilder<C> RegisterType(const std::string& name) {
    TypeInfo& info = Registry::Get().Add(name, std::type_index(typeid(C)));
    if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>) {
        info.factory = [] { return std::unique_ptr<Component>(new C()); };
    }
    if constexpr (!std::is_abstract_v<C> && std::is_copy_constructible_v<C>) {
        info.clone = [](const Component& c) {
            return std::unique_ptr<Component>(new C(static_cast<const C&>(c)));
        };
    }
    return TypeBuilder<C>(info);
}
// Registers a plain record (a struct of fields inside a component).
template <class R>
TypeBuilder<R> RegisterRecord(std::string name) {
    return TypeBuilder<R>(Registry::Get().AddRecord(std::move(name), std::type_index(typeid(R))));
}
// Registers an enumeration's value names.
template <class E>
void RegisterEnum(std::string name, std::vector<std::pair<std::string, E>> values) {
    std::vector<std::pair<std::string, int>> v;
    v.reserve(values.size());
    for (auto& [n, e] : values) v.emplace_back(n, static_cast<int>(e));
    Registry::Get().AddEnum(std::type_index(typeid(E)), std::move(name), std::move(v));
}

}  // namespace engine

// Registration at start-up, next to the class's own code:
//   CAFE_REGISTER(Wallet) { type.Field("coins", &Wallet::coins); }
#define CAFE_REGISTER(C)                                          \
    static void CafeRegister_##C(::engine::TypeBuilder<C>& type); \
    static const bool cafeRegistered_##C = [] {                   \
        auto builder = ::engine::RegisterType<C>(#C);             \
        CafeRegister_##C(builder);                                \
        return true;                                              \
    }();                                                          \
    static void CafeRegister_##C(::engine::TypeBuilder<C>& type)

#define CAFE_REGISTER_RECORD(R)                                         \
    static void CafeRegisterRecord_##R(::engine::TypeBuilder<R>& type); \
    static const bool cafeRegisteredRecord_##R = [] {                   \
        auto builder = ::engine::RegisterRecord<R>(#R);                 \
        CafeRegisterRecord_##R(builder);                                \
        return true;                                                    \
    }();                                                                \
    static void CafeRegisterRecord_##R(::engine::TypeBuilder<R>& type)
