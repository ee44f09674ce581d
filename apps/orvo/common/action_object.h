#pragma once
// The host's action object: the control calls ShowMenu when the user leaves the panorama and
// HideMenu when the user comes back into it. This host has no menu; it prints the calls.
#include <functional>
#include <string>

#include "com/core/dispatch_server.h"

namespace orvo {

class ActionObject final : public com::Object<com::IDispatch> {
public:
    // `report` receives "NAME.ShowMenu" or "NAME.HideMenu" for each call.
    ActionObject(std::string name, std::function<void(const std::string&)> report);

    com::HRESULT GetIDsOfNames(std::string_view name, com::DISPID* id) override;
    com::HRESULT Invoke(com::DISPID id, std::uint16_t flags, std::span<com::Variant> args,
                        com::Variant* result, com::ExcepInfo* excep) override;
    const com::InterfaceInfo* GetTypeInfo() override;

    static const com::InterfaceInfo& Interface();

    void ShowMenu() const { Report("ShowMenu"); }
    void HideMenu() const { Report("HideMenu"); }

private:
    void Report(const char* member) const;

    std::string name_;
    std::function<void(const std::string&)> report_;
};

}  // namespace orvo
