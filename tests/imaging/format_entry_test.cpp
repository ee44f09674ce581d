// GIF, TIFF and WebP files through the entry points that load textures and pictures: the
// platform's surface from file and LoadPicture give the pixels of the same picture as a 24-bit
// BMP (and the file's alpha), and lying files fail having cost little.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <memory>

#include "backend/headless/headless.h"
#include "com/core/error.h"
#include "dx7/dx7.h"
#include "format_writers.h"
#include "hostile_files.h"
#include "hosting/picture.h"

namespace imaging::test {
namespace {

// Neither size is a multiple of 16, so the 16 x 16 TIFF tiles overhang the right and bottom edges.
// A 24-bit BMP row is 29 * 3 = 87 bytes and needs one byte of padding.
constexpr int kW = 29;
constexpr int kH = 17;

// A picture of five colours (so that it fits any palette), with alpha where asked.
std::vector<std::uint32_t> Picture(bool alpha) {
    static constexpr std::uint32_t kColours[] = {0x102030, 0xFF0000, 0x00FF80, 0x0000FF, 0xFFFFFF};
    std::vector<std::uint32_t> argb;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Alpha runs from 1 at the top left to 28 * 8 + 16 + 1 = 241 at the bottom right. It
            // never reaches 0, where a lossless WebP encoder may change the hidden colour, nor
            // 255, which would look opaque.
            const std::uint32_t a = alpha ? static_cast<std::uint32_t>(x * 8 + y + 1) : 0xFF;
            // The colour moves on by one per column and by two per row, so pixels side by side or
            // one above the other always differ and a shifted row is noticed.
            argb.push_back(a << 24 | kColours[(x + 2 * y) % 5]);
        }
    return argb;
}

// The returned spec's sample function refers to argb without copying it, so argb must live until
// MakeTiff has run.
TiffSpec TiffOf(const std::vector<std::uint32_t>& argb, bool alpha, int bits, int compression,
                bool tiled) {
    TiffSpec s{.width = kW,
               .height = kH,
               .photometric = PHOTOMETRIC_RGB,
               .samples = alpha ? 4 : 3,
               .bits = bits,
               .extra = alpha ? EXTRASAMPLE_UNASSALPHA : -1,
               .compression = compression,
               .tiled = tiled};
    s.sample = [&argb, bits](int x, int y, int c) {
        const std::uint32_t p =
            argb[static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)];
        // Samples 0, 1 and 2 are red, green and blue, shifted down by 16, 8 and 0; sample 3 is
        // alpha. For 0x102030, sample 1 gives 0x20.
        const std::uint32_t v = (c == 3 ? p >> 24 : p >> (16 - 8 * c)) & 0xFF;
        // Multiplying by 257 repeats the byte, 0x20 becoming 0x2020 and 0xFF becoming 0xFFFF, so
        // reducing to 8 bits gives back the exact value.
        return bits == 16 ? v * 257 : v;
    };
    return s;
}

// Builds the palette in order of first appearance and drops alpha. An index is one byte, so argb
// may hold at most 256 different colours.
GifSpec GifOf(const std::vector<std::uint32_t>& argb, bool interlaced) {
    GifSpec s{
        .screenWidth = kW, .screenHeight = kH, .width = kW, .height = kH, .interlaced = interlaced};
    for (const std::uint32_t p : argb) {
        const std::uint32_t rgb = p & 0xFFFFFF;
        auto at = std::find(s.palette.begin(), s.palette.end(), rgb);
        // Inserting may move the palette's storage; taking the returned iterator keeps the index
        // computed below valid.
        if (at == s.palette.end()) at = s.palette.insert(s.palette.end(), rgb);
        s.indices.push_back(static_cast<std::uint8_t>(at - s.palette.begin()));
    }
    return s;
}

// Gives no width or height; the tests expect a surface of the file's own size.
DDSURFACEDESC2 TextureDesc(dx7::PixelFormat format) {
    DDSURFACEDESC2 d;
    d.lFlags = DDSD_CAPS | DDSD_PIXELFORMAT;
    d.ddsCaps.lCaps = DDSCAPS_TEXTURE;
    d.ddpfPixelFormat = dx7::Describe(format);
    return d;
}

class Formats : public ::testing::Test {
protected:
    void SetUp() override {
        backend::Install(std::make_unique<backend::Headless>());
        dd = CreateDirectX7()->DirectDrawCreate("");
    }

    // The picture's pixels through each way in, 0xAARRGGBB, rows top to bottom.
    std::vector<std::pair<const char*, std::vector<std::uint32_t>>> Load(const std::string& path) {
        // The entries come in a fixed order, so the same position in the results for two files
        // means the same way in.
        std::vector<std::pair<const char*, std::vector<std::uint32_t>>> out;
        for (const auto format : {dx7::PixelFormat::A8R8G8B8, dx7::PixelFormat::X8R8G8B8}) {
            DDSURFACEDESC2 d = TextureDesc(format);
            const auto surface = dd->CreateSurfaceFromFile(path, d);
            const dx7::PixelView v = surface->Pixels();
            std::vector<std::uint32_t> pixels;
            for (int y = 0; y < v.height; ++y)
                for (int x = 0; x < v.width; ++x) {
                    std::uint32_t p;
                    // Copies the four bytes instead of casting the pointer, which asks nothing of
                    // the pixel's alignment.
                    std::memcpy(&p, v.At(x, y), 4);
                    pixels.push_back(p);
                }
            out.emplace_back(
                format == dx7::PixelFormat::A8R8G8B8 ? "A8R8G8B8 surface" : "X8R8G8B8 surface",
                std::move(pixels));
        }
        const auto picture = hosting::LoadPicture(path);
        out.emplace_back("LoadPicture", picture->BitmapPixels()->data);
        return out;
    }

    com::ComPtr<DirectDraw7> dd;
    TempDir dir;
};

TEST_F(Formats, LosslessFilesLoadAsTheSamePictureInABmpDoes) {
    const std::vector<std::uint32_t> opaque = Picture(false), clear = Picture(true);
    const struct {
        const char* name;
        Bytes file;
        bool alpha;
    } cases[] = {
        {"rgb8.tif", MakeTiff(TiffOf(opaque, false, 8, COMPRESSION_NONE, false)), false},
        {"rgb16.tif", MakeTiff(TiffOf(opaque, false, 16, COMPRESSION_LZW, false)), false},
        {"rgba8.tif", MakeTiff(TiffOf(clear, true, 8, COMPRESSION_ADOBE_DEFLATE, false)), true},
        {"tiled.tif", MakeTiff(TiffOf(clear, true, 16, COMPRESSION_LZW, true)), true},
        {"lossless.webp", MakeWebp(kW, kH, opaque, true), false},
        {"alpha.webp", MakeWebp(kW, kH, clear, true), true},
        {"plain.gif", MakeGif(GifOf(opaque, false)), false},
        {"interlaced.gif", MakeGif(GifOf(opaque, true)), false},
    };
    // The BMP serves as the reference for each way in, because the top byte of a surface without
    // alpha is not laid down here, only required to match.
    const std::string bmpPath = dir.File("same.bmp");
    WriteBytes(bmpPath, Bmp24Of(kW, kH, opaque));
    const auto fromBmp = Load(bmpPath);
    for (const auto& c : cases) {
        const std::string path = dir.File(c.name);
        WriteBytes(path, c.file);
        const std::vector<std::uint32_t>& expected = c.alpha ? clear : opaque;
        const auto loaded = Load(path);
        for (std::size_t way = 0; way < loaded.size(); ++way) {
            SCOPED_TRACE(std::string(c.name) + " through " + loaded[way].first);
            const std::vector<std::uint32_t>& got = loaded[way].second;
            const std::vector<std::uint32_t>& bmp = fromBmp[way].second;
            // Must hold before the loop, which uses indices of got on bmp and expected.
            ASSERT_EQ(got.size(), bmp.size());
            // An A8R8G8B8 surface carries the file's alpha; X8R8G8B8 keeps its unused byte as
            // for the BMP, and so does a bitmap picture.
            const bool alpha = std::string(loaded[way].first).find("A8") != std::string::npos;
            for (std::size_t i = 0; i < got.size(); ++i) {
                ASSERT_EQ(got[i] & 0xFFFFFFu, bmp[i] & 0xFFFFFFu) << i;
                ASSERT_EQ(got[i] >> 24, alpha ? expected[i] >> 24 : bmp[i] >> 24) << i;
            }
        }
    }
}

TEST_F(Formats, LossyFilesLoadNearTheirPicture) {
    std::vector<std::uint32_t> opaque;  // smooth, as photographs are
    // Red goes up to 28 * 8 = 224 and green to 16 * 14 = 224, so neither spills into the next
    // channel.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            opaque.push_back(0xFF000000u | std::uint32_t(x * 8) << 16 | std::uint32_t(y * 14) << 8 |
                             0x60u);
    TiffSpec jpeg = TiffOf(opaque, false, 8, COMPRESSION_JPEG, false);
    // libtiff wants JPEG strips a multiple of 8 rows high. The 17 rows make one strip of 16 and a
    // last one of a single row.
    jpeg.rowsPerStrip = 16;
    jpeg.jpegQuality = 100;
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"lossy.webp", MakeWebp(kW, kH, opaque, false, 100)},
        {"jpeg.tif", MakeTiff(jpeg)},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File(c.name);
        WriteBytes(path, c.file);
        for (const auto& [way, got] : Load(path)) {
            SCOPED_TRACE(std::string(c.name) + " through " + way);
            ASSERT_EQ(got.size(), opaque.size());
            // Blue, green and red are compared one by one with a tolerance of 8, as lossy coding
            // shifts values slightly. The top byte is left out, since it depends on the way in.
            for (std::size_t i = 0; i < got.size(); ++i)
                for (int shift : {0, 8, 16})
                    ASSERT_NEAR(int(got[i] >> shift & 0xFF), int(opaque[i] >> shift & 0xFF), 8)
                        << i;
        }
    }
}

TEST_F(Formats, LyingFilesFailHavingCostLittle) {
    constexpr int kHuge = 16383;  // the widest WebP
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"strip.tif", LyingTiff(kHuge, 8, kHuge)},
        {"frame.gif", LyingGif(kHuge, 8, kHuge)},
        {"frame.webp", LyingWebp(kHuge, 16, kHuge)},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File(c.name);
        WriteBytes(path, c.file);
        const std::function<void()> ways[] = {
            [&] {
                DDSURFACEDESC2 d = TextureDesc(dx7::PixelFormat::X8R8G8B8);
                dd->CreateSurfaceFromFile(path, d);
            },
            [&] { hosting::LoadPicture(path); },
            [&] {
                Image image;
                std::string error;
                // LoadImage reports failure by its return value; turning that into com::Error lets
                // one handler below serve all three ways.
                if (!LoadImage(path, image, error)) throw com::Error(com::E_FAIL, error);
            },
        };
        // In the trace, way 0 is the surface, 1 is LoadPicture and 2 is LoadImage.
        for (std::size_t w = 0; w < std::size(ways); ++w) {
            SCOPED_TRACE(std::string(c.name) + " through way " + std::to_string(w));
            bool failed = false;
            std::string message;
            // The exception is caught inside the measured call, so that the growth is returned for
            // a load that fails as well.
            const auto cost = PeakResidentGrowth([&] {
                try {
                    ways[w]();
                } catch (const com::Error& e) {
                    failed = true;
                    message = e.description();
                }
            });
            EXPECT_TRUE(failed);
            EXPECT_FALSE(message.empty());
            if (cost) {
                // The bound is worked out from the claimed size, 16383 * 16383 = 268402689 pixels,
                // which would take about 1 GB at four bytes each. Without a measurement only the
                // refusal is checked.
                EXPECT_LT(*cost, MaxCostOfBadFile(std::int64_t{kHuge} * kHuge)) << message;
            }
        }
    }
}

}  // namespace
}  // namespace imaging::test
