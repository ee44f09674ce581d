#pragma once
// Counted references: the IUnknown contract, a reference-counted object base and a smart pointer.
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "com/core/guid.h"
#include "com/core/hresult.h"
#include "com/export.h"

namespace com {

// Every interface derives virtually from IUnknown, so an object implementing several
// interfaces has one reference count and one identity.
struct ORVO_COM_API IUnknown {
    static constexpr IID iid{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;
    virtual ~IUnknown() = default;
};

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    explicit ComPtr(T* p, bool addRef = true) : p_(p) {
        if (p_ && addRef) p_->AddRef();
    }
    ComPtr(const ComPtr& o) : p_(o.p_) {
        if (p_) p_->AddRef();
    }
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    ComPtr(const ComPtr<U>& o) : p_(o.get()) {
        if (p_) p_->AddRef();
    }
    ~ComPtr() { reset(); }

    ComPtr& operator=(const ComPtr& o) {
        ComPtr(o).swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& o) noexcept {
        ComPtr(std::move(o)).swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    // Drops the reference. The pointer is cleared before Release runs, so code that the
    // release triggers never sees a dangling member.
    void reset() {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }
    void swap(ComPtr& o) noexcept { std::swap(p_, o.p_); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const ComPtr& o) const { return p_ == o.p_; }

    // Takes over a pointer that already carries a reference.
    static ComPtr Attach(T* p) { return ComPtr(p, false); }
    T* Detach() { return std::exchange(p_, nullptr); }

    // QueryInterface for another interface; empty when the object lacks it.
    template <class I>
    ComPtr<I> As() const {
        if (!p_) return {};
        void* out = nullptr;
        if (Failed(p_->QueryInterface(I::iid, &out)) || !out) return {};
        return ComPtr<I>::Attach(static_cast<I*>(out));
    }

private:
    T* p_ = nullptr;
};

// Base of the project's own objects: one reference count, QueryInterface over the listed
// interfaces (list every interface that callers may ask for, bases included).
template <class... Interfaces>
class Object : public Interfaces... {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    HRESULT QueryInterface(const IID& id, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (id == IUnknown::iid) {
            *out = static_cast<IUnknown*>(static_cast<FirstInterface*>(this));
        } else {
            (void)((id == Interfaces::iid ? (*out = static_cast<Interfaces*>(this), true) : false) ||
                   ...);
            if (!*out) *out = QueryExtra(id);
        }
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++refs_; }
    std::uint32_t Release() override {
        const std::uint32_t left = --refs_;
        if (left == 0) {
            refs_ = 1;  // keeps the object alive through its final-release work
            OnFinalRelease();
            delete this;
        }
        return left;
    }
    std::uint32_t RefCount() const { return refs_; }

protected:
    using FirstInterface = std::tuple_element_t<0, std::tuple<Interfaces...>>;
    // Called once when the last reference goes, before the object is destroyed.
    virtual void OnFinalRelease() {}
    // Interfaces answered beyond the listed ones (for instance by a derived class).
    virtual void* QueryExtra(const IID&) { return nullptr; }

private:
    std::uint32_t refs_ = 0;
};

// Creates a project object and hands out the first counted reference.
template <class T, class... Args>
ComPtr<T> Make(Args&&... args) {
    return ComPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace com
