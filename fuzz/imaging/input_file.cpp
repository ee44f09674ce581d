/*
 * Keeps one in-memory file for the whole process and refills it on each call.
 */
#include "input_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace fuzzing {

const std::string& InputFile(const std::uint8_t* data, std::size_t size) {
    static const int fd = ::memfd_create("fuzz-input", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    // Truncating first drops the tail of a longer previous input.
    if (fd < 0 || ::ftruncate(fd, 0) != 0) std::abort();
    // pwrite may write less than asked, so each turn resumes at done.
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    return path;
}

}  // namespace fuzzing
