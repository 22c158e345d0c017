#include "platform/scene/ObjectList.h"

#include <algorithm>

#include "platform/scene/SceneObject.h"
#include "platform/scene/StoragePool.h"

namespace sf {

SceneObject* ObjectList::back() const {
    for (size_t i = items_.size(); i-- > 0;)
        if (items_[i]) return items_[i];
    return nullptr;
}

SceneObject* ObjectList::at(size_t i) const {
    squeeze();  // so that a walk by index stays O(n)
    return i < items_.size() ? items_[i] : nullptr;
}

int ObjectList::indexOf(const SceneObject* o) const {
    int index = 0;
    for (const SceneObject* r : *this) {
        if (r == o) return index;
        ++index;
    }
    return -1;
}

void ObjectList::push_back(SceneObject* o) {
    // A full list with holes squeezes them out rather than growing, so it never needs more
    // room than objects it holds.
    if (holes_ && items_.size() == items_.capacity()) squeeze();
    reserve(items_.size() + 1);
    o->listSlot_ = uint32_t(items_.size());
    items_.push_back(o);
}

void ObjectList::insert(size_t index, SceneObject* o) {
    squeeze();
    reserve(items_.size() + 1);
    index = std::min(index, items_.size());
    items_.insert(items_.begin() + std::ptrdiff_t(index), o);
    for (size_t i = index; i < items_.size(); ++i) items_[i]->listSlot_ = uint32_t(i);
}

void ObjectList::erase(SceneObject* o) {
    const size_t slot = o->listSlot_;
    if (slot >= items_.size() || items_[slot] != o) return;  // not in this list
    items_[slot] = nullptr;
    ++holes_;
    // Holes at the end are dropped at once, so a list used as a stack keeps no holes.
    while (!items_.empty() && !items_.back()) {
        items_.pop_back();
        --holes_;
    }
    if (holes_ > 16 && holes_ * 2 > items_.size()) squeeze();
}

void ObjectList::clear() {
    items_.clear();
    holes_ = 0;
}

void ObjectList::reserve(size_t n) { detail::SpareVectors<SceneObject*>::reserve(items_, n); }

void ObjectList::release() {
    detail::SpareVectors<SceneObject*>::give(items_);
    holes_ = 0;
}

void ObjectList::squeeze() const {
    if (!holes_) return;
    size_t kept = 0;
    for (SceneObject* o : items_)
        if (o) {
            o->listSlot_ = uint32_t(kept);
            items_[kept++] = o;
        }
    items_.resize(kept);
    holes_ = 0;
}

}  // namespace sf
