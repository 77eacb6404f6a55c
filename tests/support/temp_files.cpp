// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/temp_files.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace testing_support {

namespace {
// The player types a file by marks anywhere in its path, so the folder's own
// name must carry none of them.
bool carriesTypeMark(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* mark : {"mp3", "wav", "mid"})
        if (name.find(mark) != std::string::npos) return true;
    return false;
}
}  // namespace

TempDir::TempDir()
    : folder_("player-test", ScratchFolder::Where::Disk,
              [](const std::string& name) { return !carriesTypeMark(name); }) {}

std::string TempDir::file(const std::string& relative, long long bytes) {
    const auto full = path() / relative;
    std::filesystem::create_directories(full.parent_path());
    { std::ofstream(full, std::ios::binary); }
    std::filesystem::resize_file(full, static_cast<std::uintmax_t>(bytes));
    return full.string();
}

}  // namespace testing_support
