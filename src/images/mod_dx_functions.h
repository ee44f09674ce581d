#pragma once
// modDXFunctions: new DirectDraw surfaces filled with a picture by a GDI stretch copy.
#include "com/core/variant.h"
#include "dx7/dx7.h"

namespace orvo {

// The description is completed in place: DDSD_CAPS when no flags were given, the size flags,
// an off-screen plain surface when no capabilities were given, and the picture's pixel size
// where the width or height is 0 (a non-zero size stretches the picture to it). An empty
// picture (no pixels across or down) makes no surface: the result is then empty.
com::ComPtr<DirectDrawSurface7> CreateSurfaceFromSTDPicture(DirectDraw7& objDD,
                                                            const com::Variant& stdPictureRef,
                                                            DDSURFACEDESC2& ddsd,
                                                            const com::Variant& picConverter);
com::ComPtr<DirectDrawSurface7> CreateSurfaceFromPictureBox(DirectDraw7& objDD,
                                                            const com::Variant& PicBoxRef,
                                                            DDSURFACEDESC2& ddsd);

// value converted by the box's ScaleX or ScaleY from one unit code to another, rounded to
// the nearest 32-bit integer with halves to even.
std::int32_t ScaleRounded(const com::Variant& box, const char* member, float value,
                          std::int16_t fromUnit, std::int16_t toUnit);

}  // namespace orvo
