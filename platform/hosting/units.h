#pragma once
// Twips, pixels, HIMETRIC and the other scale units of the hosting runtime.
//
// Positions and sizes of controls are kept in whole pixels; their twips values are pixels
// times Screen.TwipsPerPixelX/Y (an integer: 15 at 96 dots per inch). A twips value becomes
// pixels by dividing by that ratio and rounding to the nearest pixel, halves away from zero
// (7.5 pixels become 8, -7.5 become -8).
#include <cstdint>

#include "hosting/export.h"

namespace hosting {

// Unit codes of ScaleX, ScaleY and ScaleMode.
enum ScaleUnit : std::int16_t {
    vbUser = 0,  // the object's own scale; twips here, where no custom scale is set
    vbTwips = 1,
    vbPoints = 2,
    vbPixels = 3,
    vbCharacters = 4,  // 120 twips across, 240 down
    vbInches = 5,
    vbMillimeters = 6,
    vbCentimeters = 7,
    vbHimetric = 8,
};

// Twips to whole pixels, rounded as above. Throws com::Error "Overflow" (6) for values whose
// pixels do not fit in 32 bits, and for NaN.
ORVO_HOSTING_API std::int32_t TwipsToPixelsX(double twips);
ORVO_HOSTING_API std::int32_t TwipsToPixelsY(double twips);
ORVO_HOSTING_API double PixelsToTwipsX(std::int32_t pixels);
ORVO_HOSTING_API double PixelsToTwipsY(std::int32_t pixels);

// `value` in unit `from` converted to unit `to`, along the horizontal or vertical axis, in
// double precision. Throws com::Error "Invalid procedure call or argument" (5) for an unknown
// unit code.
ORVO_HOSTING_API double ConvertScale(double value, std::int16_t from, std::int16_t to,
                                     bool horizontal);

// A picture's size in HIMETRIC, as picture objects report it: pixels * 2540 / dots per inch,
// rounded to the nearest integer (halves away from zero).
ORVO_HOSTING_API std::int32_t PixelsToHimetric(std::int32_t pixels, std::int32_t dotsPerInch);
// Whole twips of a pixel size, for sizing a control to a picture; overflow (6) past 32 bits.
ORVO_HOSTING_API std::int32_t PixelSizeInTwipsX(std::int64_t pixels);
ORVO_HOSTING_API std::int32_t PixelSizeInTwipsY(std::int64_t pixels);

}  // namespace hosting
