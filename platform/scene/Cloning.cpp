// Cloning: a copy of an object tree with its components' fields, where links into the copied
// tree are remapped onto the copy; instantiating templates.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/scene/Runtime.h"
#include "platform/scene/Template.h"

namespace sf {

// --- cloning ------------------------------------------------------------------------------

namespace {

// Source object or component -> its copy, sorted by source once the tree is built.
class RemapTable {
public:
    void clear() { pairs_.clear(); }
    void add(const Object* from, Object* to) { pairs_.emplace_back(from, to); }
    void seal() { std::sort(pairs_.begin(), pairs_.end()); }
    Object* find(const Object* from) const {
        auto it = std::lower_bound(pairs_.begin(), pairs_.end(), std::pair<const Object*, Object*>(from, nullptr));
        return it != pairs_.end() && it->first == from ? it->second : nullptr;
    }

private:
    std::vector<std::pair<const Object*, Object*>> pairs_;
};

// A clone's lists, kept between clones so that instantiating takes nothing from the heap for
// them. Clones do not nest while the lists are in use (no hook runs before the copy is
// linked), but a clone that finds them taken uses its own.
struct CloneScratch {
    RemapTable remap;
    std::vector<std::pair<const SceneObject*, SceneObject*>> pairs;
    bool inUse = false;
};
CloneScratch& cloneScratch() {
    static CloneScratch* scratch = new CloneScratch();  // never freed, like the handle table
    return *scratch;
}

void copyField(const FieldType& ft, const void* src, void* dst, const RemapTable& remap) {
    auto remapped = [&](uint32_t index, uint32_t gen) -> std::pair<uint32_t, uint32_t> {
        Object* o = detail::resolveHandle(index, gen);
        if (!o) return {index, gen};
        Object* copy = remap.find(o);
        if (!copy) return {index, gen};
        return {copy->handleIndex(), copy->handleGeneration()};
    };
    switch (ft.kind) {
        case FieldKind::Bool: *static_cast<bool*>(dst) = *static_cast<const bool*>(src); break;
        case FieldKind::Int:
        case FieldKind::Enum: *static_cast<int32_t*>(dst) = *static_cast<const int32_t*>(src); break;
        case FieldKind::Float: *static_cast<float*>(dst) = *static_cast<const float*>(src); break;
        case FieldKind::String: *static_cast<std::string*>(dst) = *static_cast<const std::string*>(src); break;
        case FieldKind::Vec2: *static_cast<Vec2*>(dst) = *static_cast<const Vec2*>(src); break;
        case FieldKind::Vec3: *static_cast<Vec3*>(dst) = *static_cast<const Vec3*>(src); break;
        case FieldKind::Quat: *static_cast<Quat*>(dst) = *static_cast<const Quat*>(src); break;
        case FieldKind::Color: *static_cast<Color*>(dst) = *static_cast<const Color*>(src); break;
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
        case FieldKind::TemplateRef:
        case FieldKind::AssetRef: {
            // Every Ref<T> has the same layout: index, generation.
            const auto* s = static_cast<const Ref<Object>*>(src);
            auto [i, g] = remapped(s->index(), s->generation());
            *static_cast<Ref<Object>*>(dst) = Ref<Object>::fromId((uint64_t(g) << 32) | i);
            break;
        }
        case FieldKind::List: {
            size_t n = ft.listSize(src);
            ft.listResize(dst, n);
            for (size_t k = 0; k < n; ++k)
                copyField(*ft.element, ft.listAt(const_cast<void*>(src), k), ft.listAt(dst, k), remap);
            break;
        }
        case FieldKind::Record:
            for (const FieldInfo& f : ft.refType()->fields)
                copyField(*f.type, f.access(const_cast<void*>(src)), f.access(dst), remap);
            break;
        case FieldKind::EventList: {
            const auto* s = static_cast<const EventList*>(src);
            auto* d = static_cast<EventList*>(dst);
            d->calls = s->calls;
            for (EventCall& c : d->calls) {
                auto [i, g] = remapped(c.target.index(), c.target.generation());
                c.target = Ref<Object>::fromId((uint64_t(g) << 32) | i);
            }
            break;
        }
    }
}
}  // namespace

SceneObject* Runtime::cloneTree(const SceneObject& source, SceneObject* parent, bool activate, bool asTemplate) {
    HandleSpace::Scope space(handles_);  // the copies are this runtime's, wherever the source lives
    CloneScratch& shared = cloneScratch();
    CloneScratch own;
    CloneScratch& scratch = shared.inUse ? own : shared;
    scratch.inUse = true;
    RemapTable& remap = scratch.remap;
    auto& pairs = scratch.pairs;
    remap.clear();
    pairs.clear();
    // Build the object tree inactive (outside the scene) so no hook runs before the links are set.
    auto build = [&](auto& self, const SceneObject& s, SceneObject* p) -> SceneObject* {
        SceneObject* o = newObject(s.name_, p, asTemplate);
        o->tag_ = s.tag_;
        o->activeSelf_ = s.activeSelf_;
        o->localPosition_ = s.localPosition_;
        o->localRotation_ = s.localRotation_;
        o->localScale_ = s.localScale_;
        remap.add(&s, o);
        pairs.emplace_back(&s, o);
        detail::SpareVectors<Component*>::reserve(o->components_, s.components_.size());
        o->children_.reserve(s.children_.size());
        for (const Component* c : s.components_) {
            if (c->destroyPending_) continue;
            auto* nc = static_cast<Component*>(c->type_->create());
            nc->object_ = o;
            nc->type_ = c->type_;
            nc->enabled_ = c->enabled_;
            o->components_.push_back(nc);
            remap.add(c, nc);
        }
        for (const SceneObject* ch : s.children_)
            if (!ch->destroyPending_) self(self, *ch, o);
        return o;
    };
    SceneObject* root = build(build, source, nullptr);
    remap.seal();
    for (auto& [s, o] : pairs) {
        size_t k = 0;
        for (const Component* c : s->components_) {
            if (c->destroyPending_) continue;
            Component* nc = o->components_[k++];
            for (const FieldInfo& f : c->type_->fields)
                copyField(*f.type, f.access(const_cast<Component*>(c)), f.access(nc), remap);
        }
    }
    scratch.inUse = false;
    if (activate && !asTemplate) {
        if (parent) {
            root->parent_ = parent;
            parent->children_.push_back(root);
            parent->subtreeChanged();
            ++hierarchyVersion_;
            root->refreshActive(parent->activeInHierarchy_);
        } else {
            attachRoot(root);
            root->refreshActive(true);
        }
    } else if (parent) {
        // Not activated by the clone, but under a parent its effective flag follows that parent.
        root->parent_ = parent;
        parent->children_.push_back(root);
        parent->subtreeChanged();
        ++hierarchyVersion_;
        if (!asTemplate) root->refreshActive(parent->activeInHierarchy_);
    }
    return root;
}

SceneObject* Runtime::instantiate(const Template& t, SceneObject* parent) {
    if (!t.root()) return nullptr;
    return cloneTree(*t.root(), parent, true);
}

SceneObject* Runtime::instantiate(const Template& t, Vec3 position, Quat rotation, SceneObject* parent) {
    if (!t.root()) return nullptr;
    // Place before activation so onCreated sees the final pose.
    SceneObject* o = cloneTree(*t.root(), nullptr, false);
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(o);
        parent->subtreeChanged();
        ++hierarchyVersion_;
    }
    o->setPosition(position);
    o->setRotation(rotation);
    if (!parent) attachRoot(o);
    o->refreshActive(parent ? parent->activeInHierarchy_ : true);
    if (trace_.enabled())
        trace_.record("spawn", {{"template", t.path()}, {"object", o->path()}, {"position", o->position()}});
    return o;
}

}  // namespace sf
