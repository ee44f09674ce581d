// Texture loading, picture sources and copies of the rendered view.
//
// Not built yet: these arrive with the images work. Until then each member fails with a
// "not implemented" status that names what is missing, and the copy step of the frame loop
// leaves its requests pending.
#include "com/error.h"
#include "control/main_control.h"

namespace orvo {

namespace {
[[noreturn]] void NotYet(const char* member) {
    com::Raise(com::E_NOTIMPL, std::string(member) + " is not available in this build yet");
}
}  // namespace

void MainControl_ID6::LoadPictureFromSTDPicture(com::IDispatch*, const std::string&) {
    NotYet("LoadPictureFromSTDPicture");
}
void MainControl_ID6::LoadPictureFromPictureBox(com::Variant&) {
    NotYet("LoadPictureFromPictureBox");
}
void MainControl_ID6::BltToPicBox(com::Variant&) { NotYet("BltToPicBox"); }
VARIANT_BOOL MainControl_ID6::LoadTextureFromSTDPicture(com::IDispatch*) {
    NotYet("LoadTextureFromSTDPicture");
}
VARIANT_BOOL MainControl_ID6::LoadTextureFromPictureBox(const com::Variant&) {
    NotYet("LoadTextureFromPictureBox");
}
VARIANT_BOOL MainControl_ID6::LoadTextureFromFile(const std::string&) {
    NotYet("LoadTextureFromFile");
}
VARIANT_BOOL MainControl_ID6::LoadTexture(const std::string&) { NotYet("LoadTexture"); }

// The copy step of the frame loop: requested copies of the back buffer.
void MainControl_ID6::CopyStep() {}

}  // namespace orvo
