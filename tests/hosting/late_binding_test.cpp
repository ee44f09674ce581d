// Timers, labels, the Screen object and the message box, reached the way a host script
// reaches them: by name and by dispatch id, with wrong types and missing arguments.
#include <string>
#include <vector>

#include "com/core/dispatch.h"
#include "hosting/errors.h"
#include "hosting/label.h"
#include "hosting/msgbox.h"
#include "hosting/screen.h"
#include "hosting/timer.h"
#include "hosting_fixture.h"

namespace hosting::testing {
namespace {

using LateBindingTest = HostingTest;

// Turns a raised com::Error into its status, and a call that returns normally into S_OK, so that
// failures can be compared in a table. Other exceptions pass through.
com::HRESULT Status(const std::function<void()>& call) {
    try {
        call();
    } catch (const com::Error& e) {
        return e.hr();
    }
    return com::S_OK;
}

TEST_F(LateBindingTest, TimerIntervalAndEnabled) {
    auto timer = CreateTimer(100, false);
    std::vector<std::int32_t> written;
    // Records each write the timer reports, which lets the test tell an accepted write from a
    // refused one even when the value stays the same.
    timer->onIntervalWritten = [&](std::int32_t ms) { written.push_back(ms); };
    const com::Variant v = AsVariant(timer);

    com::late::Put(v, "Interval", com::Variant(std::int16_t{1}));  // as the control writes it
    EXPECT_EQ(timer->Interval(), 1);
    com::late::Put(v, "interval", com::Variant(1));  // the same value is still a write
    EXPECT_EQ(written, (std::vector<std::int32_t>{1, 1}));
    // The value went in as a 16-bit integer but is read back as a 32-bit one: the property's own
    // type decides.
    EXPECT_EQ(com::late::Get(v, "Interval").vt(), com::VT_I4);

    const struct {
        const char* what;
        std::function<void()> call;
        com::HRESULT expected;
    } cases[] = {
        {"above 65535", [&] { com::late::Put(v, "Interval", com::Variant(65536)); },
         CTL_E_INVALIDPROPERTYVALUE},
        {"negative", [&] { com::late::Put(v, "Interval", com::Variant(-1)); },
         CTL_E_INVALIDPROPERTYVALUE},
        {"a word", [&] { com::late::Put(v, "Interval", com::Variant("soon")); },
         com::CTL_E_TYPEMISMATCH},
        {"no such member", [&] { com::late::Call(v, "Start"); }, com::CTL_E_MEMBERNOTSUPPORTED},
    };
    // The calls stored in the table run only here, one after another on the same timer.
    for (const auto& c : cases) EXPECT_EQ(Status(c.call), c.expected) << c.what;
    // Refused writes neither change the interval nor reach the callback, so the two earlier writes
    // are still the only ones.
    EXPECT_EQ(timer->Interval(), 1);
    EXPECT_EQ(written.size(), 2u);

    // Enabled is the default member (DISPID 0).
    com::late::Put(v, "Enabled", com::Variant::Bool(true));
    EXPECT_EQ(com::late::GetById(v, com::DISPID_VALUE).AsBool(), com::VARIANT_TRUE);
    com::Variant result;
    // A put without a value, made through Invoke directly: the failure comes back as a status
    // instead of an exception, and Enabled stays true.
    EXPECT_EQ(timer->Invoke(com::DISPID_VALUE, com::DISPATCH_PROPERTYPUT, {}, &result, nullptr),
              com::DISP_E_BADPARAMCOUNT);
    EXPECT_TRUE(timer->Enabled());
    timer->SetEnabled(false);
}

TEST_F(LateBindingTest, LabelCaptionIsTheDefaultMember) {
    HWND form = user32::CreateWindow(0, 0, 0, 100, 100);
    // Position and size are in twips, 15 to a pixel at the fixture's 96 dpi.
    auto label = CreateLabel(form, 0, 480, 480, 195, "Label2");
    const com::Variant v = AsVariant(label);
    EXPECT_EQ(com::late::GetById(v, com::DISPID_VALUE).AsString(), "Label2");
    com::late::Put(v, "Caption", com::Variant(12));
    EXPECT_EQ(label->Caption(), "12");
    EXPECT_FLOAT_EQ(com::late::Get(v, "Top").AsR4(), 480);
    EXPECT_FLOAT_EQ(com::late::Get(v, "Height").AsR4(), 195);  // 13 pixels
    RECT r{};
    GetWindowRect(label->hWnd(), &r);
    // 480 / 15 = 32 and 195 / 15 = 13, so the label spans 0 to 32 across and 32 to 45 down, with
    // the form at the screen's origin.
    EXPECT_EQ(r, (RECT{0, 32, 32, 45}));
    EXPECT_EQ(Status([&] { com::late::Put(v, "TabIndex", com::Variant(-1)); }),
              CTL_E_INVALIDPROPERTYVALUE);
    com::late::Put(v, "Visible", com::Variant::Bool(false));
    EXPECT_FALSE(user32::IsWindowVisible(label->hWnd()));
    user32::DestroyWindow(form);
}

TEST_F(LateBindingTest, ScreenObjectAndMessageBox) {
    const com::Variant screenObject(ScreenObject());
    // 1440 twips to the inch at 96 dots to the inch make 15 per pixel, so the 640-pixel screen is
    // 9600 wide.
    EXPECT_FLOAT_EQ(com::late::Get(screenObject, "TwipsPerPixelX").AsR4(), 15);
    EXPECT_FLOAT_EQ(com::late::Get(screenObject, "Width").AsR4(), 640 * 15);
    com::late::Put(screenObject, "MousePointer", com::Variant(13));
    EXPECT_EQ(Screen::MousePointer(), 13);
    // screen() is the fixture's headless back end, not the Screen object: the pointer must have
    // reached the cursor itself.
    EXPECT_EQ(screen().CursorShape(), 13);
    EXPECT_EQ(Status([&] { com::late::Put(screenObject, "MousePointer", com::Variant(200)); }),
              CTL_E_INVALIDPROPERTYVALUE);
    // The pointer is set through a static member and the fixture's TearDown does not reset it, so
    // the test puts it back.
    Screen::SetMousePointer(0);

    // The headless back end answers without a user and keeps a record of each box, read below.
    EXPECT_EQ(MsgBox("ERROR: Could not load texture!", vbCritical, "ERROR!"), vbOK);
    SetApplicationTitle("Orvo");
    // No caption is passed, so the box takes the application title set just before.
    MsgBox("Done");
    SetApplicationTitle("");
    const auto& boxes = screen().MessageBoxes();
    // Stops the test here if a box is missing, since the lines below index both records.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "ERROR!");
    EXPECT_EQ(boxes[0].text, "ERROR: Could not load texture!");
    // The number behind vbCritical, written out to check the value that reaches the back end.
    EXPECT_EQ(boxes[0].style, 16);
    EXPECT_EQ(boxes[1].caption, "Orvo");
    EXPECT_EQ(boxes[1].style, vbOKOnly);
}

}  // namespace
}  // namespace hosting::testing
