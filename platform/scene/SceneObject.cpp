/*
 * Keeps the object tree consistent: pose, effective active state, parent links, paths and
 * components. World pose is derived on demand from local values up the parent chain, with the
 * matrix cached against each object's pose version. A change of parent or own active flag ends in
 * refreshActive, which carries the effective state down the subtree and tells the runtime of each
 * flip. Objects without a parent rely on the runtime's root list for their siblings, so moves
 * between parent and root go through both.
 */
#include "platform/scene/SceneObject.h"

#include <algorithm>

#include "platform/scene/Runtime.h"

namespace sf {

SceneObject::SceneObject(Runtime& rt, std::string name) : runtime_(&rt), name_(std::move(name)) {}

SceneObject::~SceneObject() {
    for (Component* c : components_) delete c;
    children_.release();
    detail::SpareVectors<Component*>::give(components_);
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Recorded before refreshActive, so this entry precedes whatever the activation hooks record.
    // The path is built only when tracing is on.
    if (runtime_->trace().enabled() && !isTemplate_) {
        // Objects being built by the content loader are not in the scene yet: not traced.
        const SceneObject* root = this;
        while (root->parent_) root = root->parent_;
        if (root->inScene_) runtime_->trace().record("active", {{"object", path()}, {"active", active}});
    }
    refreshActive(parent_ ? parent_->activeInHierarchy_ : inScene_);
}

// An object without a parent counts as active only while it is in the scene, and a template never
// does. If the result is unchanged the walk stops here, because the children depend on this object
// only through that one flag.
void SceneObject::refreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_ && !isTemplate_ && (parent_ || inScene_);
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    runtime_->onActiveChanged(*this);
    // Indexes, not iterators: a hook may add or remove children.
    for (size_t i = 0; i < children_.size(); ++i) {
        SceneObject* c = children_[i];
        // Reads the member again instead of passing now, since a hook may have switched this
        // object meanwhile.
        c->refreshActive(activeInHierarchy_);
    }
}

void SceneObject::markPersistent() { root()->persistent_ = true; }
// Only the root's flag counts, so the answer can change when the object moves under another root.
bool SceneObject::persistent() const {
    const SceneObject* r = this;
    while (r->parent_) r = r->parent_;
    return r->persistent_;
}

Vec3 SceneObject::positionUnderParent() const { return parent_->worldMatrix().transformPoint(localPosition_); }

void SceneObject::setPositionUnderParent(Vec3 world) {
    assignPose(localPosition_, parent_->worldMatrix().inverse().transformPoint(world));
}

Quat SceneObject::rotationUnderParent() const {
    Quat q = localRotation_;
    // Each ancestor multiplies from the left, so the root's rotation is applied last. Scale plays
    // no part, unlike in the matrix.
    for (SceneObject* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    return q;
}

void SceneObject::setRotation(Quat world) {
    // Solves parent * local = world for local. With a parent turned 90 degrees about Y, a world
    // turn of 120 about Y stores 30.
    assignPose(localRotation_, (parent_ ? parent_->rotation().inverse() * world : world).normalized());
}

// Multiplies the scales axis by axis and ignores rotations in between, so under a rotated,
// unevenly scaled parent it is only an approximation.
Vec3 SceneObject::lossyScale() const {
    Vec3 s = localScale_;
    for (SceneObject* p = parent_; p; p = p->parent_) s = scale(s, p->localScale_);
    return s;
}

const Mat4& SceneObject::worldMatrix() const {
    WorldCache& c = world_;
    int n = 0;
    const SceneObject* o = this;
    // The cache holds if every version matches and the chain ends exactly at the remembered
    // length. A new parent anywhere up the chain is noticed too, because setParent bumps the moved
    // object's version.
    while (o && n < c.length && c.versions[n] == o->poseVersion_) {
        o = o->parent_;
        ++n;
    }
    if (!o && n == c.length) return c.matrix;
    // The product from this object up, in the order it has always been taken, so that the
    // matrix has the same bits whether remembered or not.
    Mat4 m = Mat4::trs(localPosition_, localRotation_, localScale_);
    n = 0;
    for (o = this; o; o = o->parent_, ++n) {
        if (o != this) m = Mat4::trs(o->localPosition_, o->localRotation_, o->localScale_) * m;
        if (n < kWorldDepth) c.versions[n] = o->poseVersion_;
    }
    // Length 0 makes the next call miss at once. A chain of 9 objects has only 8 versions stored,
    // so a change at its root would go unseen if it were remembered.
    c.length = n <= kWorldDepth ? n : 0;
    c.matrix = m;
    return c.matrix;
}

void SceneObject::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 d = target - position();
    // A target within about 1e-6 units gives no usable direction, so the rotation stays as it is.
    if (d.lengthSquared() < 1e-12f) return;
    setRotation(Quat::lookRotation(d, worldUp));
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorld) {
    // A parentless object outside the scene passes even with a null parent: that call is what
    // attaches it as a root.
    if (newParent == parent_ && (parent_ || inScene_)) return;
    if (newParent && (newParent == this || newParent->isChildOf(this))) return;  // no cycles
    // The world pose must be read before parent_ changes, as all three are computed through the
    // old chain.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) {
        parent_->subtreeChanged();
        parent_->children_.erase(this);
    } else if (inScene_) {
        runtime_->detachRoot(this);
    }
    parent_ = newParent;
    posed();
    if (parent_) {
        parent_->children_.push_back(this);
        parent_->subtreeChanged();
        ++runtime_->hierarchyVersion_;
        inScene_ = false;
    } else if (!isTemplate_) {
        runtime_->attachRoot(this);
    }
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
        // A parent scale near zero cannot be divided out, so the world scale is then stored as the
        // local one. Otherwise world scale 2 under a parent of 4 becomes 0.5.
        auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
        assignPose(localScale_, Vec3{div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
    }
    refreshActive(parent_ ? parent_->activeInHierarchy_ : inScene_);
}

SceneObject* SceneObject::child(int index) const {
    if (index < 0 || index >= int(children_.size())) return nullptr;
    return children_[size_t(index)];
}

int SceneObject::siblingIndex() const {
    // An object that is in no list reports 0, not -1.
    return std::max(0, (parent_ ? parent_->children_ : runtime_->roots_).indexOf(this));
}

void SceneObject::setSiblingIndex(int index) {
    ObjectList& list = parent_ ? parent_->children_ : runtime_->roots_;
    if (list.indexOf(this) < 0) return;
    list.erase(this);
    // The clamp uses the size after removal: with four siblings, index 9 becomes 3, the last
    // place.
    list.insert(size_t(std::clamp(index, 0, int(list.size()))), this);
}

SceneObject* SceneObject::root() {
    SceneObject* r = this;
    while (r->parent_) r = r->parent_;
    return r;
}

// "Row[2]" gives the name "Row" and index 2. Anything malformed, such as "Row[]", "[2]" or
// "Row[x]", is kept whole as a plain name with index -1.
PathSegment PathSegment::parse(std::string_view part) {
    PathSegment s{part, -1};
    if (part.size() < 3 || part.back() != ']') return s;
    const size_t open = part.rfind('[');
    if (open == std::string_view::npos || open == 0 || open + 2 > part.size() - 1) return s;
    int index = 0;
    for (size_t i = open + 1; i + 1 < part.size(); ++i) {
        const char ch = part[i];
        // Checking before the multiplication keeps the index at or below 1000000009, which fits an
        // int.
        if (ch < '0' || ch > '9' || index > 100000000) return s;
        index = index * 10 + (ch - '0');
    }
    return {part.substr(0, open), index};
}

namespace {
template <class List>
SceneObject* pickAmong(const PathSegment& part, const List& siblings) {
    int seen = 0;
    for (SceneObject* c : siblings) {
        // Skips the same objects as segment() does when it counts, so indexes mean the same in
        // both directions.
        if (c->name() != part.name || c->destroyPending()) continue;
        if (part.index < 0 || seen == part.index) return c;
        ++seen;
    }
    return nullptr;
}
}  // namespace

SceneObject* PathSegment::pick(const ObjectList& siblings) const { return pickAmong(*this, siblings); }
SceneObject* PathSegment::pick(const std::vector<SceneObject*>& siblings) const { return pickAmong(*this, siblings); }

// Empty parts and "." are skipped, so an empty path gives this object itself. ".." at a root gives
// nullptr.
SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        const SceneObject* next = part == ".." ? cur->parent_ : PathSegment::parse(part).pick(cur->children_);
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<SceneObject*>(cur);
}

// Strict: an object is not its own child, which is why setParent tests for itself separately.
bool SceneObject::isChildOf(const SceneObject* ancestor) const {
    for (SceneObject* p = parent_; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

std::string SceneObject::segment() const {
    if (!parent_ && !inScene_) return name_;
    int index = -1, count = 0;
    auto countNamesakes = [&](const auto& siblings) {
        for (const SceneObject* s : siblings) {
            if (s->name_ != name_ || s->destroyPending_) continue;
            if (s == this) index = count;
            ++count;
        }
    };
    if (parent_)
        countNamesakes(parent_->children_);
    else
        countNamesakes(runtime_->roots());
    // The index appears only among two or more live namesakes. An object pending destruction is
    // never counted, so it keeps its plain name.
    if (count < 2 || index < 0) return name_;
    return name_ + "[" + std::to_string(index) + "]";
}

std::string SceneObject::path() const {
    std::string p = segment();
    for (SceneObject* a = parent_; a; a = a->parent_) p = a->segment() + "/" + p;
    return p;
}

Component* SceneObject::addComponent(const TypeInfo& type) {
    SF_ASSERT(type.category == TypeCategory::Component && type.create, "not a concrete component type");
    Component* c;
    {
        HandleSpace::Scope space(runtime_->handles());
        c = static_cast<Component*>(type.create());
    }
    // Owner and type are set only after create returns, so a component's constructor cannot rely
    // on them.
    c->object_ = this;
    c->type_ = &type;
    components_.push_back(c);
    subtreeChanged();
    ++runtime_->hierarchyVersion_;
    // Comes last, so the component is already listed and has its owner when the runtime hears of
    // it. On an inactive object this is left out.
    if (activeInHierarchy_) runtime_->componentBecameActive(*c);
    return c;
}

Component* SceneObject::getComponent(const TypeInfo& type) const {
    for (Component* c : components_)
        if (!c->destroyPending() && c->type().isA(type)) return c;
    return nullptr;
}

Component* SceneObject::getComponentInChildren(const TypeInfo& type, bool includeInactive) const {
    // A template is never active in the hierarchy, so it is let past this test; otherwise its
    // components could be found only with includeInactive.
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return nullptr;
    if (Component* c = getComponent(type)) return c;
    for (SceneObject* ch : children_) {
        if (!includeInactive && !ch->activeSelf_) continue;
        if (Component* c = ch->getComponentInChildren(type, includeInactive)) return c;
    }
    return nullptr;
}

// The search starts at this object itself and pays no heed to active flags.
Component* SceneObject::getComponentInParent(const TypeInfo& type) const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (Component* c = o->getComponent(type)) return c;
    return nullptr;
}

}  // namespace sf
