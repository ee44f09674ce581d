// Twips, pixels and HIMETRIC: the screen's ratio, ScaleX/ScaleY and the placement rounding.
#include <cmath>

#include "com/core/error.h"
#include "hosting/picture_box.h"
#include "hosting/screen.h"
#include "hosting/units.h"
#include "hosting_fixture.h"

namespace hosting::testing {
namespace {

using UnitsTest = HostingTest;

// There are 1440 twips to the inch: 1440 / 96 = 15 and 1440 / 120 = 12. The ratio follows each
// newly installed display.
TEST_F(UnitsTest, TwipsPerPixelIsTheIntegerRatioOfTheDisplay) {
    EXPECT_EQ(Screen::TwipsPerPixelX(), 15);
    Install(120);
    EXPECT_EQ(Screen::TwipsPerPixelY(), 12);
    Install(100);
    EXPECT_EQ(Screen::TwipsPerPixelX(), 14);  // 14.4, cut to an integer
}

TEST_F(UnitsTest, ScaleConvertsBetweenUnitsAt96Dpi) {
    struct Case {
        float value;
        std::int16_t from, to;
        float expected;
    };
    // Expected values go through inches, at 1440 twips, 2540 HIMETRIC or 96 pixels each: 16933 *
    // 1440 / 2540 = 9599.81, and 640 * 2540 / 96 = 16933.33.
    const Case cases[] = {
        {16933, vbHimetric, vbTwips, 9599.8110f},  // a 640-pixel picture: rounds to 9600
        {12700, vbHimetric, vbTwips, 7200},
        {2540, vbHimetric, vbTwips, 1440},
        {16933, vbHimetric, vbPixels, 639.98743f},
        {1, vbTwips, vbPixels, 1.0f / 15},
        {640, vbPixels, vbHimetric, 16933.334f},
        {1440, vbTwips, vbInches, 1},
        {1, vbCentimeters, vbMillimeters, 10},
        {20, vbTwips, vbPoints, 1},
        {100, vbHimetric, vbUser, 56.692913f},  // the box's own scale: twips
    };
    HWND w = user32::CreateWindow(0, 0, 0, 10, 10);
    auto box = CreatePictureBox(w, 0, 0, 150, 150);
    for (const Case& c : cases) {
        // Both axes must agree here, since the display has one density and the table leaves out
        // characters, whose two sizes differ.
        EXPECT_FLOAT_EQ(box->ScaleX(c.value, c.from, c.to), c.expected)
            << c.value << " " << c.from << "->" << c.to;
        EXPECT_FLOAT_EQ(box->ScaleY(c.value, c.from, c.to), c.expected);
    }
    EXPECT_EQ(com::RoundHalfEven(box->ScaleX(16933, vbHimetric, vbTwips)), 9600);
    // Characters are wider than high in twips.
    EXPECT_FLOAT_EQ(box->ScaleX(1, vbCharacters, vbTwips), 120);
    EXPECT_FLOAT_EQ(box->ScaleY(1, vbCharacters, vbTwips), 240);
    // A try block instead of EXPECT_THROW, so that the error code can be checked too.
    try {
        box->ScaleX(1, 9, vbTwips);
        ADD_FAILURE() << "unit 9 accepted";
    } catch (const com::Error& e) {
        EXPECT_EQ(e.hr(), com::CTL_E_INVALIDPROCEDURECALL);
    }
    user32::DestroyWindow(w);
}

TEST_F(UnitsTest, PixelConversionsFollowTheDisplay) {
    Install(120);
    EXPECT_FLOAT_EQ(static_cast<float>(ConvertScale(1, vbPixels, vbTwips, true)), 12);
    // The density is an argument here, so the 96 dpi results hold although the installed display
    // has 120.
    EXPECT_EQ(PixelsToHimetric(120, 120), 2540);
    EXPECT_EQ(PixelsToHimetric(640, 96), 16933);
    EXPECT_EQ(PixelsToHimetric(1, 96), 26);  // 26.46
}

TEST_F(UnitsTest, PlacementRoundsToTheNearestPixelHalvesAwayFromZero) {
    struct Case {
        double twips;
        std::int32_t pixels;
    };
    // At 15 twips a pixel, 7 is 0.47 and goes to 0, 8 is 0.53 and goes to 1, 22.5 is 1.5 and goes
    // to 2, and -112.5 is -7.5 and goes to -8.
    const Case cases[] = {{240, 16}, {7, 0}, {8, 1}, {22.5, 2}, {112.5, 8}, {-112.5, -8}, {-7, 0}};
    for (const Case& c : cases) EXPECT_EQ(TwipsToPixelsX(c.twips), c.pixels) << c.twips;
    // About 6.7e10 pixels do not fit the 32-bit result, so the conversion throws instead of
    // wrapping; NaN is refused as well.
    EXPECT_THROW(TwipsToPixelsX(1e12), com::Error);
    EXPECT_THROW(TwipsToPixelsY(std::nan("")), com::Error);
}

}  // namespace
}  // namespace hosting::testing
