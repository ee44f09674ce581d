// CreateSurfaceFromFile: the picture at its own size or stretched, in the requested format.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "dx7_fixture.h"
#include "imaging/picture_file.h"

namespace dx7test {
namespace {

using dx7::PixelFormat;

class SurfaceFromFileTest : public Dx7Test {
protected:
    void SetUp() override {
        Dx7Test::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("dx7_from_file_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        // 4 x 2: pixel (x, y) = alpha 0x80, red 0x10·x, green 0x40·y, blue 0x55.
        imaging::Image image;
        image.width = 4;
        image.height = 2;
        for (std::int32_t y = 0; y < 2; ++y)
            for (std::int32_t x = 0; x < 4; ++x) image.argb.push_back(0x80000055u | std::uint32_t(0x10 * x) << 16 | std::uint32_t(0x40 * y) << 8);
        std::string error;
        ASSERT_TRUE(imaging::WritePng(Path("picture.png"), image, error)) << error;
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        Dx7Test::TearDown();
    }
    std::string Path(const char* name) const { return (dir / name).string(); }

    // The description the viewer's file loaders pass: texture, size 0 x 0, a format.
    static DDSURFACEDESC2 TextureDesc(PixelFormat f, std::int32_t w = 0, std::int32_t h = 0) {
        DDSURFACEDESC2 d;
        d.lFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_TEXTURESTAGE;
        d.ddsCaps.lCaps = DDSCAPS_TEXTURE;
        d.ddsCaps.lCaps2 = DDSCAPS2_TEXTUREMANAGE;
        d.ddpfPixelFormat = dx7::Describe(f);
        d.lWidth = w;
        d.lHeight = h;
        return d;
    }

    std::filesystem::path dir;
};

TEST_F(SurfaceFromFileTest, PictureAtItsOwnSize) {
    auto d = TextureDesc(PixelFormat::X8R8G8B8);
    auto s = dd->CreateSurfaceFromFile(Path("picture.png"), d);
    EXPECT_EQ(s->Width(), 4);
    EXPECT_EQ(s->Height(), 2);
    EXPECT_EQ(d.lWidth, 4);
    EXPECT_EQ(d.lHeight, 2);
    EXPECT_TRUE(s->Caps() & DDSCAPS_TEXTURE);
    EXPECT_EQ(s->GetPixel(3, 1), 0xFF304055u);  // no alpha in X8R8G8B8
    EXPECT_EQ(s->Pixels().Row(1)[3 * 4 + 3], 0);  // its unused byte stays zero
    auto a = TextureDesc(PixelFormat::A8R8G8B8);
    EXPECT_EQ(dd->CreateSurfaceFromFile(Path("picture.png"), a)->GetPixel(2, 0), 0x80200055u);
}

TEST_F(SurfaceFromFileTest, PictureStretchedAndConverted) {
    auto d = TextureDesc(PixelFormat::R5G6B5, 8, 1);
    auto s = dd->CreateSurfaceFromFile(Path("picture.png"), d);
    ASSERT_EQ(s->Width(), 8);
    ASSERT_EQ(s->Height(), 1);
    // Nearest pixel as Blt: destination column x shows picture column x / 2, row 1 of 2
    // (the centre of the one destination row lies at picture row 1.0).
    for (std::int32_t x = 0; x < 8; ++x)
        EXPECT_EQ(s->GetPixel(x, 0), dx7::DecodePixel(PixelFormat::R5G6B5, dx7::EncodePixel(PixelFormat::R5G6B5,
                                              0xFF004055u | std::uint32_t(0x10 * (x / 2)) << 16)))
            << x;
    // Without a pixel format the surface takes the display's.
    DDSURFACEDESC2 plain;
    plain.lFlags = DDSD_CAPS;
    plain.ddsCaps.lCaps = DDSCAPS_OFFSCREENPLAIN;
    EXPECT_EQ(dd->CreateSurfaceFromFile(Path("picture.png"), plain)->Format(), PixelFormat::X8R8G8B8);
}

TEST_F(SurfaceFromFileTest, UnreadableOrBrokenFilesFail) {
    auto d = TextureDesc(PixelFormat::X8R8G8B8);
    EXPECT_EQ(StatusOf([&] { dd->CreateSurfaceFromFile(Path("missing.png"), d); }), DDERR_NOTFOUND);
    std::ofstream(Path("junk.png")) << "this is not a picture";
    EXPECT_EQ(StatusOf([&] { dd->CreateSurfaceFromFile(Path("junk.png"), d); }), DDERR_GENERIC);
    EXPECT_EQ(d.lWidth, 0);  // failures leave the description alone
    auto negative = TextureDesc(PixelFormat::X8R8G8B8, -1, 0);
    EXPECT_EQ(StatusOf([&] { dd->CreateSurfaceFromFile(Path("picture.png"), negative); }), DDERR_INVALIDPARAMS);
    faults::Inject(faults::Fault::DirectDraw7_CreateSurfaceFromFile);
    EXPECT_EQ(StatusOf([&] { dd->CreateSurfaceFromFile(Path("picture.png"), d); }), DDERR_GENERIC);
}

}  // namespace
}  // namespace dx7test
