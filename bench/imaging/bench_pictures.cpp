/*
 * Builds deterministic test pictures and measures what a piece of work costs in resident memory.
 * Both encoders take their colours from one pixel function, so equal sizes give the same picture
 * before encoding, on each run. The JPEG is compressed row by row straight into memory, while the
 * PNG passes through a temporary file that is read back. The memory measurement is separate: it
 * compares process figures from /proc/self/status around a callback.
 */
#include "bench_pictures.h"

#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "imaging/picture_file.h"

namespace imaging::bench {

namespace {

// Smooth sky with a little sensor noise over busier ground, as a photograph has: the noise
// gives JPEG and PNG files of a photograph's size rather than of a drawing's.
std::uint32_t Pixel(int x, int y, int width, int height) {
    std::uint32_t noise =
        static_cast<std::uint32_t>(x) * 2654435761u ^ static_cast<std::uint32_t>(y) * 0x85EBCA6Bu;
    noise ^= noise >> 15;
    noise *= 0xC2B2AE35u;
    noise ^= noise >> 13;
    // Noise flips only the low three bits of a channel, so the value stays within 0 to 255. Each
    // channel takes its own noise bits: 0-2 for red, 8-10 for green, 16-18 for blue. At x = 4096
    // of 8192, red is 127 before the noise.
    const auto r = static_cast<std::uint32_t>(x * 255 / width) ^ (noise & 7);
    const auto g =
        static_cast<std::uint32_t>(y < height / 2 ? y * 255 / height : ((x * 7 ^ y * 3) & 0xFF)) ^
        (noise >> 8 & 7);
    const auto b = static_cast<std::uint32_t>(255 - y * 255 / height) ^ (noise >> 16 & 7);
    return 0xFF000000u | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

// The key must include its colon: what follows it is parsed as a number, with leading blanks
// skipped and the kB suffix ignored. A key that is not found gives 0.
std::int64_t StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stoll(line.substr(std::string(key).size()));
    return 0;
}

}  // namespace

std::vector<std::uint8_t> MakeJpeg(int width, int height) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer the library allocates and grows the memory itself; pointer and size are
    // final only after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = Pixel(x, y, width, height);
            row[static_cast<std::size_t>(x) * 3] = static_cast<std::uint8_t>(p >> 16);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<std::uint8_t>(p >> 8);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<std::uint8_t>(p);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    // The library leaves its output buffer to the caller, so it is freed here once copied.
    std::free(buffer);
    return out;
}

std::vector<std::uint8_t> MakePng(int width, int height) {
    Image image{.width = width, .height = height};
    image.argb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.argb.push_back(Pixel(x, y, width, height));
    const std::string path = "/tmp/imaging-bench-" + std::to_string(::getpid()) + ".png";
    std::string error;
    std::vector<std::uint8_t> bytes;
    const bool ok = WritePng(path, image, error) && ReadFile(path, bytes, error);
    // Removed before the throw, so a failed write or read leaves no file behind.
    std::remove(path.c_str());
    if (!ok) throw std::runtime_error(error);
    return bytes;
}

std::int64_t PeakResidentGrowth(const std::function<void()>& work) {
    // Free heap memory goes back to the system first, so that what the work allocates shows.
    ::malloc_trim(0);
    const std::int64_t before = StatusKb("VmRSS:");
    {
        // Writing 5 resets the peak (VmHWM) to the current resident size; otherwise an earlier,
        // higher peak would be counted. If that fails, the work still runs, but 0 is returned.
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
        reset.flush();
        if (!reset) {
            work();
            return 0;
        }
    }
    work();
    return (StatusKb("VmHWM:") - before) * 1024;
}

}  // namespace imaging::bench
