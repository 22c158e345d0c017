/*
 * Keeps the roots in an ordered array where erasing writes a null and counts it as a hole. Each
 * object's rootSlot_ holds its raw array position, which push_back, insert and squeeze keep
 * current because erase relies on it instead of searching. Places passed in or returned skip
 * holes, so they can differ from slots.
 */
#include "platform/scene/RootList.h"

#include <algorithm>

#include "platform/scene/SceneObject.h"
#include "platform/scene/StoragePool.h"

namespace sf {

SceneObject* RootList::back() const {
    for (size_t i = items_.size(); i-- > 0;)
        if (items_[i]) return items_[i];
    return nullptr;
}

SceneObject* RootList::at(size_t i) const {
    // Without holes, place and slot agree; otherwise each call walks from the front.
    if (!holes_) return i < items_.size() ? items_[i] : nullptr;
    for (SceneObject* o : *this)
        if (i-- == 0) return o;
    return nullptr;
}

int RootList::indexOf(const SceneObject* o) const {
    int index = 0;
    for (const SceneObject* r : *this) {
        if (r == o) return index;
        ++index;
    }
    return -1;
}

void RootList::push_back(SceneObject* o) {
    o->rootSlot_ = uint32_t(items_.size());
    detail::roomForOneMore(items_, 1024);
    items_.push_back(o);
}

void RootList::insert(size_t index, SceneObject* o) {
    // Makes `index`, which counts no holes, a valid array position.
    squeeze();
    index = std::min(index, items_.size());
    items_.insert(items_.begin() + std::ptrdiff_t(index), o);
    for (size_t i = index; i < items_.size(); ++i) items_[i]->rootSlot_ = uint32_t(i);
}

void RootList::erase(SceneObject* o) {
    const size_t slot = o->rootSlot_;
    // Also catches a slot left stale by an earlier erase or clear.
    if (slot >= items_.size() || items_[slot] != o) return;  // not a root of this list
    items_[slot] = nullptr;
    ++holes_;
    // Holes at the end are dropped at once, so a list used as a stack keeps no holes.
    while (!items_.empty() && !items_.back()) {
        items_.pop_back();
        --holes_;
    }
    // With 40 slots left, 20 holes stay and the 21st triggers a squeeze.
    if (holes_ > 16 && holes_ * 2 > items_.size()) squeeze();
}

void RootList::clear() {
    items_.clear();
    holes_ = 0;
}

void RootList::squeeze() {
    if (!holes_) return;
    size_t kept = 0;
    for (SceneObject* o : items_)
        if (o) {
            o->rootSlot_ = uint32_t(kept);
            items_[kept++] = o;
        }
    items_.resize(kept);
    holes_ = 0;
}

}  // namespace sf
