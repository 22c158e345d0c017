#pragma once
// The scene's roots in order, with removal in constant time: a removed root leaves a hole that
// iteration and indexing skip, and the holes are squeezed out once they are half the list, so a
// frame that destroys n roots costs O(n) however long the list is (an ordered vector erase
// moved the whole tail for each one). Each root keeps its place in the list, so removal needs
// no search.
//
// Iterating while roots are removed is safe until a squeeze; adding a root may move the
// storage, as with a vector.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace sf {

class SceneObject;

class RootList {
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
    // The i-th root (holes skipped), or nullptr past the end.
    SceneObject* at(size_t i) const;
    // Place of `o` among the roots (holes skipped), or -1.
    int indexOf(const SceneObject* o) const;

    void push_back(SceneObject* o);
    // Puts `o` at place `index` among the roots (clamped to the end).
    void insert(size_t index, SceneObject* o);
    void erase(SceneObject* o);
    void clear();

private:
    void squeeze();
    std::vector<SceneObject*> items_;
    size_t holes_ = 0;
};

}  // namespace sf
