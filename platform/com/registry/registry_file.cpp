// The registry's file: where it lives, reading it, and replacing it atomically under a lock.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <filesystem>
#include <system_error>

#include "com/core/error.h"
#include "com/registry/registry.h"

namespace com {

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string SystemError(int error) { return std::generic_category().message(error); }

[[noreturn]] void ReadFailure(const std::string& path, int error) {
    Raise(REGDB_E_READREGDB, "Could not read the registry file " + path + ": " + SystemError(error));
}
[[noreturn]] void WriteFailure(const std::string& path, const std::string& why) {
    Raise(REGDB_E_WRITEREGDB, "Could not write the registry file " + path + ": " + why);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now, reporting the failure a delayed write error shows up as.
    bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

// The whole file, or nullopt when there is none.
std::optional<std::string> ReadFile(const std::string& path) {
    // O_NONBLOCK: a named pipe in its place must not hold the caller in open.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        ReadFailure(path, errno);
    }
    // Only a regular file has an end: a device such as /dev/zero would be read forever.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) ReadFailure(path, errno);
    if (!S_ISREG(st.st_mode))
        Raise(REGDB_E_READREGDB,
              "Could not read the registry file " + path + ": not a regular file");
    std::string text;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ReadFailure(path, errno);
        }
        if (n == 0) return text;
        text.append(buf, static_cast<std::size_t>(n));
    }
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Replaces the file by a complete new one: readers see the old file or the new, never a part.
void ReplaceFile(const std::string& path, const std::string& text) {
    std::string temp = path + ".XXXXXX";
    FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) WriteFailure(path, SystemError(errno));
    auto fail = [&](int error) {
        ::unlink(temp.c_str());
        WriteFailure(path, SystemError(error));
    };
    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (::fchmod(fd.get(), mode) != 0) fail(errno);
    if (!WriteAll(fd.get(), text) || ::fsync(fd.get()) != 0) fail(errno);
    if (!fd.Close()) fail(errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) fail(errno);
    // Makes the rename itself durable; a failure here leaves a correct file behind.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
}

// The lock file beside the registry, opened after creating the folder they share.
int OpenLockFile(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (ec) WriteFailure(path, "cannot create the folder " + folder.string() + ": " + ec.message());
    const std::string lockPath = path + ".lock";
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) WriteFailure(path, "cannot open " + lockPath + ": " + SystemError(errno));
    return fd;
}

// Holds the advisory write lock for the lifetime of the object.
class WriteLock {
public:
    explicit WriteLock(const std::string& path) : fd_(OpenLockFile(path)) {
        while (::flock(fd_.get(), LOCK_EX) != 0)
            if (errno != EINTR) WriteFailure(path, "cannot lock " + path + ".lock: " + SystemError(errno));
    }

private:
    FileDescriptor fd_;  // closing it releases the lock
};

}  // namespace

std::string RegistryPath() {
    if (std::string p = Env("ORVO_REGISTRY"); !p.empty()) return p;
    // A relative XDG_DATA_HOME is to be ignored, as the base directory rules say.
    if (std::string d = Env("XDG_DATA_HOME"); !d.empty() && d[0] == '/') return d + "/orvo/registry";
    std::string home = Env("HOME");
    if (home.empty())
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    if (home.empty())
        Raise(REGDB_E_READREGDB, "No registry file: neither ORVO_REGISTRY nor a home folder is set");
    return home + "/.local/share/orvo/registry";
}

Registry::Registry() : path_(RegistryPath()) {}
Registry::Registry(std::string path) : path_(std::move(path)) {
    if (path_.empty()) Raise(E_INVALIDARG, "The registry file path is empty");
}

RegistryTree Registry::Read() const {
    const std::optional<std::string> text = ReadFile(path_);
    return text ? RegistryTree::Parse(*text, path_) : RegistryTree();
}

void Registry::Edit(const std::function<void(RegistryTree&)>& change) {
    WriteLock lock(path_);
    const RegistryTree before = Read();
    RegistryTree after = before;
    change(after);
    if (after == before) return;
    ReplaceFile(path_, after.Serialize());
}

void Registry::CreateKey(std::string_view key) {
    Edit([&](RegistryTree& t) { t.CreateKey(key); });
}
void Registry::SetValue(std::string_view key, std::string_view name, RegistryValue value) {
    Edit([&](RegistryTree& t) { t.SetValue(key, name, std::move(value)); });
}
std::optional<RegistryValue> Registry::GetValue(std::string_view key, std::string_view name) const {
    return Read().GetValue(key, name);
}
std::optional<std::string> Registry::GetString(std::string_view key, std::string_view name) const {
    return Read().GetString(key, name);
}
bool Registry::DeleteValue(std::string_view key, std::string_view name) {
    bool deleted = false;
    Edit([&](RegistryTree& t) { deleted = t.DeleteValue(key, name); });
    return deleted;
}
bool Registry::DeleteKey(std::string_view key) {
    bool deleted = false;
    Edit([&](RegistryTree& t) { deleted = t.DeleteKey(key); });
    return deleted;
}
std::vector<std::string> Registry::EnumKeys(std::string_view key) const { return Read().EnumKeys(key); }
std::vector<std::string> Registry::EnumValues(std::string_view key) const {
    return Read().EnumValues(key);
}
bool Registry::Exists(std::string_view key) const { return Read().Exists(key); }

}  // namespace com
