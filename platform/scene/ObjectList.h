#pragma once
// An ordered list of scene objects (the scene's roots, an object's children) with removal in
// constant time: a removed object leaves a hole that iteration and indexing skip, and the holes
// are squeezed out once they are half the list, so a frame that destroys n objects costs O(n)
// however long their list is (an ordered vector erase moved the whole tail for each one). An
// object is in one list at a time and keeps its place in it, so removal needs no search.
// Storage comes from the kept buffers of `detail::SpareVectors`.
//
// Iterating while objects are removed is safe until a squeeze (indexing squeezes first);
// adding one may move the storage, as with a vector.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace sf {

class SceneObject;

class ObjectList {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = SceneObject*;
        using difference_type = std::ptrdiff_t;
        using pointer = SceneObject* const*;
        using reference = SceneObject* const&;

        iterator() = default;
        iterator(SceneObject* const* at, SceneObject* const* end) : at_(at), end_(end) { skip(); }
        reference operator*() const { return *at_; }
        iterator& operator++() {
            ++at_;
            skip();
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator& o) const { return at_ == o.at_; }
        bool operator!=(const iterator& o) const { return at_ != o.at_; }

    private:
        void skip() {
            while (at_ != end_ && !*at_) ++at_;
        }
        SceneObject* const* at_ = nullptr;
        SceneObject* const* end_ = nullptr;
    };

    iterator begin() const { return {items_.data(), items_.data() + items_.size()}; }
    iterator end() const { return {items_.data() + items_.size(), items_.data() + items_.size()}; }
    size_t size() const { return items_.size() - holes_; }
    bool empty() const { return size() == 0; }
    SceneObject* front() const { return empty() ? nullptr : *begin(); }
    SceneObject* back() const;
    // The i-th object (holes skipped), or nullptr past the end.
    SceneObject* at(size_t i) const;
    SceneObject* operator[](size_t i) const { return at(i); }
    // Place of `o` in the list (holes skipped), or -1.
    int indexOf(const SceneObject* o) const;
    std::vector<SceneObject*> toVector() const { return {begin(), end()}; }

    void push_back(SceneObject* o);
    // Puts `o` at place `index` (clamped to the end).
    void insert(size_t index, SceneObject* o);
    void erase(SceneObject* o);
    void clear();
    // Room for n objects without meeting the heap when a kept buffer fits.
    void reserve(size_t n);
    // Hands the storage back to the kept buffers (the list is left empty).
    void release();

private:
    void squeeze() const;
    mutable std::vector<SceneObject*> items_;
    mutable size_t holes_ = 0;
};

}  // namespace sf
