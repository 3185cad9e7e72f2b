#pragma once

#include <memory>
#include <utility>

/// Releases an object on behalf of a holder that knows neither its type nor the module that allocated it.
struct Quorvel_OwnerContainer {
    void (*Delete)(void* object, Quorvel_OwnerContainer* container);
};

namespace Quorvel {

/// Owns an object through an interface that has no virtual destructor, also across modules.
template <class T>
class OwnerPtr {
public:
    OwnerPtr() = default;
    OwnerPtr(std::nullptr_t) {}

    /// With a null owner the object is only borrowed.
    OwnerPtr(T* object, Quorvel_OwnerContainer* owner) : object_(object), owner_(owner) {}

    OwnerPtr(OwnerPtr&& other) noexcept
        : object_(std::exchange(other.object_, nullptr)), owner_(std::exchange(other.owner_, nullptr)) {}

    OwnerPtr& operator=(OwnerPtr other) noexcept {
        std::swap(object_, other.object_);
        std::swap(owner_, other.owner_);
        return *this;
    }

    ~OwnerPtr() { Release(object_, owner_); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    std::add_lvalue_reference_t<T> operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    bool operator==(std::nullptr_t) const { return object_ == nullptr; }

    Quorvel_OwnerContainer* GetOwner() const { return owner_; }

    /// Hands the ownership to a shared pointer; this pointer then only borrows the object.
    std::shared_ptr<T> ToShared() {
        if (object_ == nullptr) return nullptr;
        return std::shared_ptr<T>(object_,
                                  [owner = std::exchange(owner_, nullptr)](T* object) { Release(object, owner); });
    }

private:
    static void Release(T* object, Quorvel_OwnerContainer* owner) {
        if (object != nullptr && owner != nullptr) owner->Delete(const_cast<std::remove_cv_t<T>*>(object), owner);
    }

    T* object_ = nullptr;
    Quorvel_OwnerContainer* owner_ = nullptr;
};

static_assert(sizeof(OwnerPtr<void>) == 2 * sizeof(void*));

/// The name under which other plug-ins know `OwnerPtr`.
template <class T>
using OwnedPointer = OwnerPtr<T>;

/// The owner of all objects of the concrete type `T` that are held through `Interface`.
template <class T, class Interface = T>
struct DeleteOwner {
    static void Delete(void* object, Quorvel_OwnerContainer*) {
// `T` is the concrete type, so its destructor need not be virtual.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
        delete static_cast<T*>(static_cast<Interface*>(object));
#pragma GCC diagnostic pop
    }

    static Quorvel_OwnerContainer* Container() {
        static Quorvel_OwnerContainer container{&Delete};
        return &container;
    }
};

/// The owner of one reference to a shared object.
template <class T>
struct SharedOwner : Quorvel_OwnerContainer {
    explicit SharedOwner(std::shared_ptr<T> shared) : Quorvel_OwnerContainer{&Delete}, reference(std::move(shared)) {}

    static void Delete(void*, Quorvel_OwnerContainer* container) { delete static_cast<SharedOwner*>(container); }

    std::shared_ptr<T> reference;
};

/// Makes a `T` and hands it out as an `Interface`: `MakeOwnerPtr<IGeometry, PolygonMesh>(*this)`.
template <class Interface, class T = Interface, class... Args>
OwnerPtr<Interface> MakeOwnerPtr(Args&&... args) {
    return {new T(std::forward<Args>(args)...), DeleteOwner<T, Interface>::Container()};
}

/// Hands out one more reference to a shared object.
template <class T>
OwnerPtr<T> ToOwnerPtr(std::shared_ptr<T> shared) {
    T* object = shared.get();
    if (object == nullptr) return nullptr;
    return {object, new SharedOwner<T>(std::move(shared))};
}

}  // namespace Quorvel
