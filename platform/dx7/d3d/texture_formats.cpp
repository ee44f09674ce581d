/*
 * Holds the list of texture pixel formats in force, a built-in default or a replacement kept in
 * one shared static, and hands it out by 1-based index. TextureFormats returns a new vector on
 * each call, and an enumeration object owns its vector, so a later override leaves existing
 * objects unchanged.
 */
#include "dx7/d3d/texture_formats.h"

#include <string>

#include "dx7/ddraw/pixel_format.h"
#include "dx7/fault.h"

namespace dx7 {

namespace {
std::optional<std::vector<DDPIXELFORMAT>>& Override() {
    static std::optional<std::vector<DDPIXELFORMAT>> formats;
    return formats;
}
}  // namespace

std::vector<DDPIXELFORMAT> DefaultTextureFormats() {
    using enum PixelFormat;
    std::vector<DDPIXELFORMAT> list;
    for (PixelFormat f : {R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4, X8R8G8B8, A8R8G8B8})
        list.push_back(Describe(f));
    return list;
}

void SetTextureFormatsOverride(std::optional<std::vector<DDPIXELFORMAT>> formats) {
    Override() = std::move(formats);
}

std::vector<DDPIXELFORMAT> TextureFormats() {
    // An override that is set but empty counts as set and yields an empty list.
    return Override() ? *Override() : DefaultTextureFormats();
}

}  // namespace dx7

std::int32_t Direct3DEnumPixelFormats::GetCount() {
    dx7::CheckFault(faults::Fault::Direct3DEnumPixelFormats_GetCount);
    return static_cast<std::int32_t>(formats_.size());
}

void Direct3DEnumPixelFormats::GetItem(std::int32_t index, DDPIXELFORMAT& format) {
    constexpr std::string_view op = "Direct3DEnumPixelFormats.GetItem";
    dx7::CheckFault(faults::Fault::Direct3DEnumPixelFormats_GetItem);
    // The test for below 1 comes first because the cast would turn -1 into a huge unsigned value.
    if (index < 1 || std::size_t(index) > formats_.size())
        dx7::Fail(op, DDERR_INVALIDPARAMS,
                  "index " + std::to_string(index) + " is outside 1 to " + std::to_string(formats_.size()));
    format = formats_[std::size_t(index) - 1];
}
