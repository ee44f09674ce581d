// Picture formats that are not read, told by their signatures, so that a message can say what
// a file is rather than that it is no picture at all.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "imaging/picture_file.h"

namespace imaging {

namespace {

using Bytes = std::span<const std::uint8_t>;

bool At(Bytes bytes, std::size_t offset, std::string_view magic) {
    return bytes.size() >= offset + magic.size() &&
           std::memcmp(bytes.data() + offset, magic.data(), magic.size()) == 0;
}

// An ISO base media file (the ftyp box first): HEIF pictures and AVIF among them, told by
// their brands. Other brands (video) are no picture.
const char* IsoMediaPicture(Bytes bytes) {
    if (!At(bytes, 4, "ftyp") || bytes.size() < 16) return nullptr;
    const std::size_t boxSize = (std::size_t{bytes[0]} << 24) | (std::size_t{bytes[1]} << 16) |
                                (std::size_t{bytes[2]} << 8) | bytes[3];
    const std::size_t end = std::min(bytes.size(), std::max<std::size_t>(boxSize, 16));
    bool heif = false;
    // The major brand at 8, the minor version at 12, then the compatible brands.
    for (std::size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
        const std::string_view brand(reinterpret_cast<const char*>(bytes.data() + at), 4);
        if (brand == "avif" || brand == "avis") return "AVIF";
        if (brand == "heic" || brand == "heix" || brand == "heim" || brand == "heis" ||
            brand == "hevc" || brand == "hevx")
            return "HEIC";
        if (brand == "mif1" || brand == "msf1") heif = true;
    }
    return heif ? "HEIF" : nullptr;
}

// Netpbm: P1 to P7 (PAM) and PF/Pf (floating point), then white space.
bool IsNetpbm(Bytes bytes) {
    if (bytes.size() < 3 || bytes[0] != 'P') return false;
    const bool kind = (bytes[1] >= '1' && bytes[1] <= '7') || bytes[1] == 'F' || bytes[1] == 'f';
    return kind && std::isspace(bytes[2]) != 0;
}

// TGA files have no signature at the start; version 2 ends with one.
bool HasTgaFooter(Bytes bytes) {
    static constexpr char kFooter[] = "TRUEVISION-XFILE.";  // then '\0'
    return bytes.size() >= 26 &&
           At(bytes, bytes.size() - 18, std::string_view(kFooter, sizeof kFooter));
}

bool HasTgaExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.find('/', dot) != std::string_view::npos)
        return false;
    std::string ext(name.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return ext == "tga" || ext == "tpic" || ext == "icb" || ext == "vda" || ext == "vst";
}

}  // namespace

const char* UnreadFormatName(std::span<const std::uint8_t> bytes, std::string_view fileName) {
    static constexpr std::uint8_t kJp2[] = {0,   0,   0,    0x0C, 'j',  'P',
                                            ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    static constexpr std::uint8_t kJxl[] = {0,   0,   0,    0x0C, 'J',  'X',
                                            'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    static constexpr std::uint8_t kMng[] = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static constexpr std::uint8_t kJng[] = {0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const auto starts = [&](const auto& magic) {
        return bytes.size() >= sizeof magic && std::memcmp(bytes.data(), magic, sizeof magic) == 0;
    };
    const auto startsWith = [&](std::initializer_list<std::uint8_t> magic) {
        return bytes.size() >= magic.size() &&
               std::equal(magic.begin(), magic.end(), bytes.begin());
    };
    if (At(bytes, 0, "8BPS")) return "PSD";
    if (const char* iso = IsoMediaPicture(bytes)) return iso;
    if (starts(kJp2) || startsWith({0xFF, 0x4F, 0xFF, 0x51})) return "JPEG 2000";
    if (starts(kJxl) || startsWith({0xFF, 0x0A})) return "JPEG XL";
    if (startsWith({0x76, 0x2F, 0x31, 0x01})) return "OpenEXR";
    if (At(bytes, 0, "qoif")) return "QOI";
    if (At(bytes, 0, "DDS ")) return "DDS";
    if (At(bytes, 0, "#?RADIANCE") || At(bytes, 0, "#?RGBE")) return "Radiance HDR";
    if (At(bytes, 0, "gimp xcf")) return "XCF";
    if (At(bytes, 0, "icns")) return "ICNS";
    if (startsWith({'B', 'P', 'G', 0xFB})) return "BPG";
    if (starts(kMng)) return "MNG";
    if (starts(kJng)) return "JNG";
    if (At(bytes, 0, "RIFF") && At(bytes, 8, "ACON")) return "ANI";
    if (IsNetpbm(bytes)) return "PNM";
    if (HasTgaFooter(bytes)) return "TGA";
    if (HasTgaExtension(fileName)) return "TGA";
    return nullptr;
}

}  // namespace imaging
