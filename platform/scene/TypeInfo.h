#pragma once
// Reflection: one description per component, data-asset or record type, written once next to
// the class in a static `describe(TypeBuilder<T>&)`. It lists the designer-set fields in
// declaration order and the operations that designer-wired event lists, repeating timers and
// the input script may call. Loading, template cloning with link remapping, the state dump and
// the inspector all read it.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Value.h"

namespace sf {

class Component;
class SceneObject;
class Template;
class Asset;
class Collider;
struct TypeInfo;

enum class FieldKind {
    Bool, Int, Float, String, Vec2, Vec3, Quat, Color, Enum,
    ObjectRef,     // Ref<SceneObject>: an object path
    ComponentRef,  // Ref<T> with T a component type: "path:Type" or a path (first T on it)
    TemplateRef,   // Ref<Template>: a template file
    AssetRef,      // Ref<T> with T a data asset type: an asset file
    List,          // std::vector<element>
    Record,        // a plain struct with its own description
    EventList,     // EventList: designer-wired calls
};

struct EnumInfo {
    std::vector<std::pair<std::string, int>> values;
    const char* nameOf(int v) const;
    bool valueOf(std::string_view name, int& out) const;
};

struct FieldType {
    FieldKind kind = FieldKind::Int;
    int size = 0;                        // bytes, for Int (4) and Enum (4)
    const EnumInfo* enumInfo = nullptr;  // Enum
    // ComponentRef / AssetRef / Record. A function, because a type may link its own kind
    // (Ref<Self>) and its description is still being built.
    const TypeInfo* (*refType)() = nullptr;
    const FieldType* element = nullptr;  // List
    size_t (*listSize)(const void* list) = nullptr;
    void (*listResize)(void* list, size_t n) = nullptr;
    void* (*listAt)(void* list, size_t i) = nullptr;
};

// What content may write in a field. Every number of a numeric field (each component of a
// vector or colour, each element of a list of numbers) must be finite and inside [min, max];
// the defaults below hold unless the field's description names tighter ones. A string field
// marked `contentFile` names a file under the content folder ("" for none).
struct FieldLimits {
    static constexpr double kDefaultMin = -1e6;
    static constexpr double kDefaultMax = 1e6;
    double min = kDefaultMin;
    double max = kDefaultMax;
    bool contentFile = false;
};
inline FieldLimits range(double lo, double hi) { return FieldLimits{lo, hi, false}; }
inline FieldLimits contentFile() { return FieldLimits{FieldLimits::kDefaultMin, FieldLimits::kDefaultMax, true}; }

struct FieldInfo {
    std::string name;
    const FieldType* type = nullptr;
    FieldLimits limits;
    // Address of the field inside its owner (a Component*, Asset* or record pointer).
    void* (*access)(void* owner) = nullptr;
};

enum class ArgKind { None, Bool, Int, Float, String, Object };

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    // Owner is a Component* of the described type (or of a type derived from it).
    void (*invoke)(void* owner, const Value& arg) = nullptr;
};

enum Hook : int {
    HookCreated, HookActivated, HookFirstFrame, HookFrame, HookPhysicsStep, HookDeactivated,
    HookDestroyed, HookBodyEntered, HookBodyStays, HookBodyLeft, HookCount
};

enum class TypeCategory { Component, Asset, Record };

struct TypeInfo {
    std::string name;
    TypeCategory category = TypeCategory::Component;
    const TypeInfo* base = nullptr;
    std::vector<FieldInfo> fields;  // the base's fields first
    std::vector<OperationInfo> operations;
    void* (*create)() = nullptr;    // new T, as Component* / Asset* / record
    void (*destroyRecord)(void*) = nullptr;
    void (*hooks[HookCount])(Component*) = {};
    void (*triggerHooks[3])(Component*, Collider&) = {};
    uint32_t hookMask = 0;
    // Its components only hold what a view draws (a mesh's shape and colour): no game code
    // reads the pose of an object that carries nothing else, so while nothing draws, an
    // animator may leave such objects where they are (Animator.h). Not inherited.
    bool drawOnly = false;
    // Dense number of this description among all described types (0, 1, 2, ... in the order
    // they were first used): runtime indexes and per-type caches are arrays by this number.
    uint32_t id = 0;
    // Whether a pointer to an object of this type may be held as `other` (same or derived).
    bool isA(const TypeInfo* other) const;
    bool isA(const TypeInfo& other) const { return isA(&other); }
    const FieldInfo* field(std::string_view name) const;
    const OperationInfo* operation(std::string_view name) const;
};

// All described types by name. One per process: types are code, the same for every session,
// described once at start-up and only read after that.
class TypeRegistry {
public:
    static TypeRegistry& get();
    void add(const TypeInfo* t);
    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* findComponent(std::string_view name) const;
    const TypeInfo* findAsset(std::string_view name) const;
    std::vector<const TypeInfo*> all() const;

private:
    std::map<std::string, const TypeInfo*, std::less<>> types_;
};

// One designer-wired call: target object or component, an operation, an optional argument.
struct EventCall {
    Ref<Object> target;               // a SceneObject or a Component
    const OperationInfo* operation = nullptr;
    Value argument;
    std::string targetPath;           // as written in content, for the dump and errors
};
struct EventList {
    std::vector<EventCall> calls;
    void invoke() const;  // in order; a call whose target is gone is skipped
    bool empty() const { return calls.empty(); }
};

// The operations every scene object offers to event lists (SetActive).
const std::vector<OperationInfo>& sceneObjectOperations();

template <class T>
const TypeInfo& typeOf();

namespace detail {

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type { using Element = T; };
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };

template <class T> concept Described = requires(TypeInfo& info) { T::describe; };

// The description of a field's C++ type.
template <class F>
const FieldType* fieldTypeOf();

template <class E>
const EnumInfo* enumInfoOf();

template <class F>
const FieldType* makeFieldType() {
    static FieldType ft = [] {
        FieldType t;
        if constexpr (std::is_same_v<F, bool>) t.kind = FieldKind::Bool;
        else if constexpr (std::is_same_v<F, int32_t> || std::is_same_v<F, int>) { t.kind = FieldKind::Int; t.size = 4; }
        else if constexpr (std::is_same_v<F, float>) t.kind = FieldKind::Float;
        else if constexpr (std::is_same_v<F, std::string>) t.kind = FieldKind::String;
        else if constexpr (std::is_same_v<F, Vec2>) t.kind = FieldKind::Vec2;
        else if constexpr (std::is_same_v<F, Vec3>) t.kind = FieldKind::Vec3;
        else if constexpr (std::is_same_v<F, Quat>) t.kind = FieldKind::Quat;
        else if constexpr (std::is_same_v<F, Color>) t.kind = FieldKind::Color;
        else if constexpr (std::is_same_v<F, EventList>) t.kind = FieldKind::EventList;
        else if constexpr (std::is_enum_v<F>) {
            static_assert(sizeof(F) == 4, "enumerations in content are 32-bit");
            t.kind = FieldKind::Enum;
            t.size = 4;
            t.enumInfo = enumInfoOf<F>();
        } else if constexpr (IsRef<F>::value) {
            using Target = typename IsRef<F>::Target;
            if constexpr (std::is_same_v<Target, SceneObject>) t.kind = FieldKind::ObjectRef;
            else if constexpr (std::is_same_v<Target, Template>) t.kind = FieldKind::TemplateRef;
            else if constexpr (std::is_base_of_v<Asset, Target>) { t.kind = FieldKind::AssetRef; t.refType = [] { return &typeOf<Target>(); }; }
            else { static_assert(std::is_base_of_v<Component, Target>, "a Ref field links an object, a component, a template or an asset"); t.kind = FieldKind::ComponentRef; t.refType = [] { return &typeOf<Target>(); }; }
        } else if constexpr (IsVector<F>::value) {
            using E = typename IsVector<F>::Element;
            t.kind = FieldKind::List;
            t.element = makeFieldType<E>();
            t.listSize = [](const void* l) { return static_cast<const F*>(l)->size(); };
            t.listResize = [](void* l, size_t n) { static_cast<F*>(l)->resize(n); };
            t.listAt = [](void* l, size_t i) -> void* { return &(*static_cast<F*>(l))[i]; };
        } else {
            static_assert(requires { F::describe; }, "field type has no description");
            t.kind = FieldKind::Record;
            t.refType = [] { return &typeOf<F>(); };
        }
        return t;
    }();
    return &ft;
}

// Arguments arrive as 64-bit integers and doubles; an operation taking a narrower type gets
// the nearest value it can hold (NaN reads as 0).
template <class I>
I saturate(int64_t x) {
    if constexpr (sizeof(I) < sizeof(int64_t) || std::is_unsigned_v<I>) {
        constexpr auto lo = std::is_unsigned_v<I> ? int64_t(0) : int64_t(std::numeric_limits<I>::min());
        constexpr auto hi = std::is_unsigned_v<I> && sizeof(I) >= sizeof(int64_t) ? std::numeric_limits<int64_t>::max()
                                                                                  : int64_t(std::numeric_limits<I>::max());
        return I(x < lo ? lo : x > hi ? hi : x);
    } else {
        return I(x);
    }
}
template <class F>
F saturateFloat(double x) {
    if (!(x == x)) return F(0);
    constexpr double hi = double(std::numeric_limits<F>::max());
    return F(x > hi ? hi : x < -hi ? -hi : x);
}

template <class Root, class T>
T* ownerCast(void* owner) {
    if constexpr (std::is_same_v<Root, void>) return static_cast<T*>(owner);
    else return static_cast<T*>(static_cast<Root*>(owner));
}

template <class T>
using RootOf = std::conditional_t<std::is_base_of_v<Component, T>, Component,
                                  std::conditional_t<std::is_base_of_v<Asset, T>, Asset, void>>;

template <class T, class Sig> struct OpTraits;
template <class T, class R, class C> struct OpTraits<T, R (C::*)()> { static constexpr ArgKind kind = ArgKind::None; };
template <class T, class R, class C, class A> struct OpTraits<T, R (C::*)(A)> {
    using Arg = std::decay_t<A>;
    static constexpr ArgKind kind = std::is_same_v<Arg, bool> ? ArgKind::Bool
        : std::is_integral_v<Arg> || std::is_enum_v<Arg> ? ArgKind::Int
        : std::is_floating_point_v<Arg> ? ArgKind::Float
        : std::is_same_v<Arg, std::string> || std::is_same_v<Arg, std::string_view> ? ArgKind::String
        : ArgKind::Object;
};

}  // namespace detail

// Fills one TypeInfo. Used inside T::describe.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // Takes over the base's fields and operations (call first).
    template <class B>
    void base() {
        const TypeInfo& b = typeOf<B>();
        info_.base = &b;
        info_.fields.insert(info_.fields.end(), b.fields.begin(), b.fields.end());
        info_.operations.insert(info_.operations.end(), b.operations.begin(), b.operations.end());
    }

    template <auto M>
    void field(const char* name, FieldLimits limits = {}) {
        using F = std::remove_cvref_t<decltype(std::declval<T&>().*M)>;
        FieldInfo f;
        f.name = name;
        f.limits = limits;
        f.type = detail::makeFieldType<F>();
        f.access = [](void* owner) -> void* { return &(detail::ownerCast<detail::RootOf<T>, T>(owner)->*M); };
        info_.fields.push_back(std::move(f));
    }

    template <auto M>
    void operation(const char* name) {
        using Traits = detail::OpTraits<T, decltype(M)>;
        OperationInfo op;
        op.name = name;
        op.arg = Traits::kind;
        op.invoke = [](void* owner, const Value& arg) {
            T* self = detail::ownerCast<detail::RootOf<T>, T>(owner);
            if constexpr (Traits::kind == ArgKind::None) {
                (void)arg;
                (self->*M)();
            } else {
                using A = typename Traits::Arg;
                if constexpr (std::is_same_v<A, bool>) (self->*M)(valueToBool(arg));
                else if constexpr (std::is_enum_v<A>) (self->*M)(A(detail::saturate<std::underlying_type_t<A>>(valueToInt(arg))));
                else if constexpr (std::is_integral_v<A>) (self->*M)(detail::saturate<A>(valueToInt(arg)));
                else if constexpr (std::is_floating_point_v<A>) (self->*M)(detail::saturateFloat<A>(valueToFloat(arg)));
                else if constexpr (std::is_same_v<A, std::string> || std::is_same_v<A, std::string_view>) (self->*M)(valueToString(arg));
                else (self->*M)(A{});
            }
        };
        // A later description of the same name (a variant overriding) replaces the base's.
        for (auto& existing : info_.operations)
            if (existing.name == op.name) { existing = op; return; }
        info_.operations.push_back(std::move(op));
    }

    // See TypeInfo::drawOnly.
    void drawOnly() { info_.drawOnly = true; }

private:
    TypeInfo& info_;
};

namespace detail {
template <class T>
void fillHooks(TypeInfo& t) {
    if constexpr (std::is_base_of_v<Component, T>) {
#define SF_HOOK(H, fn)                                                                \
    if constexpr (requires(T& c) { c.fn(); }) {                                        \
        t.hooks[H] = [](Component* c) { static_cast<T*>(c)->fn(); };                   \
        t.hookMask |= 1u << H;                                                         \
    }
        SF_HOOK(HookCreated, onCreated)
        SF_HOOK(HookActivated, onActivated)
        SF_HOOK(HookFirstFrame, onFirstFrame)
        SF_HOOK(HookFrame, onFrame)
        SF_HOOK(HookPhysicsStep, onPhysicsStep)
        SF_HOOK(HookDeactivated, onDeactivated)
        SF_HOOK(HookDestroyed, onDestroyed)
#undef SF_HOOK
#define SF_TRIGGER_HOOK(H, i, fn)                                                     \
    if constexpr (requires(T& c, Collider& o) { c.fn(o); }) {                          \
        t.triggerHooks[i] = [](Component* c, Collider& o) { static_cast<T*>(c)->fn(o); }; \
        t.hookMask |= 1u << H;                                                         \
    }
        SF_TRIGGER_HOOK(HookBodyEntered, 0, onBodyEntered)
        SF_TRIGGER_HOOK(HookBodyStays, 1, onBodyStays)
        SF_TRIGGER_HOOK(HookBodyLeft, 2, onBodyLeft)
#undef SF_TRIGGER_HOOK
    }
}
std::string shortTypeName(const char* prettyFunction);
uint32_t nextTypeId();
}  // namespace detail

// The description of T, built on first use and added to the registry. The name is the
// class name without namespaces, unless describe() sets another.
template <class T>
const TypeInfo& typeOf() {
    static const char* const pretty = __PRETTY_FUNCTION__;
    static TypeInfo* info = [] {
        auto* t = new TypeInfo();
        t->name = detail::shortTypeName(pretty);
        t->id = detail::nextTypeId();
        if constexpr (std::is_base_of_v<Component, T>) {
            t->category = TypeCategory::Component;
            if constexpr (!std::is_abstract_v<T>) t->create = []() -> void* { return static_cast<Component*>(new T()); };
        } else if constexpr (std::is_base_of_v<Asset, T>) {
            t->category = TypeCategory::Asset;
            if constexpr (!std::is_abstract_v<T>) t->create = []() -> void* { return static_cast<Asset*>(new T()); };
        } else {
            t->category = TypeCategory::Record;
            t->create = []() -> void* { return new T(); };
            t->destroyRecord = [](void* p) { delete static_cast<T*>(p); };
        }
        detail::fillHooks<T>(*t);
        TypeBuilder<T> builder(*t);
        if constexpr (requires { T::describe(builder); }) T::describe(builder);
        TypeRegistry::get().add(t);
        return t;
    }();
    return *info;
}

// Enumerations used in content describe their names by specialising this.
template <class E>
struct EnumNames {
    static std::vector<std::pair<std::string, int>> values() { return {}; }
};
namespace detail {
template <class E>
const EnumInfo* enumInfoOf() {
    static EnumInfo info{EnumNames<E>::values()};
    return &info;
}
}  // namespace detail

}  // namespace sf
