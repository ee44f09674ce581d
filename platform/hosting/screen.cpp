#include "hosting/screen.h"

#include "backend/backend.h"
#include "hosting/cursor.h"
#include "hosting/dispatch_object.h"

namespace hosting {

namespace {

std::int32_t Ratio(std::int32_t dpi) { return dpi > 0 && dpi <= 1440 ? 1440 / dpi : 15; }

std::int16_t& Pointer() {
    static std::int16_t pointer = 0;
    return pointer;
}

}  // namespace

std::int32_t Screen::TwipsPerPixelX() { return Ratio(backend::Current().DotsPerInchX()); }
std::int32_t Screen::TwipsPerPixelY() { return Ratio(backend::Current().DotsPerInchY()); }
std::int16_t Screen::MousePointer() { return Pointer(); }

void Screen::SetMousePointer(std::int16_t pointer) {
    Pointer() = CheckedMousePointer(pointer);
    UpdateCursor();
}

double Screen::Width() { return double(backend::Current().Screen().width) * TwipsPerPixelX(); }
double Screen::Height() { return double(backend::Current().Screen().height) * TwipsPerPixelY(); }

namespace {

class ScreenDispatch final : public DispatchObject<ScreenDispatch> {
public:
    static constexpr com::IID iid{0x6B1D3C20, 0x52E1, 0x4F0B, {0x9A, 0x31, 0x0C, 0x5E, 0x11, 0x70, 0x20, 0x01}};
    static const com::DispatchTable<ScreenDispatch>& Table();
};

enum : com::DISPID { kTwipsX = 1, kTwipsY, kWidth, kHeight, kMousePointer };

const com::DispatchTable<ScreenDispatch>& ScreenDispatch::Table() {
    using namespace members;
    using com::MemberKind;
    using com::Variant;
    using S = ScreenDispatch;
    static const com::InterfaceInfo info = [] {
        com::InterfaceInfo i{"Screen", iid, com::TYPEFLAG_FDISPATCHABLE, {}};
        i.members.push_back(Get("TwipsPerPixelX", kTwipsX, com::VT_R4));
        i.members.push_back(Get("TwipsPerPixelY", kTwipsY, com::VT_R4));
        i.members.push_back(Get("Width", kWidth, com::VT_R4));
        i.members.push_back(Get("Height", kHeight, com::VT_R4));
        Property(i.members, "MousePointer", kMousePointer, com::VT_I2);
        return i;
    }();
    static const com::DispatchTable<S> table(
        info,
        {
            {kTwipsX, MemberKind::PropertyGet,
             [](S&, com::DispArgs&, Variant* r) {
                 *r = Variant(float(Screen::TwipsPerPixelX()));
                 return com::S_OK;
             }},
            {kTwipsY, MemberKind::PropertyGet,
             [](S&, com::DispArgs&, Variant* r) {
                 *r = Variant(float(Screen::TwipsPerPixelY()));
                 return com::S_OK;
             }},
            {kWidth, MemberKind::PropertyGet,
             [](S&, com::DispArgs&, Variant* r) {
                 *r = Variant(float(Screen::Width()));
                 return com::S_OK;
             }},
            {kHeight, MemberKind::PropertyGet,
             [](S&, com::DispArgs&, Variant* r) {
                 *r = Variant(float(Screen::Height()));
                 return com::S_OK;
             }},
            {kMousePointer, MemberKind::PropertyGet,
             [](S&, com::DispArgs&, Variant* r) {
                 *r = Variant(Screen::MousePointer());
                 return com::S_OK;
             }},
            {kMousePointer, MemberKind::PropertyPut,
             [](S&, com::DispArgs& a, Variant*) {
                 Screen::SetMousePointer(a.I2(0));
                 return com::S_OK;
             }},
        });
    return table;
}

}  // namespace

com::ComPtr<com::IDispatch> ScreenObject() {
    static com::ComPtr<ScreenDispatch> object = com::Make<ScreenDispatch>();
    return com::ComPtr<com::IDispatch>(object);
}

}  // namespace hosting
