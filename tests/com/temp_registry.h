#pragma once
// A registry file of the test's own: ORVO_REGISTRY points into a fresh folder for the test's
// lifetime (the file itself does not exist until something is written).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

class TempRegistry {
public:
    TempRegistry() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvo-com-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        folder_ = pattern;
        path_ = (folder_ / "data" / "registry").string();
        if (const char* old = std::getenv("ORVO_REGISTRY")) saved_ = old;
        ::setenv("ORVO_REGISTRY", path_.c_str(), 1);
    }
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;
    ~TempRegistry() {
        if (saved_)
            ::setenv("ORVO_REGISTRY", saved_->c_str(), 1);
        else
            ::unsetenv("ORVO_REGISTRY");
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    const std::string& path() const { return path_; }
    const std::filesystem::path& folder() const { return folder_; }

    // The file's bytes; nullopt when it does not exist.
    std::optional<std::string> Text() const {
        std::ifstream in(path_, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Write(const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
        std::ofstream(path_, std::ios::binary) << text;
    }

private:
    std::filesystem::path folder_;
    std::string path_;
    std::optional<std::string> saved_;
};
