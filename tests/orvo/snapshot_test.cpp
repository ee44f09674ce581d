// orvo snapshot on large panoramas: a 16384 x 2048 JPEG and an 8192 x 4096 PNG give views
// that show the requested heading upright, not mirrored, with the horizon in the middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "../imaging/format_writers.h"
#include "../imaging/hostile_files.h"
#include "../imaging/test_pictures.h"
#include "imaging/picture_file.h"
#include "snapshot.h"

namespace orvo {
namespace {

using imaging::test::TempDir;

// Fifteen bands of 24 degrees, the first centred on heading 0; the picture's top half bright,
// its bottom half dark.
constexpr int kBands = 15;
// Turns a band into a fully saturated hue, 24 degrees further round for each band. The hue's sixth
// of the circle picks which channel is full and which takes the in-between share x. Band 5 has hue
// 120, so sector 2 and x = 0, which gives (0, 250, 0) in the top half and (0, 110, 0) in the
// bottom.
std::array<std::uint8_t, 3> BandColour(int band, bool top) {
    const double hue = band * 360.0 / kBands;
    const double x = 1 - std::fabs(std::fmod(hue / 60, 2) - 1);
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue / 60) % 6) {
        case 0: r = 1, g = x; break;
        case 1: r = x, g = 1; break;
        case 2: g = 1, b = x; break;
        case 3: g = x, b = 1; break;
        case 4: r = x, b = 1; break;
        default: r = 1, b = x; break;
    }
    const double v = top ? 250 : 110;
    return {std::uint8_t(r * v), std::uint8_t(g * v), std::uint8_t(b * v)};
}
// Takes the heading at the column's centre and adds 12 degrees, half a band, so that band 0
// reaches from -12 to 12. At width 3600, column 119 lies at 11.95 degrees and gives band 0, and
// column 120 at 12.05 gives band 1. From 348 degrees on the quotient is 15, which the remainder
// wraps back to band 0 across the picture's seam.
int BandOfColumn(int x, int width) {
    const double degrees = (x + 0.5) * 360.0 / width;
    return static_cast<int>(std::floor((degrees + 12) / 24)) % kBands;
}

// Which band and half a pixel of the view shows: the nearest of the picture's colours.
std::pair<int, bool> Classify(std::uint32_t argb) {
    int best = -1;
    bool bestTop = false;
    // Larger than any squared distance between two 8-bit colours, which is at most 3 * 255 * 255 =
    // 195075, so the first candidate always replaces it.
    double bestD = 1e18;
    for (int k = 0; k < kBands; ++k)
        for (bool top : {true, false}) {
            // Taking the nearest colour rather than an equal one lets pixels changed a little by
            // JPEG loss or by filtering still count for their band.
            const auto c = BandColour(k, top);
            const double dr = double((argb >> 16) & 255) - c[0], dg = double((argb >> 8) & 255) - c[1],
                         db = double(argb & 255) - c[2];
            const double d = dr * dr + dg * dg + db * db;
            if (d < bestD) bestD = d, best = k, bestTop = top;
        }
    return {best, bestTop};
}

// Rows of 8-bit RGB samples: one row for the top half repeated, one for the bottom half.
std::vector<std::uint8_t> BandSamples(int width, int height) {
    const std::size_t rowBytes = std::size_t(width) * 3;
    std::vector<std::uint8_t> rows[2] = {std::vector<std::uint8_t>(rowBytes),
                                         std::vector<std::uint8_t>(rowBytes)};
    for (int half = 0; half < 2; ++half)
        for (int x = 0; x < width; ++x) {
            const auto c = BandColour(BandOfColumn(x, width), half == 0);
            std::copy(c.begin(), c.end(), rows[half].begin() + std::size_t(x) * 3);
        }
    std::vector<std::uint8_t> s(rowBytes * std::size_t(height));
    // Only two different rows exist, so each is computed once and copied down its half, which
    // spares a colour computation for every pixel of the large pictures.
    for (int y = 0; y < height; ++y)
        std::copy(rows[y < height / 2 ? 0 : 1].begin(), rows[y < height / 2 ? 0 : 1].end(),
                  s.begin() + rowBytes * std::size_t(y));
    return s;
}

class SnapshotTest : public ::testing::Test {
protected:
    // Points the registry into the test's temporary folder, so a snapshot neither reads nor
    // changes the registrations of the machine's user.
    void SetUp() override { ::setenv("ORVO_REGISTRY", dir.File("registry").c_str(), 1); }

    // Renders the picture at three headings and checks a few pixels of each view. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void ExpectViews(const std::string& picture) {
        // Heading 0 looks across the seam where the picture's two ends meet. 90 and 270 fall in
        // bands 4 and 11, so a view turned the wrong way shows the wrong band.
        for (int degrees : {0, 90, 270}) {
            SnapshotOptions o;
            o.picture = picture;
            o.output = dir.File("view" + std::to_string(degrees) + ".png");
            o.angle = degrees;
            std::ostringstream err;
            ASSERT_EQ(RunSnapshot(o, err), 0) << err.str();
            imaging::Image view;
            std::string error;
            ASSERT_TRUE(imaging::LoadImage(o.output, view, error)) << error;
            ASSERT_EQ(view.width, 640);
            ASSERT_EQ(view.height, 480);
            // Reads one pixel of the row-by-row view as a band and a half; 640 is the width
            // asserted above.
            auto at = [&](int x, int y) { return Classify(view.argb[std::size_t(y) * 640 + x]); };
            const int band = static_cast<int>(std::floor((degrees + 12) / 24.0)) % kBands;
            // These two points lie 40 rows above and below the middle row 240, so bright over dark
            // places the horizon between them and shows the view upright.
            EXPECT_EQ(at(320, 200), std::make_pair(band, true)) << degrees;
            EXPECT_EQ(at(320, 280), std::make_pair(band, false)) << degrees;
            // 90 degrees lies 6 degrees into its band: 60 pixels to the left is the band
            // before, 60 to the right still this one.
            if (degrees == 90) {
                // Band 4 spans 84 to 108 degrees. A mirrored view would have band 3 on the right
                // instead, though its centre would look the same.
                EXPECT_EQ(at(260, 200).first, band - 1);
                EXPECT_EQ(at(380, 200).first, band);
            }
        }
    }

    TempDir dir;
};

TEST_F(SnapshotTest, WideJpegPanorama) {
    imaging::test::JpegSpec layout;
    layout.width = 16384;
    layout.height = 2048;
    layout.quality = 90;
    layout.samples = BandSamples(layout.width, layout.height);
    imaging::test::WriteBytes(dir.File("wide.jpg"), imaging::test::MakeJpeg(layout));
    ExpectViews(dir.File("wide.jpg"));
}

TEST_F(SnapshotTest, TallPngPanorama) {
    imaging::test::PngSpec layout;
    layout.width = 8192;
    layout.height = 4096;
    const std::vector<std::uint8_t> s = BandSamples(layout.width, layout.height);
    const std::size_t rowBytes = std::size_t(layout.width) * 3;
    // The PNG writer takes its samples as one vector per row, so the single block is cut at every
    // rowBytes.
    for (int y = 0; y < layout.height; ++y)
        layout.rows.emplace_back(s.begin() + rowBytes * y, s.begin() + rowBytes * (y + 1));
    imaging::test::WriteBytes(dir.File("tall.png"), imaging::test::MakePng(layout));
    ExpectViews(dir.File("tall.png"));
}

// TIFF, WebP and GIF panoramas give the same views.
TEST_F(SnapshotTest, TiffWebpAndGifPanoramas) {
    constexpr int w = 3600, h = 900;
    const std::vector<std::uint8_t> s = BandSamples(w, h);
    std::vector<std::uint32_t> argb(std::size_t(w) * h);
    // Packs three sample bytes into one opaque ARGB value, red in bits 16 to 23, for the WebP
    // writer and for building the GIF palette below.
    for (std::size_t i = 0; i < argb.size(); ++i)
        argb[i] = 0xFF000000u | std::uint32_t(s[3 * i]) << 16 | std::uint32_t(s[3 * i + 1]) << 8 |
                  s[3 * i + 2];
    // With 16 rows to a strip, 900 rows make 56 full strips and a last one of 4 rows, so the short
    // final strip is covered too.
    imaging::test::TiffSpec tiff{
        .width = w, .height = h, .compression = 5 /* LZW */, .rowsPerStrip = 16};
    // Holds s by reference, so s must outlive the MakeTiff call that reads the samples.
    tiff.sample = [&](int x, int y, int c) {
        return std::uint32_t(s[(std::size_t(y) * w + std::size_t(x)) * 3 + c]);
    };
    imaging::test::GifSpec gif{.screenWidth = w, .screenHeight = h, .width = w, .height = h};
    // Builds the palette in order of first appearance. Fifteen bands in two shades add at most 30
    // colours, so a linear search is quick enough and each index fits the byte it is stored in.
    for (const std::uint32_t p : argb) {
        const std::uint32_t rgb = p & 0xFFFFFF;
        auto at = std::find(gif.palette.begin(), gif.palette.end(), rgb);
        // insert may move the palette's storage, so its returned iterator replaces the old one
        // before the index is computed from it.
        if (at == gif.palette.end()) at = gif.palette.insert(gif.palette.end(), rgb);
        gif.indices.push_back(static_cast<std::uint8_t>(at - gif.palette.begin()));
    }
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
    } cases[] = {
        {"bands.tif", imaging::test::MakeTiff(tiff)},
        {"bands.webp", imaging::test::MakeWebp(w, h, argb, true)},
        {"bands.gif", imaging::test::MakeGif(gif)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        imaging::test::WriteBytes(dir.File(c.name), c.file);
        ExpectViews(dir.File(c.name));
    }
}

// The picture is held by the source box and the texture, once each; a picture that lies about
// its size fails having cost little.
TEST_F(SnapshotTest, APictureIsHeldOnceByTheBoxAndOnceByTheTexture) {
    constexpr int side = 8192;
    // 8192 * 8192 * 4 is 268435456 bytes, 256 MiB for one decoded copy.
    constexpr std::int64_t bytes = std::int64_t{side} * side * 4;
    imaging::test::WriteBytes(dir.File("big.bmp"), imaging::test::TinyRleBmp(side, side));
    SnapshotOptions o;
    o.picture = dir.File("big.bmp");
    o.output = dir.File("view.png");
    std::ostringstream err;
    // A value that neither outcome below expects, so a measurement that never ran the snapshot
    // cannot pass for a success.
    int status = -1;
    auto cost = imaging::test::PeakResidentGrowth([&] { status = RunSnapshot(o, err); });
    EXPECT_EQ(status, 0) << err.str();
    if (cost) {
        // Two copies are expected and half a copy is left for everything else. Leaving the Shadow
        // allowance aside, the limit is 640 MiB, which a third full copy would exceed at 768 MiB.
        // The check is skipped when no figure could be measured.
        EXPECT_LT(*cost, bytes * 5 / 2 + 2 * imaging::test::Shadow(bytes));
    }

    imaging::test::WriteBytes(dir.File("lying.png"),
                              imaging::test::LyingPng(16384, 8, 16384, false));
    o.picture = dir.File("lying.png");
    cost = imaging::test::PeakResidentGrowth([&] { status = RunSnapshot(o, err); });
    // Status 1 means the picture could not be used; the tests below get 2 for a request that is
    // refused. err was not cleared after the first run, hence the search for a fragment.
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.str().find("PNG data"), std::string::npos) << err.str();
    if (cost) {
        EXPECT_LT(*cost, imaging::test::MaxCostOfBadFile(std::int64_t{16384} * 16384));
    }
}

// Zoomed, the snapshot is the middle of a view that many times larger, pixel for pixel.
TEST_F(SnapshotTest, AZoomedSnapshotIsTheMiddleOfALargerView) {
    SnapshotOptions o;
    o.picture = ORVO_EXAMPLES "/panorama.png";
    o.angle = 90;
    o.width = 1280;
    o.height = 960;
    o.output = dir.File("large.png");
    std::ostringstream err;
    ASSERT_EQ(RunSnapshot(o, err), 0) << err.str();
    o.width = 640;
    o.height = 480;
    // Zoom 2 on 640x480 corresponds to a full view of 1280x960, the size just rendered, so the two
    // can be compared exactly.
    o.zoom = 2;
    o.output = dir.File("zoomed.png");
    ASSERT_EQ(RunSnapshot(o, err), 0) << err.str();
    imaging::Image large, zoomed;
    std::string error;
    ASSERT_TRUE(imaging::LoadImage(dir.File("large.png"), large, error)) << error;
    ASSERT_TRUE(imaging::LoadImage(dir.File("zoomed.png"), zoomed, error)) << error;
    ASSERT_EQ(zoomed.width, 640);
    ASSERT_EQ(zoomed.height, 480);
    std::vector<std::uint32_t> middle;
    // Cuts out the centre: (960 - 480) / 2 = 240 rows are left off above and below, and (1280 -
    // 640) / 2 = 320 columns on either side.
    for (int y = 240; y < 720; ++y)
        for (int x = 320; x < 960; ++x) middle.push_back(large.argb[std::size_t(y) * 1280 + x]);
    EXPECT_EQ(zoomed.argb, middle);

    // Past the largest screen: refused with the reason, before anything is drawn.
    o.width = 4000;
    o.height = 3000;
    o.zoom = 2;
    // Empties the stream so that the message searched for below can only come from the refused
    // run.
    err.str("");
    EXPECT_EQ(RunSnapshot(o, err), 2);
    EXPECT_NE(err.str().find("--zoom: a 4000x3000 view cannot be zoomed 2 times"),
              std::string::npos)
        << err.str();
    EXPECT_FALSE(ParseSnapshotArguments({"p.png", "-o", "x.png", "--zoom", "5"}, error));
    EXPECT_FALSE(ParseSnapshotArguments({"p.png", "-o", "x.png", "--zoom", "0.5"}, error));
    const auto ok = ParseSnapshotArguments({"p.png", "-o", "x.png", "--zoom", "1.5"}, error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->zoom, 1.5);
}

TEST_F(SnapshotTest, AToursPanoramaIsChosenByName) {
    std::string error;
    for (const auto& [name, colour] :
         {std::pair{"red.png", 0xFFC00000u}, {"blue.png", 0xFF0000C0u}}) {
        // One flat colour fills each picture, so any pixel of a view tells which panorama was
        // drawn.
        imaging::Image flat{400, 100, std::vector<std::uint32_t>(400 * 100, colour)};
        ASSERT_TRUE(imaging::WritePng(dir.File(name), flat, error)) << error;
    }
    const std::string tour = R"({"panoramas": [{"name": "Red", "picture": "red.png"},
                                               {"name": "Blue", "picture": "blue.png"}]})";
    imaging::test::WriteBytes(dir.File("t.json"), {tour.begin(), tour.end()});
    SnapshotOptions o;
    o.picture = dir.File("t.json");
    o.output = dir.File("view.png");
    std::ostringstream err;
    // An empty name selects the tour's first panorama, so it must give the same colour as "Red".
    for (const auto& [panorama, colour] :
         {std::pair{"", 0xFFC00000u}, {"Red", 0xFFC00000u}, {"Blue", 0xFF0000C0u}}) {
        o.panorama = panorama;
        ASSERT_EQ(RunSnapshot(o, err), 0) << err.str();
        imaging::Image view;
        ASSERT_TRUE(imaging::LoadImage(o.output, view, error)) << error;
        // The middle pixel of the 640x480 view. Exact equality is possible because a flat picture
        // stays the same under filtering and PNG loses nothing.
        EXPECT_EQ(view.argb[240 * 640 + 320], colour) << panorama;
    }
    o.panorama = "Green";
    EXPECT_EQ(RunSnapshot(o, err), 2);
    // The stream is shared by all four runs and never emptied, so comparing the whole text also
    // shows that the three successful ones wrote nothing to it.
    EXPECT_EQ(err.str(), "orvo: " + o.picture + ": no panorama is named \"Green\"\n");
}

TEST_F(SnapshotTest, BadPicturesAndArgumentsFailClearly) {
    std::ostringstream err;
    SnapshotOptions o;
    o.picture = dir.File("missing.png");
    o.output = dir.File("out.png");
    EXPECT_EQ(RunSnapshot(o, err), 1);
    EXPECT_NE(err.str().find("missing.png"), std::string::npos);

    std::string error;
    EXPECT_FALSE(ParseSnapshotArguments({"p.png"}, error));
    EXPECT_NE(error.find("-o"), std::string::npos);
    EXPECT_FALSE(ParseSnapshotArguments({"p.png", "-o", "x.png", "--size", "0x5"}, error));
    EXPECT_FALSE(ParseSnapshotArguments({"p.png", "-o", "x.png", "--angle", "ten"}, error));
    EXPECT_FALSE(ParseSnapshotArguments({"p.png", "-o", "x.png", "--bogus"}, error));
    // A value may begin with a dash: -45 is taken as the angle and not as an unknown option.
    // --height sets the cylinder's height, while the view's own height comes from --size.
    const auto ok = ParseSnapshotArguments(
        {"p.png", "-o", "x.png", "--size", "800x600", "--angle", "-45", "--height", "200"}, error);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->width, 800);
    EXPECT_EQ(ok->height, 600);
    EXPECT_EQ(ok->angle, -45);
    EXPECT_EQ(ok->cylinderHeight, 200);
}

}  // namespace
}  // namespace orvo
