// A picture file's XMP as the tour check reads it: the packet found in the bytes, its GPano
// properties, and the geometry and heading they give a picture of a made-up size.
#include <cstddef>
#include <cstdint>
#include <span>

#include "panorama/xmp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvo;
    if (size < 2) return 0;
    const std::int32_t width = data[0] + 1, height = data[1] + 1;
    const std::span<const std::uint8_t> bytes(data + 2, size - 2);
    const std::optional<PanoramaXmp> xmp = ParsePanoramaXmp(FindXmpPacket(bytes));
    if (!xmp) return 0;
    if (const auto geometry = GeometryFromXmp(*xmp, width, height)) {
        try {
            (void)LayOut(*geometry, width, height);
        } catch (const GeometryError&) {
        }
    }
    (void)InitialHeadingFromXmp(*xmp, width);
    return 0;
}
