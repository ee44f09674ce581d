// DirectInput: the system mouse, its data format and acquisition rules.
#include "dx7_fixture.h"

namespace dx7test {
namespace {

class InputTest : public Dx7Test {
protected:
    com::ComPtr<DirectInputDevice7> Mouse() {
        // The DirectInput object is a temporary whose reference is dropped at the end of this
        // statement, so the device has to work without the caller holding it.
        auto mouse = dx->DirectInputCreate()->CreateDevice("GUID_SysMouse");
        mouse->SetCommonDataFormat(DIFORMAT_MOUSE);
        return mouse;
    }
};

TEST_F(InputTest, ReadingGivesTheMotionSinceTheLastReading) {
    auto mouse = Mouse();
    mouse->Acquire();
    Screen().InjectMouseMotion(10, -5, 120);
    Screen().InjectMouseMotion(3, 1);
    DIMOUSESTATE s;
    mouse->GetDeviceStateMouse(s);
    // Motions add up between readings: 10 + 3 = 13 and -5 + 1 = -4. Reading uses up the total, so
    // the second reading gives 0.
    EXPECT_EQ(s.lX, 13);
    EXPECT_EQ(s.lY, -4);
    EXPECT_EQ(s.lZ, 120);
    mouse->GetDeviceStateMouse(s);
    EXPECT_EQ(s.lX, 0);
    EXPECT_EQ(s.lY, 0);
}

TEST_F(InputTest, MotionWhileNotAcquiredIsDropped) {
    auto mouse = Mouse();
    Screen().InjectMouseMotion(50, 50);
    mouse->Acquire();
    Screen().InjectMouseMotion(1, 2);
    // The motion (1, 2) arrived while acquired but was never read. The final result of (4, 0)
    // shows that it does not survive releasing and acquiring again.
    mouse->Unacquire();
    Screen().InjectMouseMotion(70, 70);
    mouse->Acquire();
    mouse->Acquire();  // again: changes nothing, keeps what arrived meanwhile
    Screen().InjectMouseMotion(4, 0);
    mouse->Acquire();
    DIMOUSESTATE s;
    mouse->GetDeviceStateMouse(s);
    EXPECT_EQ(s.lX, 4);
    EXPECT_EQ(s.lY, 0);
}

TEST_F(InputTest, ReadingNeedsTheFormatAndAcquisition) {
    auto input = dx->DirectInputCreate();
    auto mouse = input->CreateDevice("GUID_SysMouse");
    DIMOUSESTATE s;
    // The mouse has neither a format nor acquisition here, and the missing format is what gets
    // reported. Once the format is set, the same read gives DIERR_NOTACQUIRED instead.
    EXPECT_EQ(StatusOf([&] { mouse->GetDeviceStateMouse(s); }), DIERR_INVALIDPARAM);
    EXPECT_EQ(StatusOf([&] { mouse->Acquire(); }), DIERR_INVALIDPARAM);
    EXPECT_EQ(StatusOf([&] { mouse->SetCommonDataFormat(DIFORMAT_KEYBOARD); }), DIERR_INVALIDPARAM);
    mouse->SetCommonDataFormat(DIFORMAT_MOUSE);
    EXPECT_EQ(StatusOf([&] { mouse->GetDeviceStateMouse(s); }), DIERR_NOTACQUIRED);
    mouse->Acquire();
    EXPECT_TRUE(mouse->IsAcquired());
    // The format is locked while the device is acquired, even against setting the same one again.
    EXPECT_EQ(StatusOf([&] { mouse->SetCommonDataFormat(DIFORMAT_MOUSE); }), DIERR_ACQUIRED);
    EXPECT_EQ(StatusOf([&] { mouse->GetDeviceStateMouse(s); }), com::S_OK);
    mouse->Unacquire();
    mouse->Unacquire();  // again: no error
    EXPECT_EQ(StatusOf([&] { mouse->GetDeviceStateMouse(s); }), DIERR_NOTACQUIRED);
    EXPECT_EQ(StatusOf([&] { input->CreateDevice("GUID_SysKeyboard"); }), DIERR_DEVICENOTREG);
}

}  // namespace
}  // namespace dx7test
