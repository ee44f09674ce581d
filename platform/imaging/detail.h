#pragma once
// Shared by the decoders; not part of the library's interface.
#include <bit>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "imaging/picture_file.h"

namespace imaging::detail {

// Pixel words are written as B, G, R, A bytes (libpng's BGR+filler, libjpeg's EXT_BGRA), which
// is 0xAARRGGBB only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "pixel layout assumes little-endian");

using Bytes = std::span<const std::uint8_t>;

// Width and height of at least 1, and at most kMaxPixels in all, whose 32-bit pixels fit in
// the memory available now; the message names the size.
bool CheckSize(std::int64_t width, std::int64_t height, std::string& error);

// Fails when pitch is smaller than the width or the rows are null.
bool CheckTarget(const Info& info, const std::uint32_t* firstRow, std::ptrdiff_t pitch, std::string& error);

// An open regular file and its size at open; closed with the last owner.
struct FileHandle {
    int fd = -1;
    std::size_t size = 0;
    FileHandle(int f, std::size_t s) : fd(f), size(s) {}
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
};

std::unique_ptr<Decoder> OpenPng(Bytes bytes, std::string& error);
// A PNG read from the file as it decodes, through a small window.
std::unique_ptr<Decoder> OpenPngFile(std::shared_ptr<FileHandle> file, std::string& error);
std::unique_ptr<Decoder> OpenJpeg(Bytes bytes, std::string& error);
std::unique_ptr<Decoder> OpenBmp(Bytes bytes, std::string& error);
std::unique_ptr<Decoder> OpenIco(Bytes bytes, std::string& error);  // ICO and CUR
std::unique_ptr<Decoder> OpenGif(Bytes bytes, std::string& error);
std::unique_ptr<Decoder> OpenTiff(Bytes bytes, std::string& error);
std::unique_ptr<Decoder> OpenWebp(Bytes bytes, std::string& error);

// Little-endian fields; the caller has checked the bounds.
inline std::uint16_t U16(Bytes b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
inline std::uint32_t U32(Bytes b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline std::int32_t I32(Bytes b, std::size_t at) { return static_cast<std::int32_t>(U32(b, at)); }

}  // namespace imaging::detail
