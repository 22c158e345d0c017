/*
 * Looks up reflected types, enum values, fields and operations by name, and runs the calls an
 * event holds. Types are registered as pointers and found again through one shared registry.
 * Operations are type-erased: the invoker passes a void pointer and the operation casts it back,
 * so both ends must agree on the pointer's static type.
 */
#include "platform/scene/TypeInfo.h"

#include "platform/scene/StoragePool.h"

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace sf {

// When two names share a value, the first listed is returned; an unlisted value gives null.
const char* EnumInfo::nameOf(int v) const {
    for (auto& [n, x] : values)
        if (x == v) return n.c_str();
    return nullptr;
}
// On failure `out` is left as it was.
bool EnumInfo::valueOf(std::string_view name, int& out) const {
    for (auto& [n, x] : values)
        if (n == name) {
            out = x;
            return true;
        }
    return false;
}

namespace detail {
uint32_t nextTypeId() {
    static uint32_t next = 0;
    return next++;
}
}  // namespace detail

// A type counts as its own kind; a null `other` gives false, since the walk stops before comparing
// null.
bool TypeInfo::isA(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == other) return true;
    return false;
}
const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}
const OperationInfo* TypeInfo::operation(std::string_view n) const {
    for (auto& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}

TypeRegistry& TypeRegistry::get() {
    static TypeRegistry r;
    return r;
}
// Only the pointer is kept, so the info must outlive its lookups; a second type of the same name
// replaces the first.
void TypeRegistry::add(const TypeInfo* t) { types_[t->name] = t; }
const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second;
}
const TypeInfo* TypeRegistry::findComponent(std::string_view name) const {
    const TypeInfo* t = find(name);
    return t && t->category == TypeCategory::Component ? t : nullptr;
}
const TypeInfo* TypeRegistry::findAsset(std::string_view name) const {
    const TypeInfo* t = find(name);
    return t && t->category == TypeCategory::Asset ? t : nullptr;
}
std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : types_) out.push_back(t);
    return out;
}

const std::vector<OperationInfo>& sceneObjectOperations() {
    static const std::vector<OperationInfo> ops = [] {
        std::vector<OperationInfo> v;
        OperationInfo setActive;
        setActive.name = "SetActive";
        setActive.arg = ArgKind::Bool;
        setActive.invoke = [](void* owner, const Value& arg) {
            // EventList::invoke passes an Object* here, so the void pointer goes back to Object*
            // first and only then down to SceneObject*.
            static_cast<SceneObject*>(static_cast<Object*>(owner))->setActive(valueToBool(arg));
        };
        v.push_back(setActive);
        return v;
    }();
    return ops;
}

void EventList::invoke() const {
    // Copy first: a call may change the list that holds it (a component destroyed, a scene
    // reloaded). What a call needs is copied (not the content path), into a kept buffer, so
    // that a trigger's calls take nothing from the heap.
    struct Call {
        Ref<Object> target;
        const OperationInfo* operation;
        Value argument;
    };
    detail::SpareVector<Call> kept(calls.size());
    std::vector<Call>& snapshot = kept.items;
    for (const EventCall& c : calls) snapshot.push_back({c.target, c.operation, c.argument});
    for (const Call& c : snapshot) {
        // Resolved just before its own call, so a target destroyed by an earlier call in this list
        // is skipped.
        Object* target = c.target.get();
        if (!target || !c.operation) continue;
        // Component operations expect a void pointer made from Component*, which may differ in
        // address from the Object* of the same instance.
        if (auto* comp = dynamic_cast<Component*>(target)) {
            c.operation->invoke(static_cast<void*>(comp), c.argument);
        } else {
            c.operation->invoke(static_cast<void*>(target), c.argument);
        }
    }
}

namespace detail {
std::string shortTypeName(const char* pretty) {
    // "... typeOf() [with T = ns::Name; ...]" -> "Name"
    std::string_view s(pretty);
    auto p = s.find("T = ");
    if (p == std::string_view::npos) return std::string(s);
    s.remove_prefix(p + 4);
    // Compilers end the type differently: "[with T = sf::Trace; ...]" stops at the semicolon, "[T
    // = sf::Trace]" at the bracket, and both give "Trace".
    auto e = s.find_first_of(";]");
    s = s.substr(0, e);
    auto c = s.rfind("::");
    if (c != std::string_view::npos) s.remove_prefix(c + 2);
    return std::string(s);
}
}  // namespace detail

}  // namespace sf
