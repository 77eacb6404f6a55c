#include "tests/support/temp_files.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ruvomp3-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& relative, long long bytes) {
    const auto full = path_ / relative;
    std::filesystem::create_directories(full.parent_path());
    { std::ofstream(full, std::ios::binary); }
    std::filesystem::resize_file(full, static_cast<std::uintmax_t>(bytes));
    return full.string();
}

}  // namespace testing_support
