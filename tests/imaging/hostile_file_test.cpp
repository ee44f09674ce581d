// Files that lie about their size or chunk lengths, damaged arithmetic-coded JPEGs and files
// that are not regular files: each fails, soon and cheaply.
#include <gtest/gtest.h>

#include "hostile_files.h"

namespace imaging::test {
namespace {

constexpr int kHuge = 16384;

// Loads through LoadImage, as the snapshot command does; returns the message.
std::string LoadFails(const TempDir& dir, const std::string& name, const Bytes& file) {
    const std::string path = dir.File(name);
    WriteBytes(path, file);
    Image image;
    std::string error;
    EXPECT_FALSE(LoadImage(path, image, error)) << name;
    EXPECT_TRUE(image.argb.empty());
    return error;
}

TEST(HostileFiles, AChunkLengthThatLiesCostsOnlyTheFile) {
    TempDir dir;
    for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT", "iCCP", "prVt"}) {
        SCOPED_TRACE(type);
        const Bytes png = PngWithLyingChunk(type, 0x7FFFFFFF);
        ASSERT_LT(png.size(), 64u);
        // libpng's memory is bounded per decode: had it tried to hold the chunk, the failure
        // would be that bound ("out of memory"), not the end of the data.
        std::string error;
        const auto cost = PeakResidentGrowth([&] { error = LoadFails(dir, "chunk.png", png); });
        EXPECT_NE(error.find("truncated PNG data"), std::string::npos) << error;
        if (cost) {
            EXPECT_LT(*cost, MaxCostOfBadFile(4));
        }
    }
}

TEST(HostileFiles, AStatedSizeThatLiesCostsOnlyTheRowsPresent) {
    TempDir dir;
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"rows.png", LyingPng(kHuge, 8, kHuge, false)},
        {"interlaced.png", LyingPng(kHuge, 8, kHuge, true)},
        {"baseline.jpg", LyingJpeg(kHuge, 16, kHuge, false)},
        {"progressive.jpg", LyingJpeg(kHuge, 16, kHuge, true)},
        {"png.ico", IconAround(LyingPng(kHuge, 8, kHuge, false), false)},
        {"png.cur", IconAround(LyingPng(kHuge, 8, kHuge, false), true)},
        {"runs.bmp", CutRleBmp(kHuge, kHuge)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.file.size(), std::size_t{1} << 20);
        std::string error;
        const auto cost = PeakResidentGrowth([&] { error = LoadFails(dir, c.name, c.file); });
        EXPECT_FALSE(error.empty());
        if (cost) {
            EXPECT_LT(*cost, MaxCostOfBadFile(std::int64_t{kHuge} * kHuge));
        }
    }
}

TEST(HostileFiles, AHugePictureInAFewBytesStillLoads) {
    TempDir dir;
    const std::string path = dir.File("tiny.bmp");
    const Bytes bmp = TinyRleBmp(kHuge, kHuge);
    ASSERT_LT(bmp.size(), 400u);
    WriteBytes(path, bmp);
    Image image;
    std::string error;
    ASSERT_TRUE(LoadImage(path, image, error)) << error;
    ASSERT_EQ(image.width, kHuge);
    ASSERT_EQ(image.height, kHuge);
    const auto at = [&](int x, int y) {
        return image.argb[std::size_t(y) * kHuge + std::size_t(x)];
    };
    EXPECT_EQ(at(0, kHuge - 1), 0xFF0000FFu);  // the one run, on the bottom row
    EXPECT_EQ(at(254, kHuge - 1), 0xFF0000FFu);
    EXPECT_EQ(at(255, kHuge - 1), 0xFF000000u);
    EXPECT_EQ(at(kHuge - 1, 0), 0xFF000000u);
}

TEST(HostileFiles, SpecialFilesFailAtOnce) {
    TempDir dir;
    for (const std::string& path : SpecialFiles(dir)) {
        SCOPED_TRACE(path);
        Bytes bytes;
        std::string error;
        EXPECT_FALSE(ReadFile(path, bytes, error));  // a pipe would block here without O_NONBLOCK
        EXPECT_EQ(error, "not a regular file");
        Image image;
        EXPECT_FALSE(LoadImage(path, image, error));
        EXPECT_NE(error.find(path + ": not a regular file"), std::string::npos) << error;
    }
}

TEST(HostileFiles, DamagedArithmeticCodedJpegsFail) {
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "sequential");
        JpegSpec layout{.width = 96,
                        .height = 512,
                        .quality = 90,
                        .progressive = progressive,
                        .arithmetic = true};
        // Busy content, as in a photograph: smooth gradients code to so few bytes that damage
        // hardly changes how many the decoder takes.
        std::uint32_t seed = 12345;
        layout.samples.resize(96 * 512 * 3);
        for (std::uint8_t& v : layout.samples)
            v = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
        const Bytes jpeg = MakeJpeg(layout);
        JpegSpec huffman = layout;
        huffman.arithmetic = false;
        const Decoded clean = Decode(jpeg);
        ASSERT_TRUE(clean.ok) << clean.error;
        // The same picture as the Huffman-coded one: the entropy coding is lossless.
        EXPECT_EQ(clean.argb, Decode(MakeJpeg(huffman)).argb);

        // Bytes flipped anywhere but in the last rows of blocks, whose damage the arithmetic
        // decoder cannot tell from its normal end.
        std::size_t scan = 0;
        while (scan + 1 < jpeg.size() && !(jpeg[scan] == 0xFF && jpeg[scan + 1] == 0xDA)) ++scan;
        const std::size_t data = scan + 20;
        const std::size_t span = (jpeg.size() - data) * 3 / 4;
        for (std::size_t at = data; at < data + span; at += span / 24) {
            Bytes damaged = jpeg;
            for (std::size_t i = 0; i < 4; ++i) damaged[at + i] ^= 0xA5;
            const Decoded d = Decode(damaged);
            EXPECT_FALSE(d.ok) << "damage at " << at << " of " << jpeg.size();
            EXPECT_NE(d.error.find("corrupt JPEG data"), std::string::npos) << d.error;
        }
        // Cut short, or a marker in the middle of the coded data.
        EXPECT_FALSE(
            Decode(Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(data + span / 2)))
                .ok);
        Bytes marker = jpeg;
        marker[data + span / 3] = 0xFF;
        marker[data + span / 3 + 1] = 0xD4;
        EXPECT_FALSE(Decode(marker).ok);
    }
}

}  // namespace
}  // namespace imaging::test
