#pragma once
// Scene objects: a name, a tag, an own active flag, a transform and an ordered list of
// components. The runtime owns them; game code holds Ref<SceneObject> across frames and a
// SceneObject& only within a call.
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Ref.h"
#include "platform/scene/ObjectList.h"
#include "platform/scene/StoragePool.h"
#include "platform/scene/TypeInfo.h"

namespace sf {

class Runtime;
class Component;

class SceneObject;

// One part of an object path: "Name" (the first of that name) or "Name[k]" (the k-th of that
// name among the siblings, from 0).
struct PathSegment {
    std::string_view name;
    int index = -1;  // -1: no index given
    static PathSegment parse(std::string_view part);
    // The object this part names among `siblings` (destroyed ones skipped), or nullptr.
    SceneObject* pick(const ObjectList& siblings) const;
    SceneObject* pick(const std::vector<SceneObject*>& siblings) const;
};

class SceneObject final : public Object {
public:
    ~SceneObject() override;
    SF_POOLED_STORAGE

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }

    // Own flag, and the effective one (this and every ancestor active, and part of a scene).
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Runtime& runtime() const { return *runtime_; }
    bool isTemplate() const { return isTemplate_; }
    bool destroyPending() const { return destroyPending_; }
    // Marks the root of this object to survive scene loads.
    void markPersistent();
    bool persistent() const;

    // --- transform -------------------------------------------------------------------------
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) { assignPose(localPosition_, p); }
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q) { assignPose(localRotation_, q.normalized()); }
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 e) { assignPose(localRotation_, Quat::euler(e)); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { assignPose(localScale_, s); }
    // Counts the changes of the local pose and of the parent. While the counts up a parent
    // chain all match the ones seen before, the world pose is the one seen then.
    uint32_t poseVersion() const { return poseVersion_; }
    // Counts, in the whole process, the changes of pose and parent of objects marked with
    // watchPose. While it holds, none of them has moved, so a reader that marked every object
    // up a chain knows the chain's world pose is the one it saw, without walking it.
    static uint64_t watchedPoseChanges() { return watchedPoseChanges_; }
    // Counts this object's changes in watchedPoseChanges from now on (a mark never taken off).
    void watchPose() const { watched_ = true; }

    Vec3 position() const { return parent_ ? positionUnderParent() : localPosition_; }
    void setPosition(Vec3 world) {
        if (parent_) setPositionUnderParent(world);
        else assignPose(localPosition_, world);
    }
    Quat rotation() const { return parent_ ? rotationUnderParent() : localRotation_; }
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }
    Vec3 lossyScale() const;
    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Mat4 localToWorld() const { return worldMatrix(); }
    Vec3 transformPoint(Vec3 local) const { return localToWorld().transformPoint(local); }
    Vec3 inverseTransformPoint(Vec3 world) const { return localToWorld().inverse().transformPoint(world); }
    // Turns so that forward points at the target.
    void lookAt(Vec3 target, Vec3 worldUp = Vec3::up());

    SceneObject* parent() const { return parent_; }
    // keepWorld: the world pose stays as it is (the local pose changes); otherwise the local
    // pose stays and the world pose follows the new parent.
    void setParent(SceneObject* newParent, bool keepWorld = true);
    int childCount() const { return int(children_.size()); }
    SceneObject* child(int index) const;
    const ObjectList& children() const { return children_; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    SceneObject* root();
    // Child by path of names relative to this object ("Hands/Slot1", "Row[2]/Label").
    SceneObject* find(std::string_view path) const;
    bool isChildOf(const SceneObject* ancestor) const;
    // "Root/Child/Grandchild". An object with same-named siblings gets its index among them,
    // counted from 0 in sibling order: "SellerCustomer[1]/Model". An object without such
    // siblings keeps its plain name, so the path of one object can change as others of its
    // name come and go.
    std::string path() const;
    // This object's own part of its path: "Name" or "Name[k]".
    std::string segment() const;
    // Counts the changes to the set of objects and components at and below this object: a
    // child put under it or one below (created, cloned or moved there), one taken away
    // (destroyed or moved elsewhere), and a component added or removed there. While it holds,
    // the subtree has the same objects with the same components as before.
    uint32_t subtreeVersion() const { return subtreeVersion_; }

    // --- components ------------------------------------------------------------------------
    template <class T> T* addComponent();
    Component* addComponent(const TypeInfo& type);
    const std::vector<Component*>& components() const { return components_; }
    template <class T> T* getComponent() const;
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> T* getComponentInParent() const;
    template <class T> void getComponents(std::vector<T*>& out) const;
    template <class T> void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    Component* getComponent(const TypeInfo& type) const;
    Component* getComponentInChildren(const TypeInfo& type, bool includeInactive = false) const;
    Component* getComponentInParent(const TypeInfo& type) const;

private:
    friend class Runtime;
    friend class ObjectList;
    SceneObject(Runtime& rt, std::string name);
    // Writing the bits already there is no change: objects set to where they are every frame
    // keep their count.
    template <class T>
    void assignPose(T& field, const T& value) {
        if (std::memcmp(&field, &value, sizeof(T)) == 0) return;
        field = value;
        posed();
    }
    void posed() {
        ++poseVersion_;
        if (watched_) ++watchedPoseChanges_;
    }
    void refreshActive(bool parentActive);
    // Counts a change of the subtree of this object, so of every ancestor's too.
    void subtreeChanged() {
        for (SceneObject* o = this; o; o = o->parent_) ++o->subtreeVersion_;
    }
    Vec3 positionUnderParent() const;
    Quat rotationUnderParent() const;
    void setPositionUnderParent(Vec3 world);
    // localToWorld, remembered with the pose versions up the chain it was worked out from
    // (this object's first): while they all match, nothing it was made of has changed and it
    // is given again; otherwise it is worked out as before and remembered anew. A chain
    // deeper than kWorldDepth is worked out every time.
    const Mat4& worldMatrix() const;
    static constexpr int kWorldDepth = 8;
    struct WorldCache {
        Mat4 matrix;
        uint32_t versions[kWorldDepth]{};
        int length = 0;  // 0: nothing remembered
    };

    Runtime* runtime_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool isTemplate_ = false;
    bool persistent_ = false;
    bool destroyPending_ = false;
    bool freeing_ = false;  // its subtree is being freed: a further destroyImmediate is a no-op
    bool inScene_ = false;
    size_t ownedIndex_ = 0;
    uint32_t listSlot_ = 0;  // its place in its list (the runtime's roots or its parent's children)
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::one();
    uint32_t poseVersion_ = 0;
    uint32_t subtreeVersion_ = 0;
    mutable bool watched_ = false;
    static inline uint64_t watchedPoseChanges_ = 0;
    SceneObject* parent_ = nullptr;
    mutable WorldCache world_;
    ObjectList children_;
    std::vector<Component*> components_;
};

}  // namespace sf

#include "platform/scene/Component.h"

namespace sf {

namespace detail {
// Whether a component's class is T or derives from it. Each described type makes one class
// (its `create`), so the answer is found once per type with a dynamic_cast and then read from
// an array by the type's id: a miss costs a load and a compare instead of a walk of the class
// hierarchy with name compares. The array grows only when a type is met for the first time.
template <class T>
inline std::vector<signed char> kindTable;  // by type id: 0 not asked yet, 1 no, 2 yes
template <class T>
[[gnu::noinline]] bool learnKind(uint32_t id, const Component& c) {
    std::vector<signed char>& known = kindTable<T>;
    if (id >= known.size()) known.resize(id + 1, 0);
    known[id] = dynamic_cast<const T*>(&c) ? 2 : 1;
    return known[id] == 2;
}
// The same for a component known to be of the type numbered `id`.
template <class T>
inline bool isKindOfType(uint32_t id, const Component& c) {
    const std::vector<signed char>& known = kindTable<T>;
    if (id < known.size() && known[id]) return known[id] == 2;
    return learnKind<T>(id, c);
}
template <class T>
inline bool isKind(const Component& c) {
    return isKindOfType<T>(c.type().id, c);
}
// c as a T, once isKind<T>(c) holds.
template <class T>
T* asKind(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(c);
    else return dynamic_cast<T*>(c);  // an interface beside Component: a cross cast
}
}  // namespace detail

template <class T>
T* SceneObject::addComponent() {
    return static_cast<T*>(addComponent(typeOf<T>()));
}
template <class T>
T* SceneObject::getComponent() const {
    for (Component* c : components_)
        if (!c->destroyPending() && detail::isKind<T>(*c)) return detail::asKind<T>(c);
    return nullptr;
}
template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (SceneObject* c : children_) {
        if (!includeInactive && !c->activeSelf_) continue;
        if (T* t = c->getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}
template <class T>
T* SceneObject::getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
}
template <class T>
void SceneObject::getComponents(std::vector<T*>& out) const {
    for (Component* c : components_)
        if (!c->destroyPending() && detail::isKind<T>(*c)) out.push_back(detail::asKind<T>(c));
}
template <class T>
void SceneObject::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeSelf_) return;
    getComponents<T>(out);
    for (SceneObject* c : children_) c->getComponentsInChildren<T>(out, includeInactive);
}

}  // namespace sf
