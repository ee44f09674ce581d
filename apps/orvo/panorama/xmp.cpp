/*
 * Turns the panorama metadata in a picture file's bytes into viewing angles, in steps the caller
 * chains: FindXmpPacket cuts the XMP text out, ParsePanoramaXmp reads its properties through
 * Exiv2, and GeometryFromXmp and InitialHeadingFromXmp compute from them without looking at the
 * file again. Properties that are absent stay nullopt until those last two put defaults in their
 * place. Exiv2 is the only shared state, set up once on first use.
 */
#include "panorama/xmp.h"

#include <cmath>
#include <exiv2/exiv2.hpp>
#include <mutex>
#include <string_view>

namespace orvo {

namespace {

// The length is given because the signature ends in a NUL that belongs to it: 28 characters and
// the NUL make 29. Built from the literal alone, the view would stop before the NUL.
constexpr std::string_view kXmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);

std::string_view AsText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The packet among a JPEG's segments before its scan data.
std::string JpegPacket(std::span<const std::uint8_t> bytes) {
    // Starts past the two bytes of the start-of-image marker, which FindXmpPacket has checked.
    std::size_t at = 2;
    while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
        const std::uint8_t marker = bytes[at + 1];
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01 ||
            marker == 0xFF) {
            ++at;  // markers without a length, and fill bytes
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) break;  // the scan: no metadata after it
        const std::size_t length = std::size_t{bytes[at + 2]} << 8 | bytes[at + 3];
        // The length counts its own two bytes but not the marker. With length 16 the body is the
        // 14 bytes from at + 4, and the next segment starts at at + 18. A length below 2 would
        // make length - 2 wrap around.
        if (length < 2 || at + 2 + length > bytes.size()) break;
        const std::string_view body = AsText(bytes.subspan(at + 4, length - 2));
        if (marker == 0xE1 && body.starts_with(kXmpSignature))
            return std::string(body.substr(kXmpSignature.size()));
        at += 2 + length;
    }
    return {};
}

std::optional<double> Number(const Exiv2::XmpData& data, const char* key) {
    const auto it = data.findKey(Exiv2::XmpKey(key));
    if (it == data.end()) return std::nullopt;
    const std::string text = it->toString();
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod also accepts "inf" and "nan", which are refused here so that they cannot reach the
    // geometry sums.
    if (end == text.c_str() || !std::isfinite(v)) return std::nullopt;
    return v;
}

void QuietExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

}  // namespace

std::string FindXmpPacket(std::span<const std::uint8_t> bytes) {
    // A JPEG is searched by its segments alone; it does not fall back to the text search below.
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) return JpegPacket(bytes);
    const std::string_view text = AsText(bytes);
    const std::size_t begin = text.find("<x:xmpmeta");
    if (begin == std::string_view::npos) return {};
    constexpr std::string_view kEnd = "</x:xmpmeta>";
    const std::size_t end = text.find(kEnd, begin);
    if (end == std::string_view::npos) return {};
    // The packet includes its closing tag, hence the added size of kEnd.
    return std::string(text.substr(begin, end + kEnd.size() - begin));
}

std::optional<PanoramaXmp> ParsePanoramaXmp(const std::string& packet) {
    // A cheap text test that spares pictures without panorama properties the Exiv2 set-up and a
    // full parse.
    if (packet.find("ns.google.com/photos/1.0/panorama/") == std::string::npos) return std::nullopt;
    QuietExiv2();
    Exiv2::XmpData data;
    try {
        if (Exiv2::XmpParser::decode(data, packet) != 0) return std::nullopt;
        PanoramaXmp x;
        if (const auto it = data.findKey(Exiv2::XmpKey("Xmp.GPano.ProjectionType"));
            it != data.end())
            x.projectionType = it->toString();
        x.fullWidth = Number(data, "Xmp.GPano.FullPanoWidthPixels");
        x.fullHeight = Number(data, "Xmp.GPano.FullPanoHeightPixels");
        x.croppedWidth = Number(data, "Xmp.GPano.CroppedAreaImageWidthPixels");
        x.croppedHeight = Number(data, "Xmp.GPano.CroppedAreaImageHeightPixels");
        x.croppedLeft = Number(data, "Xmp.GPano.CroppedAreaLeftPixels");
        x.croppedTop = Number(data, "Xmp.GPano.CroppedAreaTopPixels");
        x.poseHeading = Number(data, "Xmp.GPano.PoseHeadingDegrees");
        x.initialViewHeading = Number(data, "Xmp.GPano.InitialViewHeadingDegrees");
        return x;
    } catch (const std::exception&) {
        return std::nullopt;  // Exiv2's errors are std::exceptions too
    }
}

std::optional<PanoramaGeometry> GeometryFromXmp(const PanoramaXmp& x, std::int32_t width,
                                                std::int32_t height) {
    PanoramaGeometry g;
    if (x.projectionType == "equirectangular")
        g.projection = Projection::Equirectangular;
    else if (x.projectionType != "cylindrical")
        return std::nullopt;
    // The cropped area is in the full panorama's pixels, which a resized picture no longer has.
    const double croppedWidth = x.croppedWidth.value_or(width);
    const double croppedHeight = x.croppedHeight.value_or(height);
    const double fullWidth = x.fullWidth.value_or(croppedWidth);
    // Written as a negated "all hold", so a NaN fails it as well as a zero or negative size.
    if (!(croppedWidth > 0 && croppedHeight > 0 && fullWidth >= croppedWidth)) return std::nullopt;
    // A crop 4000 wide out of a full 8000 covers 180 degrees. With no full width given, the crop
    // counts as the whole turn, 360.
    g.hfov = 360 * croppedWidth / fullWidth;
    const double scale = height / croppedHeight;
    if (x.fullHeight) {
        const double fullHeight = *x.fullHeight;
        const double top = x.croppedTop.value_or((fullHeight - croppedHeight) / 2);
        if (!(fullHeight >= croppedHeight && top >= 0 && top + croppedHeight <= fullHeight))
            return std::nullopt;
        // The horizon is the full panorama's middle row, measured down from the picture's top in
        // the picture's own pixels. Full height 4000, crop height 2000, top 500 and a picture 1000
        // high give (2000 - 500) * 0.5 = 750.
        g.horizon = (fullHeight / 2 - top) * scale;
        if (g.projection == Projection::Equirectangular) g.vfov = 180 * croppedHeight / fullHeight;
    }
    return g;
}

std::optional<double> InitialHeadingFromXmp(const PanoramaXmp& x, std::int32_t width) {
    if (!x.initialViewHeading) return std::nullopt;
    const double croppedWidth = x.croppedWidth.value_or(width);
    const double fullWidth = x.fullWidth.value_or(croppedWidth);
    if (!(croppedWidth > 0 && fullWidth > 0)) return std::nullopt;
    // The full panorama's centre faces the pose heading; the picture starts croppedLeft in.
    const double centre = 180 - 360 * x.croppedLeft.value_or(0) / fullWidth;
    const double h = centre + *x.initialViewHeading - x.poseHeading.value_or(0);
    // The inner fmod leaves a value between -360 and 360; adding 360 and reducing again brings it
    // into 0 to 360. With full width 8000, left 2000, initial heading 350 and pose 10, centre is
    // 90, h is 430 and the result 70.
    return std::fmod(std::fmod(h, 360) + 360, 360);
}

}  // namespace orvo
