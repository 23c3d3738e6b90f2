// Reference-counted engine objects.
//
// A new object starts with one reference owned by its creator. `autorelease()`
// hands that reference to the autorelease pool, which gives it back at the end
// of the frame (Director drains the pool as the last phase of every frame).
// Factories named `create` return autoreleased objects: keep them by adding
// them to a parent (a parent retains its children) or by `retain()`.
#pragma once

#include <cstddef>
#include <utility>

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    // Drops one reference; deletes the object when none is left.
    void release();
    // Queues one release for the end of the frame. Returns this.
    Ref* autorelease();
    int referenceCount() const { return refs_; }

    // Number of engine objects alive right now (leak checks in tests).
    static long liveObjects();

protected:
    Ref();
    virtual ~Ref();

private:
    int refs_ = 1;
};

// Releases every queued object, repeatedly until the queue stays empty
// (destructors may autorelease more).
class AutoreleasePool {
public:
    static void add(Ref* object);
    static void drain();
    static std::size_t pending();
};

// Owning smart pointer: retains on copy, releases on destruction.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }  // NOLINT: implicit by design
    RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~RefPtr() { if (p_) p_->release(); }
    RefPtr& operator=(RefPtr o) noexcept { std::swap(p_, o.p_); return *this; }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

}  // namespace eng
