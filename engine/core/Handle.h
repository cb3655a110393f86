#pragma once
// Weak handles. Every scene object and component carries a life token; a handle keeps the
// token, not the object, so it reads as absent once the target has been destroyed (at the end
// of the frame of its destruction) or its scene unloaded.
#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/core/Pool.h"

namespace engine {

struct LifeToken {
    bool alive = true;
};

// Base of everything a handle can point at.
class Object {
public:
    Object() : token_(std::allocate_shared<LifeToken>(detail::PoolAllocator<LifeToken>())) {}
    virtual ~Object() { token_->alive = false; }
    // Scene objects and components come from the engine's pools (see Pool.h).
    static void* operator new(std::size_t bytes) { return detail::PoolAllocate(bytes); }
    static void operator delete(void* p, std::size_t bytes) noexcept { detail::PoolFree(p, bytes); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<LifeToken>& Token() const { return token_; }
    bool IsAlive() const { return token_->alive; }

protected:
    void MarkDead() { token_->alive = false; }

private:
    std::shared_ptr<LifeToken> token_;
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* p) : ptr_(p) {
        if (p) token_ = static_cast<const Object*>(p)->Token();
    }
    Handle(T& p) : Handle(&p) {}
    template <class U>
        requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
    Handle(const Handle<U>& o) : ptr_(o.RawPointer()), token_(o.RawToken()) {}

    T* Get() const { return token_ && token_->alive ? ptr_ : nullptr; }
    T* operator->() const {
        T* p = Get();
        assert(p && "handle to a destroyed object");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() {
        ptr_ = nullptr;
        token_.reset();
    }

    // For conversions between handle types only.
    T* RawPointer() const { return ptr_; }
    const std::shared_ptr<LifeToken>& RawToken() const { return token_; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> token_;
};

// Reads as true only for a live object, like a handle would.
template <class T>
bool IsLive(const T* p) {
    return p && static_cast<const Object*>(p)->IsAlive();
}

}  // namespace engine
