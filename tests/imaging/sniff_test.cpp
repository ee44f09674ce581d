/*
 * Checks how picture data is recognised and refused before decoding starts. Sniff maps the leading
 * bytes to a Format, while Decoder::Open returns null and sets an error for data it does not read,
 * using the optional file name as a further hint. The last test opens a valid bitmap and has
 * DecodeInto refuse the row pitch.
 */
#include <gtest/gtest.h>

#include "test_pictures.h"

namespace imaging::test {
namespace {

TEST(Sniff, TellsFormatsByTheirFirstBytes) {
    // Beside valid signatures stand near misses, such as the TIFF mark II with its 42 stored the
    // other way round. The four 9s fill the RIFF size field, which does not affect the answer.
    const struct {
        Bytes bytes;
        Format format;
    } cases[] = {
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0}, Format::Png},
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A}, Format::Unknown},  // cut signature
        {{0xFF, 0xD8, 0xFF, 0xE0}, Format::Jpeg},
        {{0xFF, 0xD8, 0x00}, Format::Unknown},
        {{'B', 'M', 0, 0}, Format::Bmp},
        {{'B', 'A', 0, 0}, Format::Unknown},  // OS/2 bitmap arrays are not read
        {{0, 0, 1, 0, 1, 0}, Format::Ico},
        {{0, 0, 2, 0, 3, 0}, Format::Cur},
        {{0, 0, 1, 0, 0, 0}, Format::Unknown},  // no entries
        {{0, 0, 3, 0, 1, 0}, Format::Unknown},
        {{'G', 'I', 'F', '8', '9', 'a'}, Format::Gif},
        {{'G', 'I', 'F', '8', '7', 'a'}, Format::Gif},
        {{'G', 'I', 'F', '8', '8', 'a'}, Format::Unknown},
        {{'I', 'I', 42, 0}, Format::Tiff},
        {{'M', 'M', 0, 42}, Format::Tiff},
        {{'I', 'I', 43, 0}, Format::Tiff},  // BigTIFF
        {{'I', 'I', 0, 42}, Format::Unknown},
        {{'R', 'I', 'F', 'F', 9, 9, 9, 9, 'W', 'E', 'B', 'P'}, Format::Webp},
        {{'R', 'I', 'F', 'F', 9, 9, 9, 9, 'W', 'A', 'V', 'E'}, Format::Unknown},
        {{}, Format::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(Sniff(c.bytes), c.format) << FormatName(c.format);
}

TEST(Open, RejectsEmptyAndUnknownData) {
    std::string error;
    EXPECT_EQ(Decoder::Open({}, error), nullptr);
    EXPECT_EQ(error, "empty picture file");
    const Bytes text{'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(Decoder::Open(text, error), nullptr);
    EXPECT_EQ(error, "not a picture file");
}

// The bytes of a literal, NULs included.
template <std::size_t N>
Bytes Text(const char (&text)[N]) {
    // N counts the terminating NUL, which is dropped; a NUL inside the literal stays, as in the 12
    // bytes of the ANI header.
    return Bytes(text, text + N - 1);
}
Bytes Padded(Bytes head) {
    // Gives short heads a common length of 64; a longer one would be cut by resize.
    head.resize(64, 0);
    return head;
}

// Formats that are not read are named from their signatures, and TGA from its name only when
// nothing else matched.
TEST(Open, NamesPictureFormatsThatAreNotRead) {
    const auto ftyp = [](std::string_view major, std::string_view compatible) {
        // The box size, high byte first: size, type, major brand, minor version and one compatible
        // brand, 4 bytes each, make 20.
        Bytes b{0, 0, 0, 20};
        for (std::string_view part :
             {std::string_view("ftyp"), major, std::string_view("\0\0\0\0", 4), compatible})
            b.insert(b.end(), part.begin(), part.end());
        return Padded(b);
    };
    Bytes tga2 = Bytes(40, 0);
    // The length is given because the view would otherwise stop at the NUL. The footer has to be
    // the last 18 bytes, so this file is not padded.
    const std::string_view footer("TRUEVISION-XFILE.\0", 18);
    tga2.insert(tga2.end(), footer.begin(), footer.end());
    // The major brand mif1 does not decide by itself: the compatible brand makes it AVIF or HEIF.
    // The bytes 0, 0, 2, 0 are taken for TGA under x.TGA, upper case included, but not under
    // x.dat.
    const struct {
        Bytes bytes;
        const char* name;
        const char* expected;  // nullptr: "not a picture file"
    } cases[] = {
        {Padded(Text("8BPS")), "x.psd", "PSD"},
        {ftyp("heic", "mif1"), "x.heic", "HEIC"},
        {ftyp("mif1", "avif"), "x.avif", "AVIF"},
        {ftyp("mif1", "miaf"), "x.heif", "HEIF"},
        {ftyp("isom", "mp41"), "x.mp4", nullptr},
        {Padded({0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A}), "x.jp2", "JPEG 2000"},
        {Padded({0xFF, 0x4F, 0xFF, 0x51}), "x.j2k", "JPEG 2000"},
        {Padded({0xFF, 0x0A}), "x.jxl", "JPEG XL"},
        {Padded({0x76, 0x2F, 0x31, 0x01}), "x.exr", "OpenEXR"},
        {Padded(Text("P6\n3 2\n255\n")), "x.ppm", "PNM"},
        {Padded(Text("qoif")), "x.qoi", "QOI"},
        {Padded(Text("DDS ")), "x.dds", "DDS"},
        {Padded(Text("#?RADIANCE\n")), "x.hdr", "Radiance HDR"},
        {Padded(Text("RIFF\x10\0\0\0ACON")), "x.ani", "ANI"},
        {tga2, "picture", "TGA"},
        {Padded({0, 0, 2, 0}), "x.TGA", "TGA"},
        {Padded({0, 0, 2, 0}), "x.dat", nullptr},
        {Padded(Text("8BPS")), "x.tga", "PSD"},  // the signature wins over the name
        {Padded(Text("hello")), "tga", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(Decoder::Open(c.bytes, error, c.name), nullptr);
        const std::string expected =
            c.expected == nullptr
                ? "not a picture file"
                : std::string(c.expected) +
                      " pictures are not read (BMP, PNG, JPEG, GIF, TIFF, WebP, ICO and CUR are)";
        EXPECT_EQ(error, expected);
    }
}

TEST(Open, RejectsATooSmallPitch) {
    const Bytes bmp = MakeBmp({.width = 4, .height = 1, .bitCount = 24, .pixels = Bytes(12, 0)});
    std::string error;
    auto decoder = Decoder::Open(bmp, error);
    ASSERT_NE(decoder, nullptr) << error;
    // Room for 8 pixels, more than the 4 needed, so the refusal comes from the pitch of 3, one
    // less than the width.
    std::vector<std::uint32_t> rows(8);
    EXPECT_FALSE(decoder->DecodeInto(rows.data(), 3, error));
    EXPECT_NE(error.find("pitch"), std::string::npos) << error;
}

}  // namespace
}  // namespace imaging::test
