/*
 * Checks the row counts a decode reports to the observer that a ScopedRowProgress has put in
 * force. The helpers make pictures of 1000 rows in the various formats, and Into turns a list into
 * an observer that records each (done, total) pair. The tests then read the list: counts must grow
 * up to the total, the innermost scope must be the one told, another thread's decode must stay
 * unheard, and a failed decode must not reach the total.
 */
#include "imaging/row_progress.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "format_writers.h"
#include "hostile_files.h"
#include "test_pictures.h"

namespace imaging::test {
namespace {

using Reports = std::vector<std::pair<std::int64_t, std::int64_t>>;

constexpr int kWidth = 8;
// Many rows to report on, yet little data at a width of 8. The height does not fit the one-byte
// field of an icon entry.
constexpr int kHeight = 1000;

// The observer holds a reference, so the list must outlive the scope it is given to.
RowProgress Into(Reports& reports) {
    return [&reports](std::int64_t done, std::int64_t total) { reports.emplace_back(done, total); };
}

Bytes GreyPng(bool interlaced) {
    PngSpec s{.width = kWidth, .height = kHeight, .colorType = 0, .interlaced = interlaced};
    for (int y = 0; y < kHeight; ++y) s.rows.push_back(Bytes(kWidth, static_cast<std::uint8_t>(y)));
    return MakePng(s);
}

Bytes ColourJpeg(bool progressive) {
    return MakeJpeg({.width = kWidth,
                     .height = kHeight,
                     .progressive = progressive,
                     .samples = Gradient(kWidth, kHeight, 3)});
}

Bytes Bmp24() {
    DibSpec s{.width = kWidth, .height = kHeight, .bitCount = 24};
    s.pixels = PackRows(kWidth, kHeight, 24, false,
                        [](int x, int y) { return std::uint32_t(x * 30 + y); });
    return MakeBmp(s);
}

// An icon whose one picture is a 32-bit DIB without a mask.
Bytes DibIcon() {
    // Doubled height as icons need, though no mask rows follow; the alpha of 0x80 set below makes
    // the mask unnecessary.
    DibSpec s{.width = kWidth, .height = 2 * kHeight, .bitCount = 32};
    s.pixels = PackRows(kWidth, kHeight, 32, false,
                        [](int, int y) { return 0x80000000u | std::uint32_t(y); });
    const Bytes dib = MakeDib(s);
    Bytes icon{0, 0, 1, 0, 1, 0, kWidth, 0 /* 256 or taller */, 0, 0, 1, 0, 32, 0};
    // The payload size, then its offset 22 = 6 header bytes + 16 entry bytes, both little-endian.
    for (std::uint32_t v : {static_cast<std::uint32_t>(dib.size()), 22u})
        for (int i = 0; i < 4; ++i) icon.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    icon.insert(icon.end(), dib.begin(), dib.end());
    return icon;
}

// Noise, so that the file is large enough to come in several pieces.
std::vector<std::uint32_t> Noise(int width) {
    std::vector<std::uint32_t> argb(std::size_t(width) * kHeight);
    std::uint32_t seed = 1;
    // The seed is fixed, so the noise is the same in each run. The unsigned arithmetic may wrap;
    // the shift drops the low bits, the least random ones of such a generator, and leaves the top
    // byte to full alpha.
    for (std::uint32_t& p : argb) p = 0xFF000000u | ((seed = seed * 1664525u + 1013904223u) >> 8);
    return argb;
}

TiffSpec GreyTiff(bool tiled) {
    TiffSpec s{.width = kWidth,
               .height = kHeight,
               .photometric = 1,
               .samples = 1,
               .compression = 5,
               .tiled = tiled};
    // Wraps at 256: (7, 250) gives 1.
    s.sample = [](int x, int y, int) { return static_cast<std::uint32_t>(x + y) & 0xFF; };
    return s;
}

GifSpec StripedGif(bool interlaced) {
    GifSpec s{.screenWidth = kWidth,
              .screenHeight = kHeight,
              .width = kWidth,
              .height = kHeight,
              .palette = {0, 0xFFFFFF},
              .interlaced = interlaced};
    // Whole rows alternate: pixels 0 to 7 get index 0, pixels 8 to 15 index 1.
    for (int i = 0; i < kWidth * kHeight; ++i)
        s.indices.push_back(static_cast<std::uint8_t>(i / kWidth % 2));
    return s;
}

// Every decoder, and each way a decoder fills its rows (bottom-up runs, passes, scans).
TEST(RowProgress, EveryFormatReportsGrowingCountsEndingAtTheTotal) {
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"BMP", Bmp24()},
        {"run-length BMP", TinyRleBmp(kWidth, kHeight)},
        {"icon DIB", DibIcon()},
        {"icon PNG", IconAround(GreyPng(false), false)},
        {"PNG", GreyPng(false)},
        {"interlaced PNG", GreyPng(true)},
        {"JPEG", ColourJpeg(false)},
        {"progressive JPEG", ColourJpeg(true)},
        {"TIFF strips", MakeTiff(GreyTiff(false))},
        {"TIFF tiles", MakeTiff(GreyTiff(true))},
        {"GIF", MakeGif(StripedGif(false))},
        {"interlaced GIF", MakeGif(StripedGif(true))},
        {"lossless WebP", MakeWebp(64, kHeight, Noise(64), true)},
        {"lossy WebP", MakeWebp(64, kHeight, Noise(64), false, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reports reports;
        Decoded decoded;
        {
            // The observer is in force for the Decode call and gone before the list is examined.
            ScopedRowProgress scope(Into(reports));
            decoded = Decode(c.file);
        }
        ASSERT_TRUE(decoded.ok) << decoded.error;
        ASSERT_EQ(decoded.info.height, kHeight);
        // The start, the end and at least one count between them.
        ASSERT_GE(reports.size(), 3u);
        EXPECT_EQ(reports.front().first, 0);
        EXPECT_EQ(reports.back().first, kHeight);
        for (std::size_t i = 0; i < reports.size(); ++i) {
            EXPECT_EQ(reports[i].second, kHeight);
            if (i > 0) {
                // Strictly growing, so an interlaced or progressive file must not start counting
                // anew with a further pass.
                EXPECT_GT(reports[i].first, reports[i - 1].first) << "report " << i;
            }
        }
        // Told every tenth of the rows or so, not of every row.
        EXPECT_LE(reports.size(), 110u);
    }
}

TEST(RowProgress, ScopesNestAndEnd) {
    const Bytes png = GreyPng(false);
    Reports outer, inner;
    {
        ScopedRowProgress outerScope(Into(outer));
        {
            // The scope opened last hides the one around it until it ends.
            ScopedRowProgress innerScope(Into(inner));
            ASSERT_TRUE(Decode(png).ok);
        }
        EXPECT_FALSE(inner.empty());
        EXPECT_TRUE(outer.empty()) << "the inner observer is the one told";
        {
            ScopedRowProgress quiet(RowProgress{});
            ASSERT_TRUE(Decode(png).ok);
        }
        EXPECT_TRUE(outer.empty()) << "an empty observer keeps its scope quiet";
        ASSERT_TRUE(Decode(png).ok);
        EXPECT_FALSE(outer.empty()) << "the outer observer is back";
    }
    // Both scopes are gone by now, so a further decode must leave both lists untouched.
    const Reports before = outer;
    const std::size_t innerBefore = inner.size();
    ASSERT_TRUE(Decode(png).ok);
    EXPECT_EQ(outer, before);
    EXPECT_EQ(inner.size(), innerBefore);
}

TEST(RowProgress, ObserversBelongToTheirThread) {
    Reports mine;
    // Stays open on this thread while the other one decodes, so a report that crossed over would
    // show up in the list.
    ScopedRowProgress scope(Into(mine));
    bool otherOk = false;
    std::thread other([&] { otherOk = Decode(GreyPng(false)).ok; });
    // Joining first lets otherOk and the list be read without a data race.
    other.join();
    EXPECT_TRUE(otherOk);
    EXPECT_TRUE(mine.empty());
}

TEST(RowProgress, AFailedDecodeStopsShortOfTheTotal) {
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"PNG", LyingPng(kWidth, kHeight / 2, kHeight, false)},
        {"JPEG", LyingJpeg(kWidth, kHeight / 2, kHeight, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reports reports;
        ScopedRowProgress scope(Into(reports));
        EXPECT_FALSE(Decode(c.file).ok);
        ASSERT_FALSE(reports.empty());
        // Some rows are reported before the failure, but 1000 must not be, since that count stands
        // for a finished picture.
        EXPECT_GT(reports.back().first, 0);
        EXPECT_LT(reports.back().first, kHeight);
    }
}

}  // namespace
}  // namespace imaging::test
