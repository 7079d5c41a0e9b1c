// The codecs of the plain field types, and the registrations of the core's own types.
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <optional>

#include "engine/core/gameobject.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"

namespace engine {
namespace detail {

namespace {

// One codec for int, float, double, bool and string, its branch picked at compile time. The bool
// branch has to stand before the integral one, since bool counts as an integral type; the last
// branch is left for double.
template <class T>
class ScalarCodec final : public FieldCodec {
  public:
    explicit ScalarCodec(const char* name) : name_(name) {}
    std::string TypeName() const override { return name_; }
    void Load(void* field, const Json& v, LoadContext& ctx) const override {
        T& f = *static_cast<T*>(field);
        if constexpr (std::is_same_v<T, bool>) {
            if (!v.is_boolean()) ctx.Fail("expected true or false, got " + Excerpt(v));
            f = v.get<bool>();
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!v.is_string()) ctx.Fail("expected a text, got " + Excerpt(v));
            f = v.get<std::string>();
        } else if constexpr (std::is_integral_v<T>) {
            // The limits of T widened to 64 bits, so that a number too large for T is compared
            // before it is narrowed.
            constexpr auto lo = static_cast<std::int64_t>(std::numeric_limits<T>::min());
            constexpr auto hi = static_cast<std::int64_t>(std::numeric_limits<T>::max());
            // Two tests for two messages: this one refuses what is not whole, the next one a whole
            // number outside the range, such as 3000000000 for an int.
            if (!IsWhole(v)) ctx.Fail("expected a whole number, got " + Excerpt(v));
            const std::optional<std::int64_t> n = WholeNumber(v, lo, hi);
            // The value is read straight after the check, so the code relies on Fail not
            // returning. The same holds for the other Load methods here.
            if (!n)
                ctx.Fail("expected a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi) + ", got " + Excerpt(v));
            f = static_cast<T>(*n);
        } else if constexpr (std::is_same_v<T, float>) {
            if (!v.is_number()) ctx.Fail("expected a number, got " + Excerpt(v));
            const std::optional<float> x = FloatNumber(v);
            if (!x) ctx.Fail("the number " + Excerpt(v) + " is out of range for a float");
            f = *x;
        } else {
            if (!v.is_number()) ctx.Fail("expected a number, got " + Excerpt(v));
            const std::optional<double> x = DoubleNumber(v);
            if (!x) ctx.Fail("expected a finite number, got " + Excerpt(v));
            f = *x;
        }
    }
    Json Save(const void* field) const override { return *static_cast<const T*>(field); }

  private:
    // Kept as a pointer, not copied, so the text has to outlive the codec; the accessors below
    // pass literals.
    const char* name_;
};

// Vectors authored as [x, y, z] (or {"x":..}); parts x, y, z, w.
template <class V, int N>
class VecCodec final : public FieldCodec {
  public:
    explicit VecCodec(const char* name) : name_(name) {}
    std::string TypeName() const override { return name_; }
    void Load(void* field, const Json& v, LoadContext& ctx) const override {
        // Read whole before it is written: a refused part leaves the field as it was.
        V out = *static_cast<V*>(field);
        // A list must have exactly N entries; a shorter one is refused rather than filled up.
        if (v.is_array() && v.size() == static_cast<std::size_t>(N)) {
            for (int i = 0; i < N; ++i) out[i] = Part(v[static_cast<std::size_t>(i)], v, ctx);
        } else if (v.is_object()) {
            // The object form may name some of the parts; the rest keep their values, as `out`
            // began as a copy. {"y": 2} loaded over (1, 5, 3) gives (1, 2, 3).
            for (auto& [k, x] : v.items()) {
                int i = Index(k);
                if (i < 0) ctx.Fail("unexpected part '" + k + "' in " + Excerpt(v));
                out[i] = Part(x, v, ctx);
            }
        } else {
            ctx.Fail(std::string("expected a list of ") + std::to_string(N) + " numbers, got " +
                     Excerpt(v));
        }
        *static_cast<V*>(field) = out;
    }
    Json Save(const void* field) const override {
        const V& f = *static_cast<const V*>(field);
        Json out = Json::array();
        // Written as a list, also when it was authored as an object.
        for (int i = 0; i < N; ++i) out.push_back(f[i]);
        return out;
    }
    Cursor Child(void* field, std::string_view part) const override {
        int i = Index(part);
        if (i < 0) return {};
        // Points at the one float inside the vector, so a load through this cursor changes the
        // field directly. The cursor is good for as long as the field is.
        return {&FloatCodec(), &(*static_cast<V*>(field))[i]};
    }

  private:
    // `whole` serves the messages alone, so that the author sees the entire vector and not just
    // the bad part.
    static float Part(const Json& x, const Json& whole, LoadContext& ctx) {
        if (!x.is_number()) ctx.Fail("expected numbers in " + Excerpt(whole));
        const std::optional<float> f = FloatNumber(x);
        if (!f) ctx.Fail("the number " + Excerpt(x) + " is out of range for a float");
        return *f;
    }
    // Bounded by N: "z" of a two-part vector gives -1 instead of an index past its end.
    static int Index(std::string_view p) {
        if (p == "x") return 0;
        if (p == "y" && N > 1) return 1;
        if (p == "z" && N > 2) return 2;
        if (p == "w" && N > 3) return 3;
        return -1;
    }
    const char* name_;
};

// Keeps a quaternion but is authored and saved as three Euler angles, borrowing the vector codec
// for reading them.
class QuatCodec final : public FieldCodec {
  public:
    std::string TypeName() const override { return "rotation"; }
    void Load(void* field, const Json& v, LoadContext& ctx) const override {
        // Starts apart from the field's present rotation: an object that names just "y" does not
        // keep the x and z angles the field had.
        Vector3 e;
        Vector3Codec().Load(&e, v, ctx);
        *static_cast<Quaternion*>(field) = FromEuler(e);
    }
    Json Save(const void* field) const override {
        // Different angles can describe one rotation, so the three numbers saved may not be the
        // three that were authored.
        Vector3 e = ToEuler(*static_cast<const Quaternion*>(field));
        return Json::array({e.x, e.y, e.z});
    }
};

// The value of one hexadecimal digit, in either case; -1 for another character, which the caller
// turns into a failure.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Colours as [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
class ColorCodec_ final : public FieldCodec {
  public:
    std::string TypeName() const override { return "colour"; }
    void Load(void* field, const Json& v, LoadContext& ctx) const override {
        Color& c = *static_cast<Color*>(field);
        if (v.is_string()) {
            std::string s = v.get<std::string>();
            // The mark and three or four pairs of digits: 7 or 9 characters.
            if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
                ctx.Fail("expected \"#rrggbb\", got " + Excerpt(v));
            // Alpha starts at 1, so a colour given without it is opaque.
            float parts[4] = {1, 1, 1, 1};
            // Each turn reads the pair after position i and fills part i / 2: for 7 characters i
            // is 0, 2 and 4, and alpha is left alone.
            for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = Hex(s[i + 1]), lo = Hex(s[i + 2 < s.size() ? i + 2 : i + 1]);
                if (hi < 0 || lo < 0) ctx.Fail("bad colour " + Excerpt(v));
                // The pair "80" is 8 * 16 + 0 = 128, which becomes about 0.502; "ff" becomes
                // exactly 1.
                parts[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            // Assigned once every pair has been read, so a bad digit leaves the old colour in
            // place.
            c = {parts[0], parts[1], parts[2], parts[3]};
        } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
            float p[4] = {1, 1, 1, 1};
            for (std::size_t i = 0; i < v.size(); ++i) {
                const std::optional<float> x = FloatNumber(v[i]);
                if (!x) ctx.Fail("expected numbers a float holds in " + Excerpt(v));
                // Taken as given, without clamping to 0..1.
                p[i] = *x;
            }
            c = {p[0], p[1], p[2], p[3]};
        } else {
            ctx.Fail("expected a colour ([r, g, b, a] or \"#rrggbb\"), got " + Excerpt(v));
        }
    }
    Json Save(const void* field) const override {
        const Color& c = *static_cast<const Color*>(field);
        // Four numbers whichever form was loaded, so a saved colour states its alpha.
        return Json::array({c.r, c.g, c.b, c.a});
    }
    Cursor Child(void* field, std::string_view part) const override {
        Color& c = *static_cast<Color*>(field);
        if (part == "r") return {&FloatCodec(), &c.r};
        if (part == "g") return {&FloatCodec(), &c.g};
        if (part == "b") return {&FloatCodec(), &c.b};
        if (part == "a") return {&FloatCodec(), &c.a};
        return {};
    }
};

class LayerMaskCodec_ final : public FieldCodec {
  public:
    std::string TypeName() const override { return "layer mask"; }
    void Load(void* field, const Json& v, LoadContext& ctx) const override {
        LayerMask& m = *static_cast<LayerMask*>(field);
        if (v.is_number()) {
            // The bits of 32 layers: -1 and 4294967295 both mean every layer.
            const std::optional<std::int64_t> bits = WholeNumber(v, INT32_MIN, UINT32_MAX);
            if (!bits) ctx.Fail("a layer mask is a whole number of 32 bits, got " + Excerpt(v));
            // Through the unsigned type, since 4294967295 does not fit an int. It and -1 end up as
            // the same 32 set bits.
            m.value = static_cast<int>(static_cast<std::uint32_t>(*bits));
        } else if (v.is_array()) {
            // Gathered aside and stored after the last layer has passed. An empty list means no
            // layer, and a layer named twice counts once.
            int value = 0;
            for (auto& l : v) {
                const std::optional<std::int64_t> layer = WholeNumber(l, 0, 31);
                if (!layer) ctx.Fail("layers are numbers from 0 to 31, got " + Excerpt(l));
                // Layers 0 and 3 give 1 + 8 = 9. The shift is unsigned because layer 31 uses the
                // top bit.
                value |= static_cast<int>(1u << *layer);
            }
            m.value = value;
        } else {
            ctx.Fail("expected a layer mask (a number or a list of layers), got " + Excerpt(v));
        }
    }
    Json Save(const void* field) const override {
        // Saved as a signed number: every layer comes out as -1, which Load accepts, its range
        // starting at INT32_MIN.
        return static_cast<const LayerMask*>(field)->value;
    }
};

// Loads a list of calls in two stages: names and arguments at once, the objects they refer to
// through functions deferred to the load context.
class EventListCodec_ final : public FieldCodec {
  public:
    std::string TypeName() const override { return "event list"; }
    void Load(void* field, const Json& v, LoadContext& ctx) const override {
        auto& list = *static_cast<EventList*>(field);
        if (!v.is_array())
            ctx.Fail("expected a list of {\"target\", \"method\", \"arg\"}, got " + Excerpt(v));
        list.calls.clear();
        // Sized once, before the loop, because the deferred functions keep pointers to the
        // elements. The list must not be resized until they have run.
        list.calls.resize(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            const Json& e = v[i];
            if (!e.is_object() || !e.contains("target") || !e.contains("method") ||
                !e["target"].is_string() || !e["method"].is_string())
                ctx.Fail("an event needs \"target\" and \"method\": " + Excerpt(e));
            EventCall* call = &list.calls[i];
            call->method = e["method"].get<std::string>();
            // A call without "arg" gets a null value.
            call->argument = e.contains("arg") ? e["arg"] : Json();
            std::string target = e["target"].get<std::string>();
            // The text is captured by value, as the local string is gone by the time this runs.
            // The context is captured by reference and the call by pointer, so both must still be
            // there.
            ctx.Defer([call, target, &ctx] { call->target = Ref<Object>(ctx.Resolve(target)); });
            // Optional, unlike the target, but when present it has to be a text and is resolved in
            // the same deferred way.
            if (e.contains("objectArg")) {
                if (!e["objectArg"].is_string())
                    ctx.Fail("an event's \"objectArg\" is a reference (\"#id\"): " + Excerpt(e));
                std::string object = e["objectArg"].get<std::string>();
                ctx.Defer([call, object, &ctx] {
                    call->objectArgument = Ref<Object>(ctx.Resolve(object));
                });
            }
        }
    }
    Json Save(const void* field) const override {
        Json out = Json::array();
        for (auto& c : static_cast<const EventList*>(field)->calls) {
            Json call = {
                {"target", RefText(c.target.get())}, {"method", c.method}, {"arg", c.argument}};
            // Left out when empty, since Load would refuse a null here.
            if (c.objectArgument) call["objectArg"] = RefText(c.objectArgument.get());
            out.push_back(std::move(call));
        }
        return out;
    }
    // Replaces each object the calls refer to by what `remap` returns for it; empty references are
    // passed over, so `remap` is not called with null.
    void Remap(void* field, const RemapFn& remap) const override {
        for (auto& c : static_cast<EventList*>(field)->calls) {
            if (Object* t = c.target.get()) c.target = Ref<Object>(remap(t));
            if (Object* o = c.objectArgument.get()) c.objectArgument = Ref<Object>(remap(o));
        }
    }
};

// Handles any enumeration without knowing its C++ type: the registry supplies names and values by
// type_, and size_ tells how many bytes the field takes.
class EnumCodec_ final : public FieldCodec {
  public:
    EnumCodec_(std::type_index type, std::size_t size) : type_(type), size_(size) {}
    std::string TypeName() const override { return Registry::Get().EnumName(type_); }
    void Load(void* field, const Json& v, LoadContext& ctx) const override {
        const auto* values = Registry::Get().EnumValues(type_);
        if (!values) ctx.Fail("the enumeration " + TypeName() + " is not registered");
        // A text must match a registered name exactly; the return inside the loop ends the load at
        // the first match.
        if (v.is_string()) {
            for (auto& [n, x] : *values)
                if (n == v.get<std::string>()) return Write(field, x);
            // Lists the registered names for the message, so that the author can see the choices.
            std::string names;
            for (auto& [n, x] : *values) names += (names.empty() ? "" : ", ") + n;
            ctx.Fail("'" + v.get<std::string>() + "' is not a " + TypeName() + " (one of " + names +
                     ")");
        }
        // A number is accepted if it is one of the registered values; one that fits the type but
        // has no name falls through to the failure.
        if (const std::optional<std::int64_t> number = WholeNumber(v, INT32_MIN, INT32_MAX)) {
            for (auto& [n, x] : *values)
                if (x == *number) return Write(field, x);
        }
        ctx.Fail("expected a " + TypeName() + " value name, got " + Excerpt(v));
    }
    Json Save(const void* field) const override {
        int x = Read(field);
        // Saved by name where there is one, the first registered if several share the value.
        // Otherwise the bare number is written.
        if (const auto* values = Registry::Get().EnumValues(type_))
            for (auto& [n, val] : *values)
                if (val == x) return n;
        return x;
    }

  private:
    // Copies just as many bytes as the field has: four bytes written into a one-byte enumeration
    // would run over the fields beside it. The copy goes through memcpy because the real type is
    // not known here.
    void Write(void* field, int x) const {
        if (size_ == 1) {
            auto b = static_cast<std::int8_t>(x);
            std::memcpy(field, &b, 1);
        } else if (size_ == 2) {
            auto s = static_cast<std::int16_t>(x);
            std::memcpy(field, &s, 2);
        } else {
            std::memcpy(field, &x, 4);
        }
    }
    int Read(const void* field) const {
        // The signed type extends the sign, so an enumerator of -1, stored as one byte, reads back
        // as -1.
        if (size_ == 1) {
            std::int8_t b;
            std::memcpy(&b, field, 1);
            return b;
        }
        if (size_ == 2) {
            std::int16_t s;
            std::memcpy(&s, field, 2);
            return s;
        }
        int x;
        std::memcpy(&x, field, 4);
        return x;
    }
    std::type_index type_;
    std::size_t size_;
};

// Fields of a component or a record, by name.
Cursor FieldCursor(const TypeInfo& t, void* owner, std::string_view part);

// Treats a struct as an object of named fields and passes each operation on to the fields' own
// codecs, so records may hold records. The type is looked up at each use, so a codec may be made
// before its record is registered; until then cppName_ stands in for the name.
class RecordCodec_ final : public FieldCodec {
  public:
    RecordCodec_(std::type_index type, std::string cppName)
        : type_(type), cppName_(std::move(cppName)) {}
    std::string TypeName() const override { return Info() ? Info()->name : cppName_; }
    void Load(void* field, const Json& v, LoadContext& ctx) const override {
        const TypeInfo* t = Info();
        if (!t) ctx.Fail("the record type " + cppName_ + " is not registered");
        if (!v.is_object())
            ctx.Fail("expected an object of " + t->name + " fields, got " + Excerpt(v));
        // Fields the object does not name keep their values, and an unknown name is refused.
        // Fields are loaded one by one, so those before a refused one are already changed.
        for (auto& [k, x] : v.items()) {
            const FieldInfo* f = t->FindField(k);
            // A field without `access` has no address to load into, so it is refused like an
            // unknown one.
            if (!f || !f->access) ctx.Fail("no field '" + k + "' in " + t->name);
            f->codec->Load(f->access(field), x, ctx);
        }
    }
    Json Save(const void* field) const override {
        const TypeInfo* t = Info();
        Json out = Json::object();
        if (!t) return out;
        // The const is cast away because `access` takes a plain pointer; the codecs' Save takes it
        // as const again.
        for (const FieldInfo* f : t->AllFields())
            if (f->access) out[f->name] = f->codec->Save(f->access(const_cast<void*>(field)));
        return out;
    }
    // Goes down into every field that has an address, so references inside nested records and
    // event lists are reached too.
    void Remap(void* field, const RemapFn& remap) const override {
        if (const TypeInfo* t = Info())
            for (const FieldInfo* f : t->AllFields())
                if (f->access) f->codec->Remap(f->access(field), remap);
    }
    Cursor Child(void* field, std::string_view part) const override {
        const TypeInfo* t = Info();
        return t ? FieldCursor(*t, field, part) : Cursor{};
    }

  private:
    const TypeInfo* Info() const { return Registry::Get().FindRecord(type_); }
    std::type_index type_;
    std::string cppName_;
};

// A property read and written through functions; its "pointer" is the owner.
class PropertyCodec final : public FieldCodec {
  public:
    // Keeps a reference, so the FieldInfo must outlive the codec and stay at its address.
    PropertyCodec(const FieldInfo& f) : field_(f) {}
    std::string TypeName() const override { return field_.codec->TypeName(); }
    void Load(void* owner, const Json& v, LoadContext& ctx) const override {
        // A property registered without a setter, like lossyScale below, can be read but fails
        // here.
        if (!field_.property->set) ctx.Fail("'" + field_.name + "' cannot be set");
        field_.property->set(owner, v);
    }
    Json Save(const void* owner) const override {
        return field_.property->get(const_cast<void*>(owner));
    }
    Cursor Child(void* owner, std::string_view part) const override;

  private:
    const FieldInfo& field_;
};

// One element of a property's value (Transform.position.x), written back whole.
class PropertyPartCodec final : public FieldCodec {
  public:
    // Needed because a getter returns a value: there is no address of a single x to point at, so
    // the part is changed in a copy of the whole.
    PropertyPartCodec(const PropertyCodec& whole, std::size_t index)
        : whole_(whole), index_(index) {}
    std::string TypeName() const override { return "number"; }
    void Load(void* owner, const Json& v, LoadContext& ctx) const override {
        // Setting y to 5 on a position of [1, 2, 3] reads the list, makes it [1, 5, 3] and passes
        // all of it to the setter, which also checks the new part.
        Json all = whole_.Save(owner);
        all[index_] = v;
        whole_.Load(owner, all, ctx);
    }
    Json Save(const void* owner) const override {
        Json all = whole_.Save(owner);
        // Null when the property's value is not a list or has become too short for this index.
        return all.is_array() && index_ < all.size() ? all[index_] : Json();
    }

  private:
    const PropertyCodec& whole_;
    std::size_t index_;
};

Cursor PropertyCodec::Child(void* owner, std::string_view part) const {
    std::size_t index;
    if (part == "x")
        index = 0;
    else if (part == "y")
        index = 1;
    else if (part == "z")
        index = 2;
    else if (part == "w")
        index = 3;
    else
        return {};
    // The present value shows which parts exist: "w" of a three-part property has index 3, not
    // below 3, and yields an empty cursor. The getter therefore runs at each lookup.
    Json all = Save(owner);
    if (!all.is_array() || index >= all.size()) return {};
    // One part codec per (property, index).
    static std::mutex m;
    // Entries are not removed, so the raw pointer in a cursor stays good. The key holds this
    // codec's address, which is steady because PropertyCodecFor keeps its codecs too.
    static std::map<std::pair<const void*, std::size_t>, std::unique_ptr<PropertyPartCodec>> parts;
    std::lock_guard<std::mutex> lock(m);
    auto& slot = parts[{this, index}];
    if (!slot) slot = std::make_unique<PropertyPartCodec>(*this, index);
    return {slot.get(), owner};
}

// One codec for each property, made on first request and kept. The key is the address of the
// FieldInfo, so a FieldInfo that moved would count as another property.
const FieldCodec& PropertyCodecFor(const FieldInfo& f) {
    static std::mutex m;
    static std::map<const FieldInfo*, std::unique_ptr<PropertyCodec>> table;
    std::lock_guard<std::mutex> lock(m);
    auto& slot = table[&f];
    if (!slot) slot = std::make_unique<PropertyCodec>(f);
    return *slot;
}

// Two kinds of cursor come from here: a property's points at the owner, since its functions need
// the whole object, while a plain field's points at the field itself. An unknown name gives an
// empty cursor.
Cursor FieldCursor(const TypeInfo& t, void* owner, std::string_view part) {
    const FieldInfo* f = t.FindField(part);
    if (!f) return {};
    if (f->property) return {&PropertyCodecFor(*f), owner};
    return {f->codec, f->access(owner)};
}

// A component as a value: its parts are its fields.
class ComponentCodec final : public FieldCodec {
  public:
    explicit ComponentCodec(const TypeInfo& t) : type_(t) {}
    std::string TypeName() const override { return type_.name; }
    void Load(void*, const Json&, LoadContext& ctx) const override {
        ctx.Fail("a component cannot be set whole");
    }
    // Reads as a reference to the object that carries it, not as its fields.
    Json Save(const void* c) const override { return RefText(static_cast<const Component*>(c)); }
    Cursor Child(void* c, std::string_view part) const override {
        // The pointer must have been a Component* before it became void*: a cast back from void*
        // does not adjust the address.
        return FieldCursor(type_, static_cast<Component*>(c), part);
    }

  private:
    const TypeInfo& type_;
};

// Lets a list's length be read through a cursor like a field, though it cannot be set.
class ListCountCodec final : public FieldCodec {
  public:
    std::string TypeName() const override { return "count"; }
    void Load(void*, const Json&, LoadContext& ctx) const override {
        ctx.Fail("a list's count cannot be set");
    }
    Json Save(const void* field) const override { return *static_cast<const std::size_t*>(field); }
};

}  // namespace

// Like the accessors below, builds its codec on the first call and returns the same one after
// that. Other static objects can thus use it while they are being initialised, and a cursor may
// keep its address.
const FieldCodec& IntCodec() {
    static ScalarCodec<int> c("int");
    return c;
}
const FieldCodec& FloatCodec() {
    static ScalarCodec<float> c("float");
    return c;
}
const FieldCodec& DoubleCodec() {
    // Also named "float": the type name tells an author what to write, not which precision is
    // stored.
    static ScalarCodec<double> c("float");
    return c;
}
const FieldCodec& BoolCodec() {
    static ScalarCodec<bool> c("bool");
    return c;
}
const FieldCodec& StringCodec() {
    static ScalarCodec<std::string> c("string");
    return c;
}
const FieldCodec& Vector2Codec() {
    static VecCodec<Vector2, 2> c("vector2");
    return c;
}
const FieldCodec& Vector3Codec() {
    static VecCodec<Vector3, 3> c("vector3");
    return c;
}
const FieldCodec& Vector4Codec() {
    static VecCodec<Vector4, 4> c("vector4");
    return c;
}
const FieldCodec& QuaternionCodec() {
    static QuatCodec c;
    return c;
}
const FieldCodec& ColorCodec() {
    static ColorCodec_ c;
    return c;
}
const FieldCodec& LayerMaskCodec() {
    static LayerMaskCodec_ c;
    return c;
}
const FieldCodec& EventListCodec() {
    static EventListCodec_ c;
    return c;
}

// One codec for each enumeration. The size counts at the first call for a type; later calls get
// the codec already made.
const FieldCodec& EnumCodec(std::type_index type, std::size_t size) {
    static std::mutex m;
    static std::map<std::type_index, std::unique_ptr<EnumCodec_>> table;
    std::lock_guard<std::mutex> lock(m);
    auto& slot = table[type];
    if (!slot) slot = std::make_unique<EnumCodec_>(type, size);
    return *slot;
}

// Keyed by type alone; cppName is copied into the codec at the first call, so the caller's text
// need not last.
const FieldCodec& RecordCodec(std::type_index type, const char* cppName) {
    static std::mutex m;
    static std::map<std::type_index, std::unique_ptr<RecordCodec_>> table;
    std::lock_guard<std::mutex> lock(m);
    auto& slot = table[type];
    if (!slot) slot = std::make_unique<RecordCodec_>(type, cppName);
    return *slot;
}

Cursor ListCountCursor(std::size_t count) {
    static ListCountCodec codec;
    // A cursor needs an address, but a count is just a number, so it is parked here. The next call
    // on the same thread overwrites it, so a cursor has to be read before another count is asked
    // for.
    static thread_local std::size_t value;
    value = count;
    return {&codec, &value};
}

bool ParseIndex(std::string_view part, std::size_t& index) {
    // Nine digits at most keep the number at 999999999 or below, which fits 32 bits without an
    // overflow test.
    if (part.empty() || part.size() > 9) return false;
    index = 0;
    for (char c : part) {
        if (c < '0' || c > '9') return false;
        // "12" goes 1, then 1 * 10 + 2 = 12. After a failure `index` may hold the digits read so
        // far, so callers must go by the result.
        index = index * 10 + static_cast<std::size_t>(c - '0');
    }
    return true;
}

// The text a reference is saved as. A component is written as its game object, which is what
// carries the id; null, or a target that is neither, becomes a JSON null.
Json RefText(const Object* target) {
    if (!target) return nullptr;
    const GameObject* o = dynamic_cast<const GameObject*>(target);
    if (!o)
        if (auto* c = dynamic_cast<const Component*>(target)) o = &c->gameObject();
    if (!o) return nullptr;
    // The mark sets an id apart from a name: an object with fileId "12" gives "#12", one without
    // an id gives its plain name.
    return o->fileId.empty() ? o->name : "#" + o->fileId;
}

Cursor ComponentChild(Component* c, std::string_view part) {
    if (!c) return {};
    const TypeInfo* t = Registry::Get().TypeOf(*c);
    // Uses the component's registered type; a component the registry does not know has no parts to
    // offer.
    return t ? t->componentCodec().Child(c, part) : Cursor{};
}

namespace {
// An object's own parts: "active" (settable), "activeInHierarchy", "name", "layer".
class ActiveCodec final : public FieldCodec {
  public:
    // One class for two parts: with `hierarchy` it reads the state that takes the parents into
    // account and refuses to be set, without it the object's own switch.
    explicit ActiveCodec(bool hierarchy) : hierarchy_(hierarchy) {}
    std::string TypeName() const override { return "bool"; }
    void Load(void* o, const Json& v, LoadContext& ctx) const override {
        if (hierarchy_) ctx.Fail("activeInHierarchy cannot be set; set active");
        if (!v.is_boolean()) ctx.Fail("expected true or false, got " + Excerpt(v));
        // Goes through SetActive rather than writing a flag, so whatever that call does on a
        // change happens here too.
        static_cast<GameObject*>(o)->SetActive(v.get<bool>());
    }
    Json Save(const void* o) const override {
        auto* g = static_cast<const GameObject*>(o);
        return hierarchy_ ? g->activeInHierarchy() : g->activeSelf();
    }

  private:
    bool hierarchy_;
};

// An object's layer, which the physics reads as a bit of a 32-bit mask.
class LayerCodec final : public FieldCodec {
  public:
    std::string TypeName() const override { return "layer"; }
    void Load(void* o, const Json& v, LoadContext& ctx) const override {
        // Limited to 0..31 because a layer is used as a bit number in a 32-bit mask.
        const std::optional<std::int64_t> n = WholeNumber(v, 0, 31);
        if (!n) ctx.Fail("a layer is a number from 0 to 31, got " + Excerpt(v));
        static_cast<GameObject*>(o)->set_layer(static_cast<int>(*n));
    }
    Json Save(const void* o) const override { return static_cast<const GameObject*>(o)->layer(); }
};
}  // namespace

Cursor GameObjectChild(GameObject* o, std::string_view part) {
    if (!o) return {};
    // Shared by all objects: the codecs hold no object, which travels in the cursor's pointer
    // instead.
    static ActiveCodec active(false), inHierarchy(true);
    if (part == "active" || part == "activeSelf") return {&active, o};
    if (part == "activeInHierarchy") return {&inHierarchy, o};
    if (part == "name") return {&StringCodec(), &o->name};
    static LayerCodec layer;
    if (part == "layer") return {&layer, o};
    // Reached after the object's own parts, so a component type called "name" or "layer" would be
    // hidden by them. Of several matching components the first one is taken.
    for (auto& c : o->components()) {
        const TypeInfo* t = Registry::Get().TypeOf(*c);
        // Climbing the base types lets a component be found by a base's name. The cursor still
        // gets the codec of its real type, so the fields of the derived type can be reached.
        for (; t; t = t->base())
            if (t->name == part) return {&Registry::Get().TypeOf(*c)->componentCodec(), c.get()};
    }
    return {};
}

Object* PickTarget(Object* resolved, const std::string& reference, LoadContext& ctx,
                   const std::function<Object*(Object*)>& pick, const char*) {
    // A reference that resolved to nothing is passed on as null; it is an object without the
    // needed component that fails.
    if (!resolved) return nullptr;
    Object* picked = pick(resolved);
    if (!picked)
        ctx.Fail("'" + reference + "' does not hold a component of the kind this field needs");
    return picked;
}

}  // namespace detail

// The core's own types.
CAFE_REGISTER(Component) { (void)type; }

// Registered as a property, so that setting "enabled" from data runs set_enabled as a call from
// code would.
CAFE_REGISTER(Behaviour) {
    type.Base<Component>().Property<bool>(
        "enabled", [](Behaviour& b) { return b.enabled(); },
        [](Behaviour& b, const bool& v) { b.set_enabled(v); });
}

// These are properties, not plain fields: each write goes through the transform's setter. The last
// three have a getter alone, which makes them readable and not settable.
CAFE_REGISTER(Transform) {
    type.Base<Component>()
        .Property<Vector3>(
            "position", [](Transform& t) { return t.position(); },
            [](Transform& t, const Vector3& v) { t.set_position(v); })
        .Property<Vector3>(
            "localPosition", [](Transform& t) { return t.localPosition(); },
            [](Transform& t, const Vector3& v) { t.set_localPosition(v); })
        .Property<Vector3>(
            "eulerAngles", [](Transform& t) { return t.eulerAngles(); },
            [](Transform& t, const Vector3& v) { t.set_eulerAngles(v); })
        .Property<Vector3>(
            "localEulerAngles", [](Transform& t) { return t.localEulerAngles(); },
            [](Transform& t, const Vector3& v) { t.set_localEulerAngles(v); })
        .Property<Vector3>(
            "localScale", [](Transform& t) { return t.localScale(); },
            [](Transform& t, const Vector3& v) { t.set_localScale(v); })
        .Property<Vector3>("lossyScale", [](Transform& t) { return t.lossyScale(); })
        .Property<Vector3>("forward", [](Transform& t) { return t.forward(); })
        .Property<int>("childCount", [](Transform& t) { return t.childCount(); });
}

// One codec for each type, kept for good, so cursors may hold its address. The key is this
// TypeInfo's own address, and the codec refers back to it, so a TypeInfo must stay where it is.
const FieldCodec& TypeInfo::componentCodec() const {
    static std::mutex m;
    static std::map<const TypeInfo*, std::unique_ptr<detail::ComponentCodec>> table;
    std::lock_guard<std::mutex> lock(m);
    auto& slot = table[this];
    if (!slot) slot = std::make_unique<detail::ComponentCodec>(*this);
    return *slot;
}

}  // namespace engine
