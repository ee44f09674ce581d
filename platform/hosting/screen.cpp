/*
 * Reports the display size and twips per pixel from the current backend, and holds one shared
 * mouse pointer. The dispatch object has no state of its own: its table calls the same static
 * functions as C++ callers, so both see the same pointer. Setting the pointer stores it, updates
 * the cursor and then tells the observer.
 */
#include "hosting/screen.h"

#include "backend/backend.h"
#include "hosting/cursor.h"
#include "hosting/dispatch_object.h"

namespace hosting {

namespace {

// Whole twips per pixel, 1440 to the inch: 96 dots per inch give 15. Above 1440 the division would
// yield 0, so such values, like zero and negative ones, take 15.
std::int32_t Ratio(std::int32_t dpi) { return dpi > 0 && dpi <= 1440 ? 1440 / dpi : 15; }

std::int16_t& Pointer() {
    static std::int16_t pointer = 0;
    return pointer;
}

std::function<void(std::int16_t)>& PointerObserver() {
    static std::function<void(std::int16_t)> observer;
    return observer;
}

}  // namespace

std::int32_t Screen::TwipsPerPixelX() { return Ratio(backend::Current().DotsPerInchX()); }
std::int32_t Screen::TwipsPerPixelY() { return Ratio(backend::Current().DotsPerInchY()); }
std::int16_t Screen::MousePointer() { return Pointer(); }

void Screen::SetMousePointer(std::int16_t pointer) {
    Pointer() = CheckedMousePointer(pointer);
    UpdateCursor();
    // Runs even when the value is unchanged. The copy lets the observer replace itself while it
    // runs.
    if (auto observer = PointerObserver()) observer(Pointer());
}

void Screen::SetMousePointerObserver(std::function<void(std::int16_t)> observer) {
    PointerObserver() = std::move(observer);
}

double Screen::Width() { return double(backend::Current().Screen().width) * TwipsPerPixelX(); }
double Screen::Height() { return double(backend::Current().Screen().height) * TwipsPerPixelY(); }

namespace {

class ScreenDispatch final : public DispatchObject<ScreenDispatch> {
public:
    static constexpr com::IID iid{0x6B1D3C20, 0x52E1, 0x4F0B, {0x9A, 0x31, 0x0C, 0x5E, 0x11, 0x70, 0x20, 0x01}};
    static const com::DispatchTable<ScreenDispatch>& Table();
};

const com::DispatchTable<ScreenDispatch>& ScreenDispatch::Table() {
    using S = ScreenDispatch;
    static const com::DispatchTable<S> table(
        "Screen", iid, com::TYPEFLAG_FDISPATCHABLE,
        {
            com::Get<[](S&) { return float(Screen::TwipsPerPixelX()); }>("TwipsPerPixelX", 1),
            com::Get<[](S&) { return float(Screen::TwipsPerPixelY()); }>("TwipsPerPixelY", 2),
            com::Get<[](S&) { return float(Screen::Width()); }>("Width", 3),
            com::Get<[](S&) { return float(Screen::Height()); }>("Height", 4),
            com::Property<[](S&) { return Screen::MousePointer(); },
                          [](S&, std::int16_t pointer) { Screen::SetMousePointer(pointer); }>(
                "MousePointer", 5),
        });
    return table;
}

}  // namespace

com::ComPtr<com::IDispatch> ScreenObject() {
    // The static keeps a reference, so callers releasing theirs do not destroy the object and
    // later calls return the same one.
    static com::ComPtr<ScreenDispatch> object = com::Make<ScreenDispatch>();
    return com::ComPtr<com::IDispatch>(object);
}

}  // namespace hosting
