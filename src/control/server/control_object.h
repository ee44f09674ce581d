#pragma once
// The automation object around one of the library's controls: counted references, the
// siting interface a host uses, the lifecycle (Initialize once built, Terminate at the final
// release), and member calls that keep the object alive and turn raised errors into statuses.
#include <exception>
#include <new>
#include <utility>

#include "com/core/dispatch.h"
#include "com/core/error.h"
#include "control/server/object_count.h"
#include "hosting/user_control.h"

namespace orvo {

template <class Interface, class Control>
class ControlObject : public com::Object<Interface, hosting::IHostedControl> {
public:
    Control& control() { return control_; }

    com::HRESULT SetSite(HWND parent, const RECT& pixelsInParent) override {
        return Call([&] { control_.Site(parent, pixelsInParent); });
    }
    com::HRESULT MoveSite(const RECT& pixelsInParent) override {
        return Call([&] { control_.MoveSite(pixelsInParent); });
    }
    com::HRESULT ShowSite() override {
        return Call([&] { control_.ShowSite(); });
    }
    com::HRESULT CloseSite() override {
        return Call([&] { control_.FireTerminate(); });
    }

protected:
    template <class... Args>
    explicit ControlObject(Args&&... args) : control_(std::forward<Args>(args)...) {
        ObjectCreated();
        control_.SetComOwner(Self());
        control_.FireInitialize();
    }
    ~ControlObject() override {
        control_.SetComOwner(nullptr);
        ObjectDestroyed();
    }

    com::IUnknown* Self() { return static_cast<com::IUnknown*>(static_cast<Interface*>(this)); }

    // Runs one member: the object stays alive while it runs (the host may drop its last
    // reference from inside the frame loop's yield), and a raised error becomes the status,
    // its description kept for the caller.
    template <class F>
    com::HRESULT Call(F&& body) {
        com::ComPtr<com::IUnknown> keep(Self());
        try {
            body();
            return com::S_OK;
        } catch (const com::Error& e) {
            com::SetErrorInfo(e.hr(), e.description());
            return e.hr();
        } catch (const std::bad_alloc&) {
            return com::E_OUTOFMEMORY;
        } catch (const std::exception& e) {
            com::SetErrorInfo(com::E_UNEXPECTED, e.what());
            return com::E_UNEXPECTED;
        }
    }

    void* QueryExtra(const com::IID& iid) override {
        if (iid == com::IDispatch::iid) return static_cast<com::IDispatch*>(this);
        return nullptr;
    }
    void OnFinalRelease() override { control_.FireTerminate(); }

    Control control_;
};

}  // namespace orvo
