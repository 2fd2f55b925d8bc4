// Reference counting with automatic release at the end of the frame.
#pragma once

#include <utility>

namespace engine {

// Base of every engine object with shared ownership. A new object starts with one reference,
// owned by whoever created it; `autorelease()` hands that reference to the pool, which drops it
// when the frame ends (or when a test drains it).
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    // Adds one reference (asserts the object is still alive).
    void retain();
    // Drops one reference; the object is destroyed when none are left.
    void release();
    // Hands the creator's reference to the autorelease pool; returns this.
    Ref* autorelease();
    int getReferenceCount() const { return referenceCount_; }

protected:
    Ref() = default;

private:
    int referenceCount_ = 1;
};

// Objects waiting for their automatic release. The director drains it after every frame.
class AutoreleasePool {
public:
    // Queues one release of `object` for the next drain (once per call).
    static void add(Ref* object);
    // Releases every object added since the last drain (objects added while draining wait for the next).
    static void drain();
    // True while `object` waits in the pool.
    static bool contains(const Ref* object);
};

// An owning holder that retains what it holds (for members that keep a node alive).
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : ptr_(p) {
        if (ptr_) ptr_->retain();
    }  // NOLINT: implicit by design
    RefPtr(const RefPtr& o) : RefPtr(o.ptr_) {}
    RefPtr(RefPtr&& o) noexcept : ptr_(std::exchange(o.ptr_, nullptr)) {}
    ~RefPtr() {
        if (ptr_) ptr_->release();
    }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(ptr_, o.ptr_);
        return *this;
    }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    void reset(T* p = nullptr) { RefPtr(p).swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(ptr_, o.ptr_); }

private:
    T* ptr_ = nullptr;
};

// Two-phase creation used across the engine and game: allocate, init, autorelease; null on failure.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* object = new T();
    if (object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

}  // namespace engine
