// Writing PNG through libpng into a temporary file beside the target, renamed into place.
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "imaging/detail.h"

namespace imaging {

namespace {

// Refuses an image whose pixel count does not match its dimensions, picks RGB or RGBA from the
// alpha bytes, and encodes into a new file beside the target that takes the target's name only
// after it has been closed without error. WritePng owns that file from open to rename and lends it
// to RunWrite through this struct, which libpng's error handler also reaches as its error pointer.
// A libpng error jumps back into RunWrite, which returns false with the text left in the struct.
// Failures after the temporary file exists remove it, so an older picture at the target stays as
// it was.
struct PngWrite {
    std::FILE* file;
    char message[256];
};

void OnWriteError(png_structp png, png_const_charp message) {
    auto* w = static_cast<PngWrite*>(png_get_error_ptr(png));
    std::snprintf(w->message, sizeof w->message, "%s", message);
    // libpng does not allow its error handler to return. The jump lands at the setjmp in RunWrite,
    // so the text has to be copied first; it is cut to 255 characters.
    png_longjmp(png, 1);
}

void OnWriteWarning(png_structp, png_const_charp) {}

// Rows are written straight from the image: B, G, R, A bytes with png_set_bgr, and for an
// opaque picture the fourth byte is dropped as a filler.
bool RunWrite(PngWrite* w, const Image* image, bool opaque) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, w, OnWriteError, OnWriteWarning);
    if (png == nullptr) {
        std::snprintf(w->message, sizeof w->message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(w->message, sizeof w->message, "out of memory");
        return false;
    }
    // Both pointers are set before this point and unchanged while rows are written, so they still
    // hold when an error jumps back here. The file stays open for WritePng to close.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, w->file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->width), static_cast<png_uint_32>(image->height), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    if (opaque) png_set_filler(png, 0, PNG_FILLER_AFTER);
    const std::uint32_t* pixels = image->argb.data();
    for (std::int32_t y = 0; y < image->height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(pixels + static_cast<std::ptrdiff_t>(y) * image->width));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::string TempName(const std::string& path) {
    // The process id keeps processes apart and the counter keeps threads and repeated calls apart:
    // process 812 gives a.png.tmp812-0, then a.png.tmp812-1.
    static std::atomic<unsigned> counter{0};
    return path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

bool WritePng(const std::string& path, const Image& image, std::string& error) {
    std::string why;
    if (!detail::CheckSize(image.width, image.height, why)) {
        error = path + ": cannot write: " + why;
        return false;
    }
    const std::size_t pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (image.argb.size() != pixels) {
        error = path + ": cannot write: " + std::to_string(image.argb.size()) + " pixels for a " +
                std::to_string(image.width) + " x " + std::to_string(image.height) + " picture";
        return false;
    }
    bool opaque = true;
    for (const std::uint32_t px : image.argb) {
        if ((px >> 24) != 0xFF) {
            opaque = false;
            break;
        }
    }

    const std::string temp = TempName(path);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = path + ": cannot write: " + std::strerror(errno);
        return false;
    }
    PngWrite w{};
    w.file = ::fdopen(fd, "wb");
    if (w.file == nullptr) {
        error = path + ": cannot write: " + std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    const bool written = RunWrite(&w, &image, opaque);
    // Cleared so that a stream error left over from an earlier write is reported as "write error"
    // rather than with an unrelated errno.
    errno = 0;
    bool stored = std::fflush(w.file) == 0 && !std::ferror(w.file);
    int storeErrno = errno;
    // The stream is closed whatever happened before, but a close error counts only when the flush
    // succeeded, so the first cause is the one reported.
    if (std::fclose(w.file) != 0 && stored) {
        stored = false;
        storeErrno = errno;
    }
    if (!written || !stored) {
        const std::string cause = !written       ? std::string(w.message)
                                : storeErrno != 0 ? std::string(std::strerror(storeErrno))
                                                  : std::string("write error");
        error = path + ": cannot write: " + cause;
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = path + ": cannot write: " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace imaging
