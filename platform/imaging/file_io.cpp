// Reading picture files whole, and the one-call load.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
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

namespace detail {
FileHandle::~FileHandle() {
    if (fd >= 0) ::close(fd);
}
}  // namespace detail

namespace {

// Opens a regular file for reading, with its size at open.
std::shared_ptr<detail::FileHandle> OpenRegular(const std::string& path, std::string& error) {
    // Without O_NONBLOCK a named pipe would block in open until a writer came.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = Describe(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = Describe(errno);
        ::close(fd);
        return nullptr;
    }
    std::string why;
    if (S_ISDIR(st.st_mode)) {
        why = Describe(EISDIR);
    } else if (!S_ISREG(st.st_mode)) {
        // Devices, pipes and sockets have no end to read to (/dev/zero) or may never answer.
        why = "not a regular file";
    } else if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) {
        why = "file too large to read (" + std::to_string(st.st_size) + " bytes)";
    }
    if (!why.empty()) {
        error = why;
        ::close(fd);
        return nullptr;
    }
    try {
        return std::make_shared<detail::FileHandle>(fd, static_cast<std::size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        error = "out of memory";
        return nullptr;
    }
}

// Reads up to `n` bytes at `offset`; fewer only at the end of the file.
bool ReadAt(const detail::FileHandle& file, std::size_t offset, std::uint8_t* out, std::size_t n,
            std::size_t& got, std::string& error) {
    got = 0;
    while (got < n) {
        const ssize_t r = ::pread(file.fd, out + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0) {
            if (errno == EINTR) continue;
            error = Describe(errno);
            return false;
        }
        if (r == 0) break;  // shrank since it was opened
        got += static_cast<std::size_t>(r);
    }
    return true;
}

// The whole file, as it was at open (a file that grows meanwhile is cut there).
bool ReadAll(const detail::FileHandle& file, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::vector<std::uint8_t> data;
    try {
        data.resize(file.size);
    } catch (const std::bad_alloc&) {
        error = "not enough memory to read the file (" + std::to_string(file.size) + " bytes)";
        return false;
    }
    std::size_t got = 0;
    if (!ReadAt(file, 0, data.data(), data.size(), got, error)) return false;
    data.resize(got);
    bytes = std::move(data);
    return true;
}

// A decoder over bytes it owns.
class OwningDecoder final : public Decoder {
public:
    OwningDecoder(std::vector<std::uint8_t> bytes, std::unique_ptr<Decoder> inner)
        : Decoder(inner->info()), bytes_(std::move(bytes)), inner_(std::move(inner)) {}
    bool DecodeInto(RowSink& rows, std::string& error) override {
        return inner_->DecodeInto(rows, error);
    }

private:
    std::vector<std::uint8_t> bytes_;  // the inner decoder reads these; moving keeps their place
    std::unique_ptr<Decoder> inner_;
};

}  // namespace

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    const auto file = OpenRegular(path, error);
    return file && ReadAll(*file, bytes, error);
}

std::unique_ptr<Decoder> OpenFile(const std::string& path, std::string& error, bool& unreadable) {
    unreadable = true;
    const auto file = OpenRegular(path, error);
    if (!file) return nullptr;
    std::uint8_t head[8];
    std::size_t got = 0;
    if (!ReadAt(*file, 0, head, sizeof head, got, error)) return nullptr;
    unreadable = false;
    if (Sniff(std::span<const std::uint8_t>(head, got)) == Format::Png)
        return detail::OpenPngFile(file, error);
    std::vector<std::uint8_t> bytes;
    unreadable = true;
    if (!ReadAll(*file, bytes, error)) return nullptr;
    unreadable = false;
    auto inner = Decoder::Open(bytes, error, path);
    if (!inner) return nullptr;
    try {
        return std::make_unique<OwningDecoder>(std::move(bytes), std::move(inner));
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        return nullptr;
    }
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
    auto decoder = Decoder::Open(bytes, why, path);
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
