// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh private folder, removed with all in it when it goes: where the
// tests, the fuzzers and the benchmarks write their files, so that runs side
// by side never share one. Header-only, so that the fuzzers, built apart
// from the rest without Qt, use it as well.

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace testing_support {

class ScratchFolder {
public:
    // Disk: under TMPDIR or /tmp. Memory: on /dev/shm when there is one and
    // TMPDIR names no other place, for files written thousands of times a
    // second.
    enum class Where { Disk, Memory };

    // `fits` may turn down a name mkdtemp made (another is made then).
    explicit ScratchFolder(const std::string& prefix, Where where = Where::Disk,
                           const std::function<bool(const std::string&)>& fits = {}) {
        const char* chosen = std::getenv("TMPDIR");
        std::string base = chosen && *chosen ? chosen
                           : where == Where::Memory && ::access("/dev/shm", W_OK) == 0
                               ? "/dev/shm"
                               : std::filesystem::temp_directory_path().string();
        for (;;) {
            std::string pattern = base + "/" + prefix + "-XXXXXX";
            if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder in " + base);
            if (!fits || fits(pattern)) {
                path_ = pattern;
                return;
            }
            std::filesystem::remove(pattern);
        }
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path as text, to build file names on.
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace testing_support
