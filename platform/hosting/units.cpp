/*
 * Converts lengths between units by way of twips, reading the display's ratio from Screen at each
 * call that involves pixels. Conversions to 32-bit results go through a range check before the
 * cast and raise an overflow error instead of wrapping. ConvertScale works in double precision and
 * does not round.
 */
#include "hosting/units.h"

#include <climits>
#include <cmath>

#include "com/core/error.h"
#include "hosting/screen.h"

namespace hosting {

namespace {

std::int32_t ToPixels(double twips, std::int32_t twipsPerPixel) {
    const double px = std::round(twips / twipsPerPixel);  // halves away from zero
    // Written as a negated range test because NaN fails every comparison and so lands here too;
    // casting such a value would be undefined.
    if (!(px >= -2147483648.0 && px <= 2147483647.0)) com::Raise(com::CTL_E_OVERFLOW);
    return static_cast<std::int32_t>(px);
}

// Twips in one unit of `unit`, as a fraction, so that conversions are the plain formulas
// (twips = HIMETRIC * 1440 / 2540).
struct Ratio {
    double num;
    double den;
};

// Fractions keep the metric units exact: a millimetre is 14400/254, about 56.69 twips. Only pixels
// and characters depend on the axis.
Ratio TwipsPerUnit(std::int16_t unit, bool horizontal) {
    switch (unit) {
        case vbUser:
        case vbTwips: return {1, 1};
        case vbPoints: return {20, 1};
        case vbPixels:
            return {double(horizontal ? Screen::TwipsPerPixelX() : Screen::TwipsPerPixelY()), 1};
        case vbCharacters: return {horizontal ? 120.0 : 240.0, 1};
        case vbInches: return {1440, 1};
        case vbMillimeters: return {14400, 254};
        case vbCentimeters: return {144000, 254};
        case vbHimetric: return {1440, 2540};
        default: com::Raise(com::CTL_E_INVALIDPROCEDURECALL);
    }
}

}  // namespace

std::int32_t TwipsToPixelsX(double twips) { return ToPixels(twips, Screen::TwipsPerPixelX()); }
std::int32_t TwipsToPixelsY(double twips) { return ToPixels(twips, Screen::TwipsPerPixelY()); }
double PixelsToTwipsX(std::int32_t pixels) { return double(pixels) * Screen::TwipsPerPixelX(); }
double PixelsToTwipsY(std::int32_t pixels) { return double(pixels) * Screen::TwipsPerPixelY(); }

double ConvertScale(double value, std::int16_t from, std::int16_t to, bool horizontal) {
    const Ratio f = TwipsPerUnit(from, horizontal);
    const Ratio t = TwipsPerUnit(to, horizontal);
    // Equal ratios return the value untouched by rounding, as for vbUser to vbTwips. Both codes
    // were looked up first, so an unknown one throws even when `from` equals `to`.
    if (f.num == t.num && f.den == t.den) return value;
    // Multiplies by `from` and divides by `to`: 2 inches in centimetres is 2 * (1440 * 254) / (1 *
    // 144000) = 5.08.
    return value * (f.num * t.den) / (f.den * t.num);
}

std::int32_t PixelsToHimetric(std::int32_t pixels, std::int32_t dotsPerInch) {
    // A resolution of zero or less counts as 96, which also avoids dividing by zero; 96 pixels
    // then give 2540.
    if (dotsPerInch <= 0) dotsPerInch = 96;
    // A picture too large for a 32-bit HIMETRIC size cannot be a picture object.
    const double himetric = std::round(double(pixels) * 2540.0 / dotsPerInch);
    if (!(himetric >= double(INT32_MIN) && himetric <= double(INT32_MAX)))
        com::Raise(com::CTL_E_OVERFLOW, "The picture is too large for a picture object");
    return static_cast<std::int32_t>(himetric);
}

namespace {
std::int32_t CheckedTwips(std::int64_t pixels, std::int32_t twipsPerPixel) {
    // Multiplied in 64 bits so that the range can be tested afterwards: at 15 twips per pixel,
    // 143165576 pixels give 2147483640 and pass, while one pixel more throws.
    const std::int64_t twips = pixels * twipsPerPixel;
    if (twips < INT32_MIN || twips > INT32_MAX)
        com::Raise(com::CTL_E_OVERFLOW, "The picture is too large to size a control to");
    return static_cast<std::int32_t>(twips);
}
}  // namespace

std::int32_t PixelSizeInTwipsX(std::int64_t pixels) {
    return CheckedTwips(pixels, Screen::TwipsPerPixelX());
}
std::int32_t PixelSizeInTwipsY(std::int64_t pixels) {
    return CheckedTwips(pixels, Screen::TwipsPerPixelY());
}

}  // namespace hosting
