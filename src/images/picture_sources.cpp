// The host hands over its panorama picture: the size is recorded in twips and a texture
// reload is requested for the next frame.
#include "com/core/dispatch.h"
#include "com/core/error.h"
#include "control/viewer/main_control.h"
#include "hosting/picture.h"
#include "images/mod_dx_functions.h"

namespace orvo {

namespace late = com::late;

namespace {
constexpr std::int16_t kHimetric = 8;
constexpr std::int16_t kTwips = 1;
}  // namespace

com::ComPtr<com::IDispatch> MainControl_ID6::RequirePictureBox(const com::Variant& argument) {
    // Anything but one of the runtime's picture boxes is the wrong type for this parameter.
    const com::Variant& v = argument.Deref();
    if (!v.IsObject()) com::Raise(com::CTL_E_TYPEMISMATCH);
    com::ComPtr<com::IUnknown> object = v.AsUnknown();
    // An empty reference is a valid picture-box reference; reading its members fails later.
    if (!object) return {};
    if (!object.As<hosting::PictureBox>()) com::Raise(com::CTL_E_TYPEMISMATCH);
    return v.AsDispatch();
}

com::Variant MainControl_ID6::RequirePicture(com::IDispatch* argument) {
    // A picture-object parameter takes picture objects only; an empty reference passes
    // here and fails where its members are read.
    if (argument) {
        com::ComPtr<com::IDispatch> object(argument);
        if (!object.As<hosting::IPictureDisp>()) com::Raise(com::CTL_E_TYPEMISMATCH);
    }
    return com::Variant(argument);
}

void MainControl_ID6::LoadPictureFromPictureBox(com::Variant& PicBoxRef) {
    picPendingTextureSource = RequirePictureBox(PicBoxRef);
    pendingSourceIsPicture_ = false;
    const com::Variant image = late::Get(PicBoxRef, "Image");
    lPanoramaWidth =
        ScaleRounded(PicBoxRef, "ScaleX", late::Get(image, "Width").ToR4(), kHimetric, kTwips);
    lPanoramaHeight =
        ScaleRounded(PicBoxRef, "ScaleY", late::Get(image, "Height").ToR4(), kHimetric, kTwips);
    bTextureReloadPending = VARIANT_TRUE;
}

void MainControl_ID6::LoadPictureFromSTDPicture(com::IDispatch* stdPictureRef,
                                                const std::string& /*sTempFolder*/) {
    // The temporary folder is accepted and not used: nothing is written anywhere.
    const com::Variant picture = RequirePicture(stdPictureRef);
    const com::Variant converter = GetPictureBoxRef();
    const float w = static_cast<float>(late::GetById(picture, 4).ToI4());
    lPanoramaWidth = ScaleRounded(converter, "ScaleX", w, kHimetric, kTwips);
    const float h = static_cast<float>(late::GetById(picture, 5).ToI4());
    lPanoramaHeight = ScaleRounded(converter, "ScaleY", h, kHimetric, kTwips);
    // The reload step makes the texture from this picture, as it would from a picture box.
    pendingPicture_ = com::ComPtr<com::IDispatch>(stdPictureRef);
    pendingSourceIsPicture_ = true;
    bTextureReloadPending = VARIANT_TRUE;
}

}  // namespace orvo
