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
    // Without O_NONBLOCK a named pipe would block in open until a writer came.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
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
    // Devices, pipes and sockets have no end to read to (/dev/zero) or may never answer.
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
        return false;
    }
    if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) {
        error = "file too large to read (" + std::to_string(st.st_size) + " bytes)";
        return false;
    }
    // The size at open is what is read: a file that grows meanwhile is cut there.
    std::vector<std::uint8_t> data;
    try {
        data.resize(static_cast<std::size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
        error = "not enough memory to read the file (" + std::to_string(st.st_size) + " bytes)";
        return false;
    }
    std::size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = Describe(errno);
            return false;
        }
        if (n == 0) break;  // shrank since fstat
        got += static_cast<std::size_t>(n);
    }
    data.resize(got);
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
        // Rows are added as they are decoded: a file that stops early costs what it held.
        GrowingRows rows(image.argb, info.width, info.height);
        if (!decoder->DecodeInto(rows, why)) {
            error = path + ": " + why;
            return false;
        }
        image.argb.resize(static_cast<std::size_t>(info.width) * static_cast<std::size_t>(info.height));
    } catch (const std::bad_alloc&) {
        error = path + ": not enough memory for a " + std::to_string(info.width) + " x " +
                std::to_string(info.height) + " picture";
        return false;
    }
    out = std::move(image);
    return true;
}

}  // namespace imaging
