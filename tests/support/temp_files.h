// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Real files of given sizes in a fresh folder, removed with the folder.

#include <filesystem>
#include <string>

#include "tests/support/scratch_folder.h"

namespace testing_support {

class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return folder_.path(); }
    // A file of `bytes` bytes (sparse, like `truncate -s`), with its folders.
    std::string file(const std::string& relative, long long bytes);

private:
    ScratchFolder folder_;
};

}  // namespace testing_support
