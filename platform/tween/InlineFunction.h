#pragma once
// A move-only callable with its captures stored inside the object, so that keeping a callback
// costs no heap allocation. Captures up to `Capacity` bytes (48: a `this`, a Ref and a few
// floats, or a whole std::function) live inline; a larger or over-aligned callable still
// works but is moved to the heap, which isInline() reports.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace sf {

template <class Signature, size_t Capacity = 48>
class InlineFunction;

template <class R, class... Args, size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
public:
    InlineFunction() = default;
    InlineFunction(std::nullptr_t) {}
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, InlineFunction> && !std::is_same_v<D, std::nullptr_t> &&
                                       std::is_invocable_r_v<R, D&, Args...>>>
    InlineFunction(F&& f) {
        if constexpr (kFits<D>) {
            ::new (static_cast<void*>(buffer_)) D(std::forward<F>(f));
            ops_ = &kInlineOps<D>;
        } else {
            *reinterpret_cast<D**>(buffer_) = new D(std::forward<F>(f));
            ops_ = &kHeapOps<D>;
        }
    }
    InlineFunction(InlineFunction&& other) noexcept { takeFrom(other); }
    InlineFunction& operator=(InlineFunction&& other) noexcept {
        if (this != &other) {
            reset();
            takeFrom(other);
        }
        return *this;
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { reset(); }

    explicit operator bool() const { return ops_ != nullptr; }
    bool isInline() const { return ops_ && ops_->inlined; }
    // Calling an empty function is a programming error (it dereferences null).
    R operator()(Args... args) { return ops_->invoke(buffer_, std::forward<Args>(args)...); }
    void reset() {
        if (ops_) {
            const Ops* ops = ops_;
            ops_ = nullptr;
            ops->destroy(buffer_);
        }
    }

private:
    struct Ops {
        R (*invoke)(void*, Args&&...);
        void (*move)(void* dst, void* src) noexcept;  // leaves src destroyed
        void (*destroy)(void*) noexcept;
        bool inlined;
    };
    template <class D>
    static constexpr bool kFits = sizeof(D) <= Capacity && alignof(D) <= alignof(std::max_align_t) &&
                                  std::is_nothrow_move_constructible_v<D>;
    template <class D>
    static D* as(void* p) { return std::launder(static_cast<D*>(p)); }

    template <class D>
    static constexpr Ops kInlineOps = {
        [](void* p, Args&&... a) -> R { return (*as<D>(p))(std::forward<Args>(a)...); },
        [](void* dst, void* src) noexcept {
            ::new (dst) D(std::move(*as<D>(src)));
            as<D>(src)->~D();
        },
        [](void* p) noexcept { as<D>(p)->~D(); },
        true,
    };
    template <class D>
    static constexpr Ops kHeapOps = {
        [](void* p, Args&&... a) -> R { return (**as<D*>(p))(std::forward<Args>(a)...); },
        [](void* dst, void* src) noexcept { ::new (dst) D*(*as<D*>(src)); },
        [](void* p) noexcept { delete *as<D*>(p); },
        false,
    };

    void takeFrom(InlineFunction& other) noexcept {
        if (other.ops_) {
            other.ops_->move(buffer_, other.buffer_);
            ops_ = other.ops_;
            other.ops_ = nullptr;
        }
    }

    alignas(std::max_align_t) unsigned char buffer_[Capacity];
    const Ops* ops_ = nullptr;
};

}  // namespace sf
