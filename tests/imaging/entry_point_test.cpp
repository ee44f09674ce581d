// Every entry point that reads a picture file (the snapshot's LoadImage, picture objects with
// their icons and cursors, the surface-from-file behind LoadTexture and LoadTextureFromFile)
// and the registry file: lying and special files fail cheaply and at once, and a picture is
// held once per object that needs it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "backend/headless/headless.h"
#include "com/core/error.h"
#include "com/registry/registry.h"
#include "dx7/dx7.h"
#include "hostile_files.h"
#include "hosting/picture.h"
#include "hosting/picture_box.h"
#include "user32/user32.h"

namespace imaging::test {
namespace {

constexpr int kHuge = 16384;

DDSURFACEDESC2 TextureDesc(dx7::PixelFormat format) {
    DDSURFACEDESC2 d;
    d.lFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_TEXTURESTAGE;
    d.ddsCaps.lCaps = DDSCAPS_TEXTURE;
    d.ddsCaps.lCaps2 = DDSCAPS2_TEXTUREMANAGE;
    d.ddpfPixelFormat = dx7::Describe(format);
    return d;
}

class EntryPoints : public ::testing::Test {
protected:
    void SetUp() override {
        backend::Install(std::make_unique<backend::Headless>());
        dd = CreateDirectX7()->DirectDrawCreate("");
    }

    // Each way in, as a call that throws com::Error or returns false on failure.
    struct Way {
        const char* name;
        std::function<bool(const std::string&)> load;
    };
    std::vector<Way> Ways() {
        const auto surface = [this](dx7::PixelFormat format) {
            return [this, format](const std::string& path) {
                DDSURFACEDESC2 d = TextureDesc(format);
                return dd->CreateSurfaceFromFile(path, d) != nullptr;
            };
        };
        return {
            {"LoadImage",
             [](const std::string& path) {
                 Image image;
                 std::string error;
                 return LoadImage(path, image, error);
             }},
            {"LoadPicture",
             [](const std::string& path) { return hosting::LoadPicture(path) != nullptr; }},
            {"texture X8R8G8B8", surface(dx7::PixelFormat::X8R8G8B8)},
            {"texture R5G6B5", surface(dx7::PixelFormat::R5G6B5)},
        };
    }
    static bool Fails(const std::function<bool(const std::string&)>& load,
                      const std::string& path) {
        try {
            return !load(path);
        } catch (const com::Error& e) {
            EXPECT_FALSE(e.description().empty());
            return true;
        }
    }

    com::ComPtr<DirectDraw7> dd;
    TempDir dir;
};

TEST_F(EntryPoints, LyingFilesFailHavingCostLittle) {
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"chunk.png", PngWithLyingChunk("zTXt", 0x7FFFFFFF)},
        {"rows.png", LyingPng(kHuge, 8, kHuge, false)},
        {"interlaced.png", LyingPng(kHuge, 8, kHuge, true)},
        {"baseline.jpg", LyingJpeg(kHuge, 16, kHuge, false)},
        {"progressive.jpg", LyingJpeg(kHuge, 16, kHuge, true)},
        {"png.ico", IconAround(LyingPng(kHuge, 8, kHuge, false), false)},
        {"png.cur", IconAround(LyingPng(kHuge, 8, kHuge, false), true)},
        {"runs.bmp", CutRleBmp(kHuge, kHuge)},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File(c.name);
        WriteBytes(path, c.file);
        for (const Way& way : Ways()) {
            SCOPED_TRACE(std::string(c.name) + " through " + way.name);
            bool failed = false;
            const auto cost = PeakResidentGrowth([&] { failed = Fails(way.load, path); });
            EXPECT_TRUE(failed);
            if (cost) {
                EXPECT_LT(*cost, MaxCostOfBadFile(std::int64_t{kHuge} * kHuge));
                RecordProperty(std::string(c.name) + " " + way.name, std::to_string(*cost));
            }
        }
    }
}

TEST_F(EntryPoints, SpecialFilesFailAtOnce) {
    for (const std::string& path : SpecialFiles(dir)) {
        for (const Way& way : Ways()) {
            SCOPED_TRACE(path + " through " + way.name);
            EXPECT_TRUE(Fails(way.load, path));
        }
        SCOPED_TRACE(path + " as the registry");
        const char* old = std::getenv("ORVO_REGISTRY");
        const std::string saved = old ? old : "";
        ::setenv("ORVO_REGISTRY", path.c_str(), 1);
        try {
            com::Registry().GetString("CLSID", "");
            ADD_FAILURE() << "read";
        } catch (const com::Error& e) {
            EXPECT_EQ(e.hr(), com::REGDB_E_READREGDB);
            EXPECT_NE(e.description().find("not a regular file"), std::string::npos)
                << e.description();
        }
        if (old) {
            ::setenv("ORVO_REGISTRY", saved.c_str(), 1);
        } else {
            ::unsetenv("ORVO_REGISTRY");
        }
    }
}

TEST_F(EntryPoints, AWideTextureLoadsAtItsSize) {
    const std::string path = dir.File("wide.png");
    WriteBytes(path, OneBitPng(kHuge, kHuge / 2));
    DDSURFACEDESC2 d = TextureDesc(dx7::PixelFormat::X8R8G8B8);
    const auto texture = dd->CreateSurfaceFromFile(path, d);
    ASSERT_EQ(texture->Width(), kHuge);
    ASSERT_EQ(texture->Height(), kHuge / 2);
    // Each row's bytes are 0x0F: four black pixels, four white.
    for (const int y : {0, kHuge / 4, kHuge / 2 - 1}) {
        EXPECT_EQ(texture->GetPixel(0, y), 0xFF000000u);
        EXPECT_EQ(texture->GetPixel(4, y), 0xFFFFFFFFu);
        EXPECT_EQ(texture->GetPixel(kHuge - 1, y), 0xFFFFFFFFu);
    }
}

TEST_F(EntryPoints, APngTextureDoesNotHoldItsFile) {
    // Noise does not compress: the file is nearly as large as the picture's RGB bytes.
    constexpr int w = 4096, h = 2048;
    PngSpec layout{.width = w, .height = h, .colorType = 2, .bitDepth = 8};
    std::uint32_t seed = 7;
    for (int y = 0; y < h; ++y) {
        Bytes row(std::size_t(w) * 3);
        for (std::uint8_t& v : row)
            v = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
        layout.rows.push_back(std::move(row));
    }
    const std::string path = dir.File("noise.png");
    WriteBytes(path, MakePng(layout));
    layout.rows = {};
    constexpr std::int64_t texture = std::int64_t{w} * h * 4;
    DDSURFACEDESC2 d = TextureDesc(dx7::PixelFormat::X8R8G8B8);
    const auto cost =
        PeakResidentGrowth([&] { ASSERT_EQ(dd->CreateSurfaceFromFile(path, d)->Width(), w); });
    if (cost) {
        EXPECT_LT(*cost, texture * 11 / 10 + Shadow(texture));
    }
}

// A picture of 8192 x 8192 (256 MB of pixels) from a few hundred bytes.
constexpr int kBig = 8192;
constexpr std::int64_t kBigBytes = std::int64_t{kBig} * kBig * 4;

TEST_F(EntryPoints, APictureIsHeldOncePerObject) {
    const std::string path = dir.File("big.bmp");
    WriteBytes(path, TinyRleBmp(kBig, kBig));

    // A picture object holds the decoded rows themselves.
    com::ComPtr<hosting::StdPicture> picture;
    auto cost = PeakResidentGrowth([&] { picture = hosting::LoadPicture(path); });
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->PixelWidth(), kBig);
    if (cost) {
        EXPECT_LT(*cost, kBigBytes * 5 / 4 + Shadow(kBigBytes));
    }

    // A texture from the file: the surface and the decoder's working set.
    DDSURFACEDESC2 d = TextureDesc(dx7::PixelFormat::X8R8G8B8);
    cost = PeakResidentGrowth([&] { dd->CreateSurfaceFromFile(path, d); });
    if (cost) {
        EXPECT_LT(*cost, kBigBytes * 11 / 10 + Shadow(kBigBytes));
    }

    // A picture box takes pixels handed to it, and shows its image as a picture without a copy.
    const HWND form = user32::CreateWindow(0, 0, 0, 640, 480);
    const auto box = hosting::CreatePictureBox(form, 0, 0, 15 * kBig, 15 * kBig);
    ASSERT_EQ(box->ImagePixels().width, kBig);
    backend::Pixels pixels = *picture->BitmapPixels();
    picture = nullptr;
    const std::uint32_t* rows = pixels.data.data();
    box->SetImagePixels(std::move(pixels));
    EXPECT_EQ(box->ImagePixels().data.data(), rows);
    cost = PeakResidentGrowth([&] {
        EXPECT_EQ(box->Image()->PixelWidth(), kBig);
        EXPECT_EQ(box->Image()->BitmapPixels()->data.data(), rows);
    });
    if (cost) {
        EXPECT_LT(*cost, std::int64_t{16} << 20);
    }
    // The box can go on drawing: only a picture that someone still holds gets a copy.
    box->Cls();
    EXPECT_EQ(box->ImagePixels().data.data(), rows);
    user32::DestroyWindow(form);
}

}  // namespace
}  // namespace imaging::test
