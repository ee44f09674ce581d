// The four texture loaders, their shared format search, and the frame loop's reload step.
#include <utility>

#include "com/core/dispatch.h"
#include "com/core/error.h"
#include "control/viewer/main_control.h"
#include "hosting/msgbox.h"
#include "hosting/screen.h"
#include "images/mod_dx_functions.h"

namespace orvo {

namespace {

constexpr std::int32_t kFileLoaderFlags = 0x00101007;  // CAPS | HEIGHT | WIDTH | PIXELFORMAT | TEXTURESTAGE
constexpr std::int32_t kPictureLoaderFlags = 0x00000007;  // CAPS | HEIGHT | WIDTH
constexpr std::int32_t kUnsuitableFlags = 0x000E0000;  // luminance and bump formats
constexpr std::int16_t kPointerHourglass = 13;
constexpr std::int16_t kPointerDefault = 0;

// The first plain 32-bit RGB format without alpha the device lists, written into the
// description; false when there is none.
bool FindTextureFormat(Direct3DDevice7& device, DDSURFACEDESC2& ddsd) {
    com::ComPtr<Direct3DEnumPixelFormats> formats = device.GetTextureFormatsEnum();
    const std::int32_t n = Use(formats).GetCount();
    for (std::int32_t i = 1; i <= n; ++i) {
        formats->GetItem(i, ddsd.ddpfPixelFormat);
        const DDPIXELFORMAT& f = ddsd.ddpfPixelFormat;
        bool suitable = true;
        if (f.lFlags & kUnsuitableFlags) suitable = false;
        if (f.lFourCC != 0) suitable = false;
        if (f.lFlags & DDPF_ALPHAPIXELS) suitable = false;
        if (f.lRGBBitCount != 32) suitable = false;
        if (suitable) return true;
    }
    return false;
}

void TextureCaps(DDSURFACEDESC2& ddsd) {
    ddsd.ddsCaps.lCaps = DDSCAPS_TEXTURE;
    ddsd.ddsCaps.lCaps2 = DDSCAPS2_TEXTUREMANAGE;
    ddsd.lWidth = 0;
    ddsd.lHeight = 0;
    ddsd.lTextureStage = 0;
}

}  // namespace

// The loaders that stop at their first failure share this frame: the mouse device is
// released while they run and taken back at their end unless the component is paused. A
// load that ends without a texture (no suitable format, or a failing step) also takes the
// device back and resets the pointer, so the user is never left with a dead mouse or an
// hourglass.
template <class MakeSurface>
VARIANT_BOOL MainControl_ID6::LoadWithDevice(std::int32_t flags, bool showBusyPointer,
                                             MakeSurface&& makeSurface) {
    if (showBusyPointer) hosting::Screen::SetMousePointer(kPointerHourglass);
    if (objDIMouse) objDIMouse->Unacquire();

    struct Restore {
        MainControl_ID6& c;
        bool pointer;
        bool done = false;
        void Now() {
            done = true;
            if (c.bComponentPaused == VARIANT_FALSE && c.objDIMouse) c.objDIMouse->Acquire();
            if (pointer) hosting::Screen::SetMousePointer(kPointerDefault);
        }
        ~Restore() {
            if (done) return;
            try {
                Now();
            } catch (const com::Error&) {
                // The load's own failure is the one reported.
            }
        }
    } restore{*this, showBusyPointer};

    DDSURFACEDESC2 ddsd{};
    ddsd.lFlags = flags;
    if (!FindTextureFormat(Use(objD3DDevice), ddsd)) {
        restore.Now();
        return VARIANT_FALSE;
    }
    TextureCaps(ddsd);
    com::ComPtr<DirectDrawSurface7> surface = makeSurface(ddsd);
    if (!surface) {
        // An empty picture makes no texture: the load fails and the previous texture stays.
        restore.Now();
        return VARIANT_FALSE;
    }
    ddsTexture = std::move(surface);
    Use(objD3DDevice).SetTexture(0, ddsTexture.get());
    restore.Now();
    return VARIANT_TRUE;
}

VARIANT_BOOL MainControl_ID6::LoadTextureFromFile(const std::string& FileName) {
    return LoadWithDevice(kFileLoaderFlags, true, [&](DDSURFACEDESC2& ddsd) {
        return Use(objDD).CreateSurfaceFromFile(FileName, ddsd);
    });
}

VARIANT_BOOL MainControl_ID6::LoadTextureFromSTDPicture(com::IDispatch* stdPictureRef) {
    const com::Variant picture = RequirePicture(stdPictureRef);
    return LoadWithDevice(kPictureLoaderFlags, false, [&](DDSURFACEDESC2& ddsd) {
        return CreateSurfaceFromSTDPicture(Use(objDD), picture, ddsd, GetPictureBoxRef());
    });
}

VARIANT_BOOL MainControl_ID6::LoadTextureFromPictureBox(const com::Variant& PicBoxRef) {
    return LoadWithDevice(kPictureLoaderFlags, false, [&](DDSURFACEDESC2& ddsd) {
        return CreateSurfaceFromPictureBox(Use(objDD), PicBoxRef, ddsd);
    });
}

VARIANT_BOOL MainControl_ID6::LoadTexture(const std::string& FileName) {
    // Goes on after a failing step; a file that cannot be read leaves the previous texture
    // in place and binds it again. The mouse device and the pointer are not touched.
    bool clean = true;
    DDSURFACEDESC2 ddsd{};
    ddsd.lFlags = kFileLoaderFlags;
    bool found = false;
    try {
        found = FindTextureFormat(Use(objD3DDevice), ddsd);
    } catch (const com::Error&) {
        found = false;
    }
    if (!found) return VARIANT_FALSE;
    TextureCaps(ddsd);
    try {
        ddsTexture = Use(objDD).CreateSurfaceFromFile(FileName, ddsd);
    } catch (const com::Error&) {
        clean = false;
    }
    try {
        Use(objD3DDevice).SetTexture(0, ddsTexture.get());
    } catch (const com::Error&) {
        clean = false;
    }
    return clean ? VARIANT_TRUE : VARIANT_FALSE;
}

void MainControl_ID6::TextureReloadStep() {
    DebugTrace("Line21");
    // A source that is gone (the host's last LoadPictureFromPictureBox named no box, or the
    // control dropped the host's objects at its end) is a load that fails, not an error
    // that would end this run and every later one with the request still pending.
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (pendingSourceIsPicture_) {
        if (pendingPicture_) loaded = LoadTextureFromSTDPicture(pendingPicture_.get());
    } else if (picPendingTextureSource) {
        com::Variant box(picPendingTextureSource);
        loaded = LoadTextureFromPictureBox(com::Variant::ByRef(box));
    }
    if (loaded == VARIANT_FALSE)
        hosting::MsgBox("ERROR: Could not load texture!", hosting::vbCritical, "ERROR!");
    bTextureReloadPending = VARIANT_FALSE;
}

}  // namespace orvo
