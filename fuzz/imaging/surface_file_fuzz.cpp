// DirectDraw7::CreateSurfaceFromFile on arbitrary bytes, as LoadTexture and LoadTextureFromFile
// reach it: the picture's own size in the texture format, and (for small pictures) stretched
// into a 16-bit surface through the converting path. A failure must be a DirectDraw error
// with a message; a surface must have the picture's size.
#include <cstdlib>
#include <memory>

#include "backend/headless/headless.h"
#include "com/core/error.h"
#include "dx7/dx7.h"
#include "imaging/picture_file.h"
#include "input_file.h"

namespace {

// Larger pictures are only opened, so that one claimed size cannot exhaust the fuzzer's memory.
constexpr std::int64_t kMaxFuzzPixels = std::int64_t{1} << 20;

void Check(bool ok) {
    if (!ok) std::abort();
}

DDSURFACEDESC2 Desc(dx7::PixelFormat format, std::int32_t w, std::int32_t h) {
    DDSURFACEDESC2 d;
    d.lFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_TEXTURESTAGE;
    d.ddsCaps.lCaps = DDSCAPS_TEXTURE;
    d.ddsCaps.lCaps2 = DDSCAPS2_TEXTUREMANAGE;
    d.ddpfPixelFormat = dx7::Describe(format);
    d.lWidth = w;
    d.lHeight = h;
    return d;
}

DirectDraw7& Draw() {
    static const com::ComPtr<DirectDraw7> dd = [] {
        backend::Install(std::make_unique<backend::Headless>());
        return CreateDirectX7()->DirectDrawCreate("");
    }();
    return *dd;
}

// Returns the surface's size, or a failure that carries a message.
void Load(const std::string& path, DDSURFACEDESC2 desc, std::int32_t w, std::int32_t h) {
    try {
        const auto surface = Draw().CreateSurfaceFromFile(path, desc);
        Check(surface && surface->Width() == w && surface->Height() == h);
    } catch (const com::Error& e) {
        Check(com::Failed(e.hr()) && !e.description().empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The size the file states decides what may be decoded.
    std::string error;
    const auto decoder = imaging::Decoder::Open(std::span<const std::uint8_t>(data, size), error);
    if (decoder && std::int64_t{decoder->info().width} * decoder->info().height > kMaxFuzzPixels)
        return 0;

    const std::string& path = fuzzing::InputFile(data, size);
    const std::int32_t w = decoder ? decoder->info().width : 0,
                       h = decoder ? decoder->info().height : 0;
    Load(path, Desc(dx7::PixelFormat::X8R8G8B8, 0, 0), w, h);
    Load(path, Desc(dx7::PixelFormat::R5G6B5, 7, 5), 7, 5);
    return 0;
}
