// Blt: nearest-pixel stretching, clipping that keeps the mapping, invalid rectangles,
// format conversion, and the clipper on the primary surface.
#include <functional>

#include "dx7/ddraw/blt.h"
#include "dx7_fixture.h"

namespace dx7test {
namespace {

using dx7::PixelFormat;

class BltTest : public Dx7Test {
protected:
    // A one-row surface whose pixel i holds colour 0xFF000000 | (i + 1).
    com::ComPtr<DirectDrawSurface7> Row(std::int32_t w, PixelFormat f = PixelFormat::X8R8G8B8) {
        auto s = Surface(w, 1, f);
        for (std::int32_t i = 0; i < w; ++i) s->SetPixel(i, 0, 0xFF000000u | std::uint32_t(i + 1));
        return s;
    }
    // Which source pixel (0-based, -1 for untouched) each destination column shows.
    static std::vector<int> Columns(DirectDrawSurface7& s, std::int32_t y = 0) {
        std::vector<int> out;
        for (std::int32_t x = 0; x < s.Width(); ++x) out.push_back(int(s.GetPixel(x, y) & 0xFFFF) - 1);
        return out;
    }
};

TEST_F(BltTest, StretchTakesTheSourcePixelUnderEachDestinationCentre) {
    struct Case {
        std::int32_t srcW, destW;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {2, 4, {0, 0, 1, 1}},
        {4, 2, {1, 3}},        // centres 1.0 and 3.0 fall on pixel starts
        {3, 2, {0, 2}},        // centres 0.75, 2.25
        {3, 5, {0, 0, 1, 2, 2}},
        {5, 5, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        auto src = Row(c.srcW);
        auto dst = Surface(c.destW, 1);
        RECT d{0, 0, c.destW, 1}, s{0, 0, c.srcW, 1};
        EXPECT_EQ(dst->Blt(d, src.get(), s, DDBLT_WAIT), DD_OK);
        EXPECT_EQ(Columns(*dst), c.expected) << c.srcW << " -> " << c.destW;
    }
}

TEST_F(BltTest, ClippingAtTheSurfaceEdgeKeepsTheMappingOfTheVisiblePart) {
    auto src = Row(4);
    auto dst = Surface(6, 2);
    // 4 pixels stretched over 8 starting at x = -3: columns 0..4 show the last 5 of 8.
    RECT d{-3, 0, 5, 1}, s{0, 0, 4, 1};
    EXPECT_EQ(dst->Blt(d, src.get(), s, 0), DD_OK);
    EXPECT_EQ(Columns(*dst), (std::vector<int>{1, 2, 2, 3, 3, -1}));
    // Rows below the destination are not touched; off-surface rows are cut too.
    EXPECT_EQ(Columns(*dst, 1), std::vector<int>(6, -1));
    RECT below{0, 1, 6, 50};
    EXPECT_EQ(dst->Blt(below, src.get(), s, 0), DD_OK);
    EXPECT_EQ(Columns(*dst, 1), (std::vector<int>{0, 1, 1, 2, 3, 3}));  // 4 over 6
    // Entirely outside: accepted, nothing written.
    RECT away{100, 100, 104, 101};
    EXPECT_EQ(dst->Blt(away, src.get(), s, 0), DD_OK);
}

TEST_F(BltTest, UnstretchedWholeRowsCutAtTheTopAndBottomKeepTheirRows) {
    // Rows of pixel (x, y) = y << 8 | x; the destination starts two rows above the surface.
    auto src = Surface(3, 6);
    for (std::int32_t y = 0; y < 6; ++y)
        for (std::int32_t x = 0; x < 3; ++x)
            src->SetPixel(x, y, 0xFF000000u | std::uint32_t(y << 8 | x));
    auto dst = Surface(3, 3);
    RECT d{0, -2, 3, 4}, s{0, 0, 3, 6};
    EXPECT_EQ(dst->Blt(d, src.get(), s, 0), DD_OK);
    for (std::int32_t y = 0; y < 3; ++y)
        for (std::int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(dst->GetPixel(x, y), 0xFF000000u | std::uint32_t((y + 2) << 8 | x))
                << x << ", " << y;
}

TEST_F(BltTest, LargeCopiesSharedAmongThreadsLandEveryRow) {
    // Above a megabyte the rows are copied in bands on the render threads.
    auto src = Surface(700, 400, PixelFormat::X8R8G8B8);
    std::vector<std::uint32_t> pattern(700 * 400);
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = std::uint32_t(i * 2654435761u) & 0xFFFFFF;
    src->WritePixels(RECT{0, 0, 700, 400}, pattern.data(), 700);
    for (const auto& [w, h] : {std::pair{700, 400}, {733, 451}}) {
        auto dst = Surface(w, h, PixelFormat::X8R8G8B8);
        RECT d{0, 0, w, h}, s{0, 0, 700, 400};
        ASSERT_EQ(dst->Blt(d, src.get(), s, DDBLT_WAIT), DD_OK);
        const std::vector<std::uint32_t> got = ReadAll(*dst);
        std::size_t wrong = 0;
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x) {
                const auto sx = dx7::StretchSource(x, 700, w), sy = dx7::StretchSource(y, 400, h);
                wrong += got[std::size_t(y) * std::size_t(w) + std::size_t(x)] !=
                         (0xFF000000u | pattern[std::size_t(sy) * 700 + std::size_t(sx)]);
            }
        EXPECT_EQ(wrong, 0u) << w << " x " << h;
    }
}

TEST_F(BltTest, InvalidRectanglesAreReportedAsStatusAndChangeNothing) {
    auto src = Row(4);
    auto dst = Surface(4, 1);
    const RECT good{0, 0, 4, 1};
    const RECT bad[][2] = {
        {{0, 0, 0, 1}, good},   // empty destination
        {{4, 0, 0, 1}, good},   // inverted destination
        {good, {0, 0, 5, 1}},   // source reaches past the right edge
        {good, {-1, 0, 3, 1}},  // source starts left of the surface
        {good, {0, 1, 4, 0}},   // inverted source
    };
    for (const auto& pair : bad) {
        RECT d = pair[0], s = pair[1];
        EXPECT_EQ(dst->Blt(d, src.get(), s, DDBLT_WAIT), DDERR_INVALIDRECT);
    }
    EXPECT_EQ(Columns(*dst), std::vector<int>(4, -1));
    RECT d = good, s = good;
    EXPECT_EQ(StatusOf([&] { dst->Blt(d, nullptr, s, 0); }), DDERR_INVALIDPARAMS);
    EXPECT_EQ(StatusOf([&] { dst->Blt(d, src.get(), s, 0x400); }), DDERR_UNSUPPORTED);  // colour fill
}

TEST_F(BltTest, ConvertsBetweenFormats) {
    struct Case {
        PixelFormat from, to;
        std::uint32_t written, seen;  // written into the source, read from the destination
    };
    const Case cases[] = {
        {PixelFormat::R5G6B5, PixelFormat::X8R8G8B8, 0xFFFF0000, 0xFFFF0000},
        {PixelFormat::X8R8G8B8, PixelFormat::R5G6B5, 0x00FF8040, 0xFFFF8242},
        {PixelFormat::A8R8G8B8, PixelFormat::X8R8G8B8, 0x40102030, 0xFF102030},
        {PixelFormat::X8R8G8B8, PixelFormat::A8R8G8B8, 0x00102030, 0xFF102030},
        {PixelFormat::A8R8G8B8, PixelFormat::A4R4G4B4, 0x80FF7F00, 0x88FF7700},
        {PixelFormat::A1R5G5B5, PixelFormat::A8R8G8B8, 0x00FFFFFF, 0x00FFFFFF},
    };
    for (const Case& c : cases) {
        auto src = Surface(2, 2, c.from);
        src->Fill(c.written);
        auto dst = Surface(3, 3, c.to);
        RECT d{0, 0, 3, 3}, s{0, 0, 2, 2};
        EXPECT_EQ(dst->Blt(d, src.get(), s, DDBLT_WAIT), DD_OK);
        EXPECT_EQ(dst->GetPixel(2, 2), c.seen) << dx7::FormatName(c.from) << " -> " << dx7::FormatName(c.to);
    }
}

TEST_F(BltTest, OverlappingBltWithinOneSurfaceReadsTheOriginal) {
    auto s = Row(5);
    RECT d{1, 0, 5, 1}, src{0, 0, 4, 1};
    EXPECT_EQ(s->Blt(d, s.get(), src, 0), DD_OK);
    EXPECT_EQ(Columns(*s), (std::vector<int>{0, 0, 1, 2, 3}));
}

TEST_F(BltTest, PrimaryWithClipperTouchesOnlyTheVisiblePartOfTheWindow) {
    auto primary = Primary();
    auto clipper = dd->CreateClipper(0);
    // A child window that hangs off the left of the screen and out of its parent's bottom.
    const HWND parent = Window(0, -20, 10, 60, 40);  // screen (-20, 10) .. (40, 50)
    const HWND child = Window(parent, 0, 20, 40, 40);  // screen (-20, 30) .. (20, 70), parent cuts at 50
    clipper->SetHWnd(child);
    primary->SetClipper(clipper.get());
    EXPECT_EQ(primary->Clipper(), clipper.get());

    std::vector<RECT> presented;
    Screen().onPresent = [&](const RECT& r) { presented.push_back(r); };
    auto back = Surface(40, 40);
    back->Fill(0xFFFFFFFF);
    RECT window;
    dx->GetWindowRect(child, window);
    EXPECT_EQ(window, (RECT{-20, 30, 20, 70}));
    RECT s{0, 0, 40, 40};
    EXPECT_EQ(primary->Blt(window, back.get(), s, DDBLT_WAIT), DD_OK);

    const RECT visible{0, 30, 20, 50};
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented[0], visible);
    for (std::int32_t y = 0; y < kScreenH; ++y)
        for (std::int32_t x = 0; x < kScreenW; ++x) {
            const bool inside = x >= visible.Left && x < visible.Right && y >= visible.Top && y < visible.Bottom;
            ASSERT_EQ(Screen().Screen().at(x, y), inside ? 0x00FFFFFFu : 0u) << x << ", " << y;
        }

    // Every accepted blit is presented once, also one that shows nothing; refused ones are not.
    user32::ShowWindow(child, false);
    EXPECT_EQ(primary->Blt(window, back.get(), s, DDBLT_WAIT), DD_OK);
    ASSERT_EQ(presented.size(), 2u);
    EXPECT_TRUE(user32::IsEmpty(presented[1]));
    RECT empty{};
    EXPECT_EQ(primary->Blt(empty, back.get(), s, DDBLT_WAIT), DDERR_INVALIDRECT);
    EXPECT_EQ(presented.size(), 2u);
    // A clipper without a window has nothing to clip to.
    clipper->SetHWnd(0);
    EXPECT_EQ(primary->Blt(window, back.get(), s, DDBLT_WAIT), DDERR_NOCLIPLIST);
    Screen().onPresent = nullptr;
}

TEST_F(BltTest, PrimaryCopiesARepeatedBlitAgainOnlyWhenSomethingChanged) {
    auto primary = Primary();
    auto back = Surface(8, 8);
    back->Fill(0xFF112233);
    backend::Pixels& screen = Screen().Screen();
    std::size_t presents = 0;
    Screen().onPresent = [&](const RECT&) { ++presents; };
    RECT d{0, 0, 8, 8}, s{0, 0, 8, 8};
    auto blit = [&] { ASSERT_EQ(primary->Blt(d, back.get(), s, DDBLT_WAIT), DD_OK); };
    blit();
    ASSERT_EQ(screen.at(3, 3), 0x112233u);

    // The same blit with nothing changed copies nothing (a pixel put on the screen without a
    // present stays), and is still presented.
    screen.at(3, 3) = 0x0000FF;
    blit();
    EXPECT_EQ(screen.at(3, 3), 0x0000FFu);
    EXPECT_EQ(presents, 2u);

    // Whatever changed since, the next blit copies again.
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a present elsewhere on the screen",
         [&] {
             Screen().Presented(RECT{20, 20, 21, 21});
         }},
        {"the source written", [&] { back->SetPixel(7, 7, 0xFF112233); }},
        {"the primary written", [&] { primary->SetPixel(7, 7, 0xFF112233); }},
        {"another source rectangle",
         [&] {
             s = RECT{0, 0, 8, 7};
         }},
        {"another destination",
         [&] {
             d = RECT{0, 0, 8, 7};
         }},
    };
    for (const Case& c : cases) {
        blit();  // as it was
        screen.at(3, 3) = 0x0000FF;
        c.change();
        blit();
        EXPECT_EQ(screen.at(3, 3), 0x112233u) << c.what;
    }
}

TEST_F(BltTest, ClipperNeedsAnExistingWindowAndNoFlags) {
    auto clipper = dd->CreateClipper(0);
    EXPECT_EQ(StatusOf([&] { clipper->SetHWnd(424242); }), DDERR_INVALIDPARAMS);
    EXPECT_EQ(clipper->GetHWnd(), 0);
    EXPECT_EQ(StatusOf([&] { dd->CreateClipper(1); }), DDERR_INVALIDPARAMS);
}

}  // namespace
}  // namespace dx7test
