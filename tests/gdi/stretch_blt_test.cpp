// Stretched copies: nearest pixel, mirroring by negative sizes, clipping to the destination.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "gdi/gdi.h"

namespace {

// A memory DC holding a bitmap of the given pixels, deleted at the end of the test.
struct MemDC {
    // The bitmap stays selected into the DC for the object's whole life, so drawing through dc can
    // be read back through px().
    HDC dc = 0;
    HBITMAP bitmap = 0;
    explicit MemDC(const backend::Pixels& pixels) {
        dc = CreateCompatibleDC(0);
        bitmap = gdi::CreateBitmapFromPixels(pixels);
        SelectObject(dc, bitmap);
    }
    // With the default fill of 0, a destination pixel that still reads 0 was not drawn, because
    // Ramp never produces 0.
    MemDC(std::int32_t w, std::int32_t h, std::uint32_t fill = 0) : MemDC(backend::Pixels(w, h, fill)) {}
    ~MemDC() {
        // The DC goes first, so the bitmap is no longer selected into it when it is deleted.
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    const backend::Pixels& px() const { return *gdi::BitmapPixels(bitmap); }
    std::vector<std::uint32_t> Row(std::int32_t y) const {
        const auto& p = px();
        // Row y is the width entries from y * width on. They are copied out, so a later draw does
        // not change a row already taken.
        return {p.data.begin() + y * p.width, p.data.begin() + (y + 1) * p.width};
    }
};

// Pixel (x, y) holds 0x10 * y + x + 1, so (1, 1) is 0x12. Values are unique as long as a ramp of
// several rows is at most 16 wide; the wide ramps below have a single row.
backend::Pixels Ramp(std::int32_t w, std::int32_t h) {
    backend::Pixels p(w, h);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) p.at(x, y) = std::uint32_t(0x10 * y + x + 1);
    return p;
}

using Row = std::vector<std::uint32_t>;

TEST(StretchBlt, NearestPixelOneAxisAtATime) {
    struct Case {
        const char* what;
        // A negative width runs leftwards from its start column and includes it: dx 3 with dw -4
        // covers columns 3, 2, 1, 0, and column 3 receives the first source pixel.
        std::int32_t dx, dw, sx, sw;
        Row expected;  // the destination row, 0 where nothing was drawn
    };
    // Source row: 1 2 3 4. Destination row of 6 pixels, initially 0.
    const std::vector<Case> cases = {
        {"one to one", 1, 4, 0, 4, {0, 1, 2, 3, 4, 0}},
        {"enlarged twice: each pixel doubled", 0, 6, 1, 3, {2, 2, 3, 3, 4, 4}},
        {"shrunk: the pixel under each centre", 0, 2, 0, 4, {2, 4, 0, 0, 0, 0}},
        {"negative destination width mirrors", 3, -4, 0, 4, {4, 3, 2, 1, 0, 0}},
        {"negative source width mirrors", 0, 4, 3, -4, {4, 3, 2, 1, 0, 0}},
        {"both negative: no mirror", 3, -4, 3, -4, {1, 2, 3, 4, 0, 0}},
        {"clipped on the left", -2, 4, 0, 4, {3, 4, 0, 0, 0, 0}},
        {"clipped on the right", 4, 4, 0, 4, {0, 0, 0, 0, 1, 2}},
        {"mirrored and clipped", 1, -4, 0, 4, {2, 1, 0, 0, 0, 0}},
        {"source partly outside: those pixels untouched", 0, 4, 2, 4, {3, 4, 0, 0, 0, 0}},
        {"empty destination draws nothing", 0, 0, 0, 4, {0, 0, 0, 0, 0, 0}},
    };
    MemDC src(Ramp(4, 1));
    for (const Case& c : cases) {
        // A fresh destination for each case keeps pixels drawn by one case out of the next one's
        // zeros.
        MemDC dst(6, 1);
        // Clipped and even empty destinations still count as success; only the pixels tell the
        // cases apart.
        EXPECT_TRUE(StretchBlt(dst.dc, c.dx, 0, c.dw, 1, src.dc, c.sx, 0, c.sw, 1, SRCCOPY))
            << c.what;
        EXPECT_EQ(dst.Row(0), c.expected) << c.what;
    }
}

// Every destination pixel samples the source pixel under its centre, floor((i + 1/2)·sw/dw),
// over ratios whose steps carry a remainder from pixel to pixel.
TEST(StretchBlt, EachPixelSamplesTheSourceUnderItsCentre) {
    // Only the first element spells out std::pair; the braced ones after it convert to that type.
    for (const auto& [sw, dw] : {std::pair{7, 3},
                                 {3, 7},
                                 {1000, 999},
                                 {999, 1000},
                                 {640, 1280},
                                 {1281, 1280},
                                 {5, 1},
                                 {1, 5}}) {
        MemDC src(Ramp(sw, 1));
        MemDC dst(dw, 1);
        ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, dw, 1, src.dc, 0, 0, sw, 1, SRCCOPY));
        const Row got = dst.Row(0), from = src.Row(0);
        for (std::int32_t i = 0; i < dw; ++i) {
            // The centre formula with both sides doubled, so integer division does the floor
            // without rounding error. For 7 onto 3 it gives 7/6, 21/6 and 35/6, that is source
            // pixels 1, 3 and 5.
            const auto j = std::size_t((2 * std::int64_t{i} + 1) * sw / (2 * std::int64_t{dw}));
            // The mask drops the top byte of the source value. Ramp values here stop at 1281, so
            // it changes none of them.
            ASSERT_EQ(got[std::size_t(i)], from[j] & 0x00FFFFFFu)
                << sw << " onto " << dw << ", pixel " << i;
        }
    }
}

TEST(StretchBlt, RowsStretchAndMirrorLikeColumns) {
    MemDC src(Ramp(2, 2));  // rows: 1 2 / 17 18
    MemDC dst(2, 4);
    // Height -4 from row 3 fills rows 3, 2, 1, 0 in that order. The samples are source rows 0, 0,
    // 1, 1, so the lower half shows 1 2 and the upper half 17 18.
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 3, 2, -4, src.dc, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(dst.Row(0), (Row{0x11, 0x12}));
    EXPECT_EQ(dst.Row(1), (Row{0x11, 0x12}));
    EXPECT_EQ(dst.Row(2), (Row{1, 2}));
    EXPECT_EQ(dst.Row(3), (Row{1, 2}));
}

TEST(StretchBlt, HugeRectanglesCostOnlyTheVisiblePart) {
    MemDC src(Ramp(2, 2));  // rows: 1 2 / 17 18
    {
        // 2^31 - 1 pixels from -2^30: the visible three fall in the source's second half.
        MemDC dst(3, 2);
        // Column 0 lies 2^30 pixels into the rectangle, and (2^31 + 1) / (2^31 - 1) is just above
        // 1, hence source column 1. Rows work the same way, which gives 0x12 throughout.
        ASSERT_TRUE(StretchBlt(dst.dc, -(1 << 30), -(1 << 30), INT_MAX, INT_MAX, src.dc, 0, 0, 2,
                               2, SRCCOPY));
        EXPECT_EQ(dst.Row(0), (Row{0x12, 0x12, 0x12}));
        EXPECT_EQ(dst.Row(1), (Row{0x12, 0x12, 0x12}));
    }
    {
        // Mirrored from INT_MAX down to 0, one to one: column x samples source column x.
        MemDC dst(3, 3);
        // The width's magnitude, 2^31, does not fit in 32 bits. Three rows from two sample source
        // rows 0, 1 and 1, since the middle centre falls exactly on 1.
        ASSERT_TRUE(StretchBlt(dst.dc, INT_MAX, 0, INT_MIN, 3, src.dc, INT_MAX, 0, INT_MIN, 2,
                               SRCCOPY));
        // Column 2 would sample source column 2, which does not exist, so it keeps its 0.
        EXPECT_EQ(dst.Row(0), (Row{1, 2, 0}));
        EXPECT_EQ(dst.Row(1), (Row{0x11, 0x12, 0}));
        EXPECT_EQ(dst.Row(2), (Row{0x11, 0x12, 0}));
    }
}

TEST(StretchBlt, CopyWithinOneBitmapReadsThePixelsAsTheyWere) {
    MemDC m(Ramp(4, 1));
    // Source and destination overlap by two pixels. Copying in place from left to right would
    // spread the first pixel and give 1 1 1 1.
    ASSERT_TRUE(BitBlt(m.dc, 1, 0, 3, 1, m.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(m.Row(0), (Row{1, 1, 2, 3}));
}

TEST(StretchBlt, RefusesBadHandlesOtherRasterOpsAndEmptySources) {
    MemDC a(2, 2), b(2, 2, 7);
    EXPECT_FALSE(StretchBlt(a.dc, 0, 0, 2, 2, b.dc, 0, 0, 2, 2, 0x00EE0086 /* SRCPAINT */));
    EXPECT_FALSE(StretchBlt(a.dc, 0, 0, 2, 2, 12345, 0, 0, 2, 2, SRCCOPY));
    // A source of zero width has no pixel to sample and is refused, unlike the empty destination
    // above, which succeeds.
    EXPECT_FALSE(StretchBlt(a.dc, 0, 0, 2, 2, b.dc, 0, 0, 0, 2, SRCCOPY));
    // The source is filled with 7, so anything drawn into this row by a refused call would show.
    EXPECT_EQ(a.Row(0), (Row{0, 0}));
}

}  // namespace
