#pragma once
// The texture formats the device lists, and the enumeration object that hands them out.
#include <cstdint>
#include <optional>
#include <vector>

#include "dx7/export.h"
#include "dx7/object.h"
#include "dx7/types.h"

namespace dx7 {

// What a typical hardware driver of the time listed, 16-bit formats first:
// R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4, X8R8G8B8, A8R8G8B8.
ORVO_DX7_API std::vector<DDPIXELFORMAT> DefaultTextureFormats();

// Replaces the list every device hands out from now on (tests: "only 16-bit formats", "an
// alpha format first", ...); nullopt restores the default.
ORVO_DX7_API void SetTextureFormatsOverride(std::optional<std::vector<DDPIXELFORMAT>> formats);

// The list in force: the override if one is set, else the default.
ORVO_DX7_API std::vector<DDPIXELFORMAT> TextureFormats();

}  // namespace dx7

class ORVO_DX7_API Direct3DEnumPixelFormats final : public dx7::DxObject<Direct3DEnumPixelFormats> {
public:
    static constexpr com::IID iid{0x5D0A7C01, 0x3B6E, 0x4F21, {0x9A, 0x11, 0x7C, 0x0D, 0x70, 0x01, 0x00, 0x12}};

    explicit Direct3DEnumPixelFormats(std::vector<DDPIXELFORMAT> formats) : formats_(std::move(formats)) {}

    std::int32_t GetCount();
    // index from 1 to GetCount() (else DDERR_INVALIDPARAMS).
    void GetItem(std::int32_t index, DDPIXELFORMAT& format);

private:
    std::vector<DDPIXELFORMAT> formats_;
};
