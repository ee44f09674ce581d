// Loading an 8192 x 2048 panorama texture from a JPEG and a PNG file, beside the bare decoders
// doing the same decode into rows of 32-bit pixels: libjpeg-turbo into BGRX, libpng with BGR
// order and a filler byte. The loaders read the file from the page cache; the bare decoders
// start from the file's bytes in memory. Each benchmark also reports, once, the growth of peak
// resident memory during one call (peak_MB) beside the texture's own size (texture_MB).
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cstdio>  // jpeglib.h needs FILE

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "backend/headless/headless.h"
#include "bench_pictures.h"
#include "control/viewer/main_control_object.h"
#include "dx7/dx7.h"
#include "user32/user32.h"

namespace {

constexpr int kWidth = 8192;
constexpr int kHeight = 2048;
constexpr double kTextureMB = double(kWidth) * kHeight * 4 / (1 << 20);

struct Files {
    std::string dir = "/tmp/imaging-load-bench-" + std::to_string(::getpid());
    std::vector<std::uint8_t> jpeg = imaging::bench::MakeJpeg(kWidth, kHeight);
    std::vector<std::uint8_t> png = imaging::bench::MakePng(kWidth, kHeight);
    std::string jpegPath = dir + ".jpg";
    std::string pngPath = dir + ".png";
    Files() {
        std::ofstream(jpegPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
        std::ofstream(pngPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    ~Files() {
        std::remove(jpegPath.c_str());
        std::remove(pngPath.c_str());
    }
};

const Files& TheFiles() {
    static const Files files;
    return files;
}

void Report(benchmark::State& state, const std::function<void()>& once, std::size_t fileBytes) {
    const std::int64_t peak = imaging::bench::PeakResidentGrowth(once);
    for (auto _ : state) once();
    state.counters["peak_MB"] = double(peak) / (1 << 20);
    state.counters["texture_MB"] = kTextureMB;
    state.counters["file_MB"] = double(fileBytes) / (1 << 20);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// ---- The bare decoders.

void BareJpeg(const std::vector<std::uint8_t>& file, std::uint32_t* rows) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row =
            reinterpret_cast<JSAMPROW>(rows + std::size_t(cinfo.output_scanline) * kWidth);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

struct PngSource {
    const std::vector<std::uint8_t>* file;
    std::size_t pos;
};

void BarePng(const std::vector<std::uint8_t>& file, std::uint32_t* rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PngSource source{&file, 0};
    png_set_read_fn(png, &source, [](png_structp p, png_bytep out, size_t n) {
        auto* s = static_cast<PngSource*>(png_get_io_ptr(p));
        std::memcpy(out, s->file->data() + s->pos, n);
        s->pos += n;
    });
    png_read_info(png, info);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    for (int y = 0; y < kHeight; ++y)
        png_read_row(png, reinterpret_cast<png_bytep>(rows + std::size_t(y) * kWidth), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
}

void BM_BareLibjpegTurboIntoBgrx(benchmark::State& state) {
    const Files& f = TheFiles();
    Report(
        state,
        [&] {
            std::vector<std::uint32_t> rows(std::size_t(kWidth) * kHeight);
            BareJpeg(f.jpeg, rows.data());
            benchmark::DoNotOptimize(rows.data());
        },
        f.jpeg.size());
}
BENCHMARK(BM_BareLibjpegTurboIntoBgrx)->Unit(benchmark::kMillisecond);

// The decode alone: rows allocated and touched once, before the timing, as a texture's rows
// would be if nothing else cost anything.
void BM_BareLibjpegTurboIntoWarmRows(benchmark::State& state) {
    const Files& f = TheFiles();
    std::vector<std::uint32_t> rows(std::size_t(kWidth) * kHeight);
    Report(
        state,
        [&] {
            BareJpeg(f.jpeg, rows.data());
            benchmark::DoNotOptimize(rows.data());
        },
        f.jpeg.size());
}
BENCHMARK(BM_BareLibjpegTurboIntoWarmRows)->Unit(benchmark::kMillisecond);

// The decode into fresh memory got as a texture gets it (mapped whole, asked for huge pages):
// what a texture load costs with nothing but libjpeg-turbo's decode.
void BM_BareLibjpegTurboIntoFreshMappedRows(benchmark::State& state) {
    const Files& f = TheFiles();
    const std::size_t bytes = std::size_t(kWidth) * kHeight * 4;
    Report(
        state,
        [&] {
            void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (p == MAP_FAILED) return;
            ::madvise(p, bytes, MADV_HUGEPAGE);
            BareJpeg(f.jpeg, static_cast<std::uint32_t*>(p));
            benchmark::DoNotOptimize(p);
            ::munmap(p, bytes);
        },
        f.jpeg.size());
}
BENCHMARK(BM_BareLibjpegTurboIntoFreshMappedRows)->Unit(benchmark::kMillisecond);

void BM_BareLibpngIntoBgrx(benchmark::State& state) {
    const Files& f = TheFiles();
    Report(
        state,
        [&] {
            std::vector<std::uint32_t> rows(std::size_t(kWidth) * kHeight);
            BarePng(f.png, rows.data());
            benchmark::DoNotOptimize(rows.data());
        },
        f.png.size());
}
BENCHMARK(BM_BareLibpngIntoBgrx)->Unit(benchmark::kMillisecond);

// ---- The loaders: the surface from file that LoadTexture and LoadTextureFromFile call, and
// LoadTextureFromFile itself on a running device (format search, texture, binding).

DDSURFACEDESC2 FileLoaderDesc(dx7::PixelFormat format = dx7::PixelFormat::X8R8G8B8) {
    DDSURFACEDESC2 d;
    d.lFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_TEXTURESTAGE;
    d.ddsCaps.lCaps = DDSCAPS_TEXTURE;
    d.ddsCaps.lCaps2 = DDSCAPS2_TEXTUREMANAGE;
    d.ddpfPixelFormat = dx7::Describe(format);
    return d;
}

void SurfaceFromFile(benchmark::State& state, const std::string& path, std::size_t bytes,
                     dx7::PixelFormat format = dx7::PixelFormat::X8R8G8B8) {
    backend::Install(std::make_unique<backend::Headless>());
    const auto dd = CreateDirectX7()->DirectDrawCreate("");
    Report(
        state,
        [&] {
            DDSURFACEDESC2 d = FileLoaderDesc(format);
            benchmark::DoNotOptimize(dd->CreateSurfaceFromFile(path, d));
        },
        bytes);
}

void BM_CreateSurfaceFromFileJpeg(benchmark::State& state) {
    SurfaceFromFile(state, TheFiles().jpegPath, TheFiles().jpeg.size());
}
BENCHMARK(BM_CreateSurfaceFromFileJpeg)->Unit(benchmark::kMillisecond);

// Into A8R8G8B8, whose rows keep what the decoder wrote: no pass that clears the unused byte.
void BM_CreateSurfaceFromFileJpegA8R8G8B8(benchmark::State& state) {
    SurfaceFromFile(state, TheFiles().jpegPath, TheFiles().jpeg.size(), dx7::PixelFormat::A8R8G8B8);
}
BENCHMARK(BM_CreateSurfaceFromFileJpegA8R8G8B8)->Unit(benchmark::kMillisecond);

void BM_CreateSurfaceFromFilePng(benchmark::State& state) {
    SurfaceFromFile(state, TheFiles().pngPath, TheFiles().png.size());
}
BENCHMARK(BM_CreateSurfaceFromFilePng)->Unit(benchmark::kMillisecond);

void LoadTextureFromFile(benchmark::State& state, const std::string& path, std::size_t bytes) {
    backend::Install(std::make_unique<backend::Headless>());
    const HWND form = user32::CreateWindow(0, 0, 0, 640, 480);
    auto object = com::Make<orvo::MainControlObject>();
    object->SetSite(form, RECT{0, 0, 640, 480});
    orvo::MainControl_ID6& c = object->control();
    c.Init(c.lMainHwnd);
    // Each load replaces the texture; the one before is released as the new one is bound.
    Report(
        state, [&] { benchmark::DoNotOptimize(c.LoadTextureFromFile(path)); }, bytes);
    c.CleanUp();
    object->CloseSite();
    object = nullptr;
    user32::DestroyWindow(form);
}

void BM_LoadTextureFromFileJpeg(benchmark::State& state) {
    LoadTextureFromFile(state, TheFiles().jpegPath, TheFiles().jpeg.size());
}
BENCHMARK(BM_LoadTextureFromFileJpeg)->Unit(benchmark::kMillisecond);

void BM_LoadTextureFromFilePng(benchmark::State& state) {
    LoadTextureFromFile(state, TheFiles().pngPath, TheFiles().png.size());
}
BENCHMARK(BM_LoadTextureFromFilePng)->Unit(benchmark::kMillisecond);

}  // namespace
