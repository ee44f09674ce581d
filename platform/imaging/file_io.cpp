// Reading picture files whole, and the one-call load.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "imaging/detail.h"

namespace imaging {

namespace {

std::string Describe(int err) {
    switch (err) {
        case ENOENT: return "file not found";
        case EACCES: return "permission denied";
        case EISDIR: return "is a directory";
        default: return std::string("cannot read: ") + std::strerror(err);
    }
}

}  // namespace

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = Describe(errno);
        return false;
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};

    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = Describe(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = Describe(EISDIR);
        return false;
    }
    std::vector<std::uint8_t> data;
    try {
        // The size is a hint (pipes and some special files report 0); read until the end.
        if (S_ISREG(st.st_mode) && st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
        std::uint8_t chunk[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0) {
                if (errno == EINTR) continue;
                error = Describe(errno);
                return false;
            }
            if (n == 0) break;
            data.insert(data.end(), chunk, chunk + n);
        }
    } catch (const std::bad_alloc&) {
        error = "file too large to read";
        return false;
    }
    bytes = std::move(data);
    return true;
}

bool LoadImage(const std::string& path, Image& out, std::string& error) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!ReadFile(path, bytes, why)) {
        error = path + ": " + why;
        return false;
    }
    if (bytes.empty()) {
        error = path + ": empty file";
        return false;
    }
    auto decoder = Decoder::Open(bytes, why);
    if (!decoder) {
        error = path + ": " + why;
        return false;
    }
    const Info& info = decoder->info();
    Image image;
    image.width = info.width;
    image.height = info.height;
    image.hotX = info.hotX;
    image.hotY = info.hotY;
    try {
        image.argb.resize(static_cast<std::size_t>(info.width) * static_cast<std::size_t>(info.height));
    } catch (const std::bad_alloc&) {
        error = path + ": not enough memory for a " + std::to_string(info.width) + " x " +
                std::to_string(info.height) + " picture";
        return false;
    }
    if (!decoder->DecodeInto(image.argb.data(), info.width, why)) {
        error = path + ": " + why;
        return false;
    }
    out = std::move(image);
    return true;
}

}  // namespace imaging
