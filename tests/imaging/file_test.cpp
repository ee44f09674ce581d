/*
 * Checks what happens between a path on disk and decoded pixels, through ReadFile, LoadImage and
 * OpenFile. Each test writes its files into a TempDir of its own. Refusals are matched by words in
 * the message, and successful loads by exact pixels, either worked out by hand or taken from
 * Decode on the same bytes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_pictures.h"

namespace imaging::test {
namespace {

TEST(Files, ReadingFailuresNameTheProblem) {
    TempDir dir;
    WriteBytes(dir.File("empty.bmp"), {});
    WriteBytes(dir.File("notes.txt"), {'h', 'i', '\n'});
    WriteBytes(dir.File("old.tga"), {0, 0, 2, 0, 0, 0, 0, 0});  // TGA files have no signature
    const struct {
        std::string path;
        const char* message;
    } cases[] = {
        {dir.File("missing.png"), "file not found"},
        {dir.path(), "is a directory"},
        {dir.File("empty.bmp"), "empty file"},
        {dir.File("notes.txt"), "not a picture file"},
        {dir.File("old.tga"), "TGA pictures are not read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Starts with recognisable values, so that a load which clears or partly fills the image
        // before it fails is caught by the checks below.
        Image out{.width = 9, .height = 9, .argb = {1, 2, 3}, .hotX = 4, .hotY = 5};
        std::string error;
        EXPECT_FALSE(LoadImage(c.path, out, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        // Left as it was.
        EXPECT_EQ(out.width, 9);
        EXPECT_EQ(out.argb, (std::vector<std::uint32_t>{1, 2, 3}));
        EXPECT_EQ(out.hotY, 5);
    }
}

TEST(Files, UnreadableFileFails) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    TempDir dir;
    const std::string path = dir.File("locked.png");
    WriteBytes(path, {1, 2, 3});
    // Mode 0 takes read permission from the owner too; without it ReadFile would get the three
    // bytes, since it is the decoder that cares what they mean.
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    Bytes bytes;
    std::string error;
    EXPECT_FALSE(ReadFile(path, bytes, error));
    EXPECT_NE(error.find("permission denied"), std::string::npos) << error;
}

TEST(Files, LoadImageDecodesAndKeepsTheHotSpot) {
    TempDir dir;
    // A cursor whose only picture is a 2 x 1 24-bit DIB with an empty mask.
    DibSpec dib{.width = 2, .height = 2, .bitCount = 24};
    // Pixels are stored blue, green, red, so 30 20 10 becomes 0xFF102030. Two pixels take 6 bytes,
    // padded to 8, and the last 4 bytes are the mask row. The DIB's height is 2 because it counts
    // the colour row and the mask row together.
    dib.pixels = {0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0, 0, 0, 0, 0, 0};
    const Bytes data = MakeDib(dib);
    // The header says type 2 (cursor) with one entry; the entry gives 2 x 1 pixels and the hot
    // spot (1, 0).
    Bytes cur{0, 0, 2, 0, 1, 0, 2, 1, 0, 0, 1, 0, 0, 0};
    // The entry ends with the data's size and offset, low byte first. The offset is 22: a 6-byte
    // header plus one 16-byte entry.
    for (std::uint32_t v : {static_cast<std::uint32_t>(data.size()), 22u})
        for (int i = 0; i < 4; ++i) cur.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    cur.insert(cur.end(), data.begin(), data.end());
    WriteBytes(dir.File("pointer.cur"), cur);

    Image image;
    std::string error;
    ASSERT_TRUE(LoadImage(dir.File("pointer.cur"), image, error)) << error;
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 1);
    EXPECT_EQ(image.hotX, 1);
    EXPECT_EQ(image.hotY, 0);
    EXPECT_EQ(image.argb, (std::vector<std::uint32_t>{0xFF102030, 0xFF405060}));
}

}  // namespace
}  // namespace imaging::test

namespace imaging::test {
namespace {

// OpenFile reads a PNG as it decodes and every other format whole; either way the pixels are
// those of the bytes, and a file that cannot be read is told apart from one that is no picture.
TEST(Files, OpenFileDecodesAsTheBytesDoAndSaysWhyItFailed) {
    TempDir dir;
    PngSpec png{.width = 300, .height = 700, .colorType = 2, .bitDepth = 8, .interlaced = true};
    // Neighbouring rows always differ, so a row put in the wrong place by the interlace passes
    // shows in the comparison.
    for (int y = 0; y < png.height; ++y) {
        Bytes row(static_cast<std::size_t>(png.width) * 3);
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] =
                static_cast<std::uint8_t>((i * 31 + static_cast<std::size_t>(y) * 17) ^ (i >> 3));
        png.rows.push_back(row);
    }
    JpegSpec jpeg{.width = 40, .height = 30};
    jpeg.samples = Gradient(40, 30, 3);
    for (const Bytes& file : {MakePng(png), MakeJpeg(jpeg)}) {
        const std::string path = dir.File("picture");
        WriteBytes(path, file);
        std::string error;
        bool unreadable = true;
        const auto decoder = OpenFile(path, error, unreadable);
        ASSERT_TRUE(decoder) << error;
        const Decoded expected = Decode(file, 0);
        ASSERT_TRUE(expected.ok);
        std::vector<std::uint32_t> rows(expected.argb.size());
        // Twice: each decode reads the file again from its start.
        for (int pass = 0; pass < 2; ++pass) {
            // Rows are spaced by the picture's width, so they lie back to back as in
            // expected.argb.
            ASSERT_TRUE(decoder->DecodeInto(rows.data(), expected.info.width, error)) << error;
            EXPECT_EQ(rows, expected.argb);
        }
    }

    const struct {
        std::string path;
        bool unreadable;
        const char* message;
    } failures[] = {
        {dir.File("missing.png"), true, "file not found"},
        {"/dev/zero", true, "not a regular file"},
        {dir.File("notes.txt"), false, "not a picture file"},
        {dir.File("cut.png"), false, "truncated PNG data"},
        {dir.File("old.TGA"), false, "TGA pictures are not read"},
    };
    WriteBytes(dir.File("notes.txt"), {'h', 'i'});
    WriteBytes(dir.File("old.TGA"), {0, 0, 2, 0, 0, 0, 0, 0});
    const Bytes whole = MakePng(png);
    // Twenty bytes hold the signature, the IHDR chunk's length and type, and the width. That is
    // enough to be known as a PNG, but the header breaks off before the height.
    WriteBytes(dir.File("cut.png"), Bytes(whole.begin(), whole.begin() + 20));
    for (const auto& f : failures) {
        SCOPED_TRACE(f.path);
        std::string error;
        // Starts as the opposite of what is expected, so OpenFile has to set it in both cases.
        bool unreadable = !f.unreadable;
        EXPECT_FALSE(OpenFile(f.path, error, unreadable));
        EXPECT_EQ(unreadable, f.unreadable);
        EXPECT_NE(error.find(f.message), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace imaging::test
