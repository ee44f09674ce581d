// Picture boxes: placement in twips, the persistent image and its device context, Picture and
// Image, the mouse pointer and the cursor it gives, and late-bound calls with bad arguments.
#include <vector>

#include "com/core/dispatch.h"
#include "hosting/errors.h"
#include "hosting/picture_box.h"
#include "hosting/screen.h"
#include "hosting_fixture.h"

namespace hosting::testing {
namespace {

class PictureBoxTest : public HostingTest {
protected:
    void SetUp() override {
        HostingTest::SetUp();
        form = user32::CreateWindow(0, 100, 50, 400, 300);
        box = CreatePictureBox(form, 240, 150, 1500, 750);  // (16, 10), 100 x 50 px
        v = AsVariant(box);
    }
    void TearDown() override {
        box = nullptr;
        v = com::Variant();
        user32::DestroyWindow(form);
        Screen::SetMousePointer(0);
        HostingTest::TearDown();
    }
    RECT WindowRect() const {
        RECT r{};
        GetWindowRect(box->hWnd(), &r);
        return r;
    }
    static com::HRESULT Fails(const std::function<void()>& f) {
        try {
            f();
        } catch (const com::Error& e) {
            return e.hr();
        }
        return com::S_OK;
    }

    HWND form = 0;
    com::ComPtr<PictureBox> box;
    com::Variant v;
};

TEST_F(PictureBoxTest, PlacedInTwipsKeptInWholePixels) {
    EXPECT_EQ(WindowRect(), (RECT{116, 60, 216, 110}));
    EXPECT_FLOAT_EQ(box->Left(), 240);
    EXPECT_FLOAT_EQ(box->Width(), 1500);

    box->Move(0, 15, 100);  // 100 twips are 6.67 pixels: 7, which read back as 105
    EXPECT_EQ(WindowRect(), (RECT{100, 51, 107, 101}));
    EXPECT_FLOAT_EQ(box->Width(), 105);
    EXPECT_FLOAT_EQ(box->Height(), 750);

    com::late::Call(v, "Move", {com::Variant(30.0), com::Variant::Missing(), com::Variant(300),
                                com::Variant(std::int16_t{450})});
    EXPECT_EQ(WindowRect(), (RECT{102, 51, 122, 81}));
    com::late::Put(v, "Height", com::Variant("150"));  // strings convert as the runtime does
    EXPECT_FLOAT_EQ(com::late::Get(v, "height").AsR4(), 150);
    EXPECT_FLOAT_EQ(com::late::Get(v, "ScaleWidth").AsR4(), 300);

    // Bad sizes fail and change nothing.
    EXPECT_EQ(Fails([&] { box->SetWidth(-15); }), CTL_E_INVALIDPROPERTYVALUE);
    EXPECT_EQ(Fails([&] { box->Move(0, 0, 15, -1); }), CTL_E_INVALIDPROPERTYVALUE);
    EXPECT_EQ(Fails([&] { box->SetLeft(1e11); }), com::CTL_E_OVERFLOW);
    EXPECT_EQ(WindowRect(), (RECT{102, 51, 122, 61}));
}

TEST_F(PictureBoxTest, PersistentImageKeepsItsContentAndHasAStableDC) {
    const HDC dc = box->hDC();
    ASSERT_NE(dc, 0);
    EXPECT_EQ(SetPixel(dc, 99, 49, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(box->ImagePixels().at(99, 49), 0x010203u);
    EXPECT_EQ(com::late::Get(v, "hDC").AsI4(), dc);

    box->SetWidth(3000);  // grows to 200 px: the drawing stays, the new part is back colour
    EXPECT_EQ(box->hDC(), dc);
    EXPECT_EQ(box->ImagePixels().width, 200);
    EXPECT_EQ(GetPixel(dc, 99, 49), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(dc, 150, 0), RGB(0xF0, 0xF0, 0xF0));  // button face

    // Image is a picture of the image as it is now, in HIMETRIC.
    auto image = box->Image();
    EXPECT_EQ(image->Width(), PixelsToHimetric(200, 96));
    EXPECT_EQ(image->BitmapPixels()->at(99, 49), 0x010203u);
    SetPixel(dc, 0, 0, RGB(9, 9, 9));
    EXPECT_EQ(box->Image()->BitmapPixels()->at(0, 0), 0x090909u);
    EXPECT_EQ(image->BitmapPixels()->at(0, 0), 0xF0F0F0u);  // the earlier picture is unchanged

    box->SetHeight(15);  // shrinks to one row
    EXPECT_EQ(GetPixel(dc, 99, 0), RGB(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(GetPixel(dc, 99, 1), CLR_INVALID);
}

TEST_F(PictureBoxTest, HostSizesAreBoundedLikePicturesAndAFailedWriteChangesNothing) {
    SetPixel(box->hDC(), 5, 5, RGB(1, 2, 3));
    // Past the most pixels a picture may have: refused before anything changes.
    EXPECT_EQ(Fails([&] { com::late::Put(v, "Width", com::Variant(2147483646.0)); }),
              com::AutomationError(7));
    EXPECT_EQ(Fails([&] { box->Move(0, 0, 16384.0 * 15, 16385.0 * 15); }), com::AutomationError(7));
    EXPECT_FLOAT_EQ(box->Width(), 1500);
    EXPECT_FLOAT_EQ(box->Height(), 750);
    EXPECT_EQ(box->ImagePixels().width, 100);
    EXPECT_EQ(box->ImagePixels().at(5, 5), 0x010203u);
    EXPECT_EQ(WindowRect(), (RECT{116, 60, 216, 110}));
    EXPECT_EQ(Fails([&] { CreatePictureBox(form, 0, 0, 1 << 30, 1 << 30); }),
              com::AutomationError(7));

    // Zero is an empty image, and growing again from it starts from the back colour.
    com::late::Put(v, "Width", com::Variant(0));
    EXPECT_EQ(box->ImagePixels().width, 0);
    EXPECT_TRUE(box->ImagePixels().data.empty());
    EXPECT_EQ(box->Image()->Width(), 0);
    com::late::Put(v, "Width", com::Variant(150));
    EXPECT_EQ(box->ImagePixels().at(9, 49), 0xF0F0F0u);
}

TEST_F(PictureBoxTest, PictureDrawsIntoTheImageAndShowsOnTheScreen) {
    backend::Pixels p(20, 10, 0x00123456);
    auto pic = CreatePicture(p);
    com::late::Put(v, "Picture", AsVariant(pic));
    EXPECT_EQ(box->Picture(), pic);
    EXPECT_EQ(box->ImagePixels().at(19, 9), 0x123456u);
    EXPECT_EQ(box->ImagePixels().at(20, 9), 0xF0F0F0u);
    EXPECT_EQ(screen().Screen().at(116 + 19, 60 + 9), 0x123456u);

    // Drawing through hDC waits for Refresh, as API drawing does.
    SetPixel(box->hDC(), 0, 0, RGB(0xFF, 0, 0));
    EXPECT_EQ(screen().Screen().at(116, 60), 0x123456u);
    com::late::Call(v, "Refresh");
    EXPECT_EQ(screen().Screen().at(116, 60), 0xFF0000u);

    // With AutoSize the box takes the picture's size; the 640 x 480 picture's Image is then
    // 16933 x 12700 HIMETRIC.
    box->SetAutoSize(true);
    box->SetPicture(CreatePicture(backend::Pixels(640, 480)));
    EXPECT_FLOAT_EQ(box->Width(), 9600);
    const com::Variant image = com::late::Get(v, "Image");
    EXPECT_EQ(com::late::Get(image, "Width").AsI4(), 16933);
    EXPECT_EQ(com::late::Get(image, "Height").AsI4(), 12700);

    // Only picture objects (or Nothing) are pictures.
    EXPECT_EQ(Fails([&] { com::late::Put(v, "Picture", v); }), com::CTL_E_TYPEMISMATCH);
    EXPECT_EQ(Fails([&] { com::late::Put(v, "Picture", com::Variant(3)); }),
              com::CTL_E_TYPEMISMATCH);
    com::late::Put(v, "Picture", com::Variant(com::ComPtr<com::IDispatch>()));
    EXPECT_FALSE(box->Picture());
    EXPECT_EQ(box->ImagePixels().at(0, 0), 0xF0F0F0u);
}

TEST_F(PictureBoxTest, MousePointerIsCheckedAndReportedOnlyWhenItChanges) {
    std::vector<std::int16_t> changes;
    box->onMousePointerChanged = [&](std::int16_t p) { changes.push_back(p); };
    for (std::int16_t p : std::vector<std::int16_t>{1, 1, 2, 13, 99, 0, 15})
        com::late::Put(v, "MousePointer", com::Variant(p));
    EXPECT_EQ(changes, (std::vector<std::int16_t>{1, 2, 13, 99, 0, 15}));
    for (std::int32_t bad : {16, 98, 100, -1})
        EXPECT_EQ(Fails([&] { box->SetMousePointer(bad); }), CTL_E_INVALIDPROPERTYVALUE) << bad;
    EXPECT_EQ(box->MousePointer(), 15);
    EXPECT_EQ(Fails([&] { com::late::Put(v, "MousePointer", com::Variant(70000)); }),
              com::CTL_E_OVERFLOW);
}

TEST_F(PictureBoxTest, CursorShowsThePointerOfTheBoxUnderItUnlessTheScreenSetsOne) {
    auto icon = CreateIconPicture({backend::Pixels(2, 2, 0xFF00FF00), 1, 1});
    box->SetMouseIcon(icon);
    box->SetMousePointer(2);
    EXPECT_EQ(screen().CursorShape(), 0);  // the cursor is at (0, 0), outside the box
    screen().SetCursorPos(POINT{120, 70});
    DoEvents();
    EXPECT_EQ(screen().CursorShape(), 2);

    box->SetMousePointer(99);  // follows at once
    EXPECT_EQ(screen().CursorShape(), 99);
    ASSERT_TRUE(screen().CustomCursor());
    EXPECT_EQ(screen().CustomCursor()->argb.data, icon->IconImage()->argb.data);
    box->SetMouseIcon(nullptr);  // a custom pointer with no picture is the default one
    EXPECT_EQ(screen().CursorShape(), 0);

    box->SetMousePointer(1);
    Screen::SetMousePointer(11);
    EXPECT_EQ(screen().CursorShape(), 11);
    Screen::SetMousePointer(0);
    EXPECT_EQ(screen().CursorShape(), 1);
    box->SetVisible(false);
    EXPECT_EQ(screen().CursorShape(), 0);
}

TEST_F(PictureBoxTest, LateBoundCallsCheckNamesArgumentsAndTypes) {
    struct Case {
        const char* what;
        std::function<void()> call;
        com::HRESULT expected;
    };
    const std::vector<Case> cases = {
        {"unknown member", [&] { com::late::Get(v, "Caption"); }, com::CTL_E_MEMBERNOTSUPPORTED},
        {"ScaleX without value", [&] { com::late::Call(v, "ScaleX"); },
         com::CTL_E_INVALIDPROCEDURECALL},
        {"ScaleX with a word", [&] { com::late::Call(v, "ScaleX", {com::Variant("wide")}); },
         com::CTL_E_TYPEMISMATCH},
        {"ScaleX unit 42", [&] { com::late::Call(v, "ScaleX", {com::Variant(1), com::Variant(42)}); },
         com::CTL_E_INVALIDPROCEDURECALL},
        {"read-only hWnd", [&] { com::late::Put(v, "hWnd", com::Variant(1)); },
         com::CTL_E_MEMBERNOTSUPPORTED},
        {"bad colour", [&] { com::late::Put(v, "BackColor", com::Variant(0x01000000)); },
         CTL_E_INVALIDPROPERTYVALUE},
        {"Move without Left", [&] { com::late::Call(v, "Move"); }, com::CTL_E_INVALIDPROCEDURECALL},
    };
    for (const Case& c : cases) EXPECT_EQ(Fails(c.call), c.expected) << c.what;

    // Defaults of ScaleX: from HIMETRIC to the box's scale (twips).
    EXPECT_FLOAT_EQ(com::late::Call(v, "ScaleX", {com::Variant(2540)}).AsR4(), 1440);
    EXPECT_FLOAT_EQ(com::late::Call(v, "SCALEY", {com::Variant(16933), com::Variant(8),
                                                  com::Variant(3)}).AsR4(),
                    639.98743f);
    EXPECT_EQ(com::late::Get(v, "hWnd").AsI4(), box->hWnd());
    EXPECT_EQ(com::late::Get(v, "ScaleMode").AsI2(), vbTwips);

    // The raw path: a property put by dispatch id, and its status.
    com::DISPID id = 0;
    ASSERT_EQ(box->GetIDsOfNames("visible", &id), com::S_OK);
    com::Variant off = com::Variant::Bool(false);
    ASSERT_EQ(box->Invoke(id, com::DISPATCH_PROPERTYPUT, std::span(&off, 1), nullptr, nullptr),
              com::S_OK);
    EXPECT_FALSE(user32::IsWindowVisible(box->hWnd()));
    com::Variant bad(-5);
    com::ExcepInfo excep;
    ASSERT_EQ(box->GetIDsOfNames("TabIndex", &id), com::S_OK);
    EXPECT_EQ(box->Invoke(id, com::DISPATCH_PROPERTYPUT, std::span(&bad, 1), nullptr, &excep),
              CTL_E_INVALIDPROPERTYVALUE);
    EXPECT_EQ(excep.description, "Invalid property value");
    EXPECT_EQ(box->GetTypeInfo()->members.front().name, "Picture");
}

}  // namespace
}  // namespace hosting::testing
