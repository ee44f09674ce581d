#include <gtest/gtest.h>

#include "test_pictures.h"

namespace imaging::test {
namespace {

TEST(Sniff, TellsFormatsByTheirFirstBytes) {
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
        {{'G', 'I', 'F', '8', '9', 'a'}, Format::Unknown},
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

TEST(Open, RejectsATooSmallPitch) {
    const Bytes bmp = MakeBmp({.width = 4, .height = 1, .bitCount = 24, .pixels = Bytes(12, 0)});
    std::string error;
    auto decoder = Decoder::Open(bmp, error);
    ASSERT_NE(decoder, nullptr) << error;
    std::vector<std::uint32_t> rows(8);
    EXPECT_FALSE(decoder->DecodeInto(rows.data(), 3, error));
    EXPECT_NE(error.find("pitch"), std::string::npos) << error;
}

}  // namespace
}  // namespace imaging::test
