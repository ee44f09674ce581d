// hosting::LoadPicture on arbitrary bytes: picture objects as a host loads them, bitmaps and
// the icons and cursors that become mouse pointers. A failure must be one of the picture
// loader's errors; a picture is drawn, and shown as a cursor.
#include <cstdlib>
#include <memory>

#include "backend/headless/headless.h"
#include "com/core/error.h"
#include "hosting/picture.h"
#include "imaging/picture_file.h"
#include "input_file.h"

namespace {

constexpr std::int64_t kMaxFuzzPixels = std::int64_t{1} << 20;

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool installed = [] {
        backend::Install(std::make_unique<backend::Headless>());
        return true;
    }();
    (void)installed;
    std::string error;
    const auto decoder = imaging::Decoder::Open(std::span<const std::uint8_t>(data, size), error);
    if (decoder && std::int64_t{decoder->info().width} * decoder->info().height > kMaxFuzzPixels)
        return 0;

    try {
        const auto picture = hosting::LoadPicture(fuzzing::InputFile(data, size));
        Check(picture && decoder);
        Check(picture->PixelWidth() == decoder->info().width &&
              picture->PixelHeight() == decoder->info().height);
        const backend::CursorImage* cursor = picture->AsCursor();
        Check(cursor && cursor->hotX >= 0 && cursor->hotX < picture->PixelWidth() &&
              cursor->hotY >= 0 && cursor->hotY < picture->PixelHeight());
        backend::Pixels target(16, 16, 0x00808080);
        picture->DrawInto(target, -3, 5);
    } catch (const com::Error& e) {
        Check(e.hr() == com::CTL_E_INVALIDPICTURE || e.hr() == com::CTL_E_FILENOTFOUND ||
              e.hr() == com::AutomationError(75) || e.hr() == com::AutomationError(7));
    }
    return 0;
}
