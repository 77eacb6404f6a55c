// SPDX-License-Identifier: GPL-3.0-or-later
// Loads arbitrary bytes as a playlist file. Besides crashes, leaks and hangs
// it stops on any load that leaves a trace: a file that is no playlist file
// must come back as nothing and leave its folder and bytes as they were, and
// a list that does load must save and load again unchanged, since the player
// keeps one record file for its whole run and a load is what users open
// untrusted files with.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/record_file.h"
#include "playlist/playlist_records.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

#define FUZZ_CHECK(condition, message)                              \
    do {                                                            \
        if (!(condition)) {                                         \
            std::fprintf(stderr, "playlist_fuzz: %s\n", (message)); \
            std::abort();                                           \
        }                                                           \
    } while (0)

// The input goes alone into in/, a saved copy alone into out/. On tmpfs
// when there is one: every save syncs, and on a disk that would cost more
// than the load being tested.
struct Folders {
    testing_support::ScratchFolder scratch{"playlist_fuzz", testing_support::ScratchFolder::Where::Memory};
    fs::path input = scratch.path() / "in" / "list.qvl", saved = scratch.path() / "out" / "list.qvl";

    Folders() {
        fs::create_directory(input.parent_path());
        fs::create_directory(saved.parent_path());
    }
};

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool holdsOnly(const fs::path& folder, const fs::path& file) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path() != file) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Folders folders;
    static platform::RecordFile file;  // like the player's: one for the whole run

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(folders.input, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        FUZZ_CHECK(out.flush(), "cannot write the input file");
    }

    const auto items = playlist::读列表文件(file, folders.input.string());
    FUZZ_CHECK(contents(folders.input) == bytes, "loading changed the file");
    FUZZ_CHECK(holdsOnly(folders.input.parent_path(), folders.input), "loading left files beside the list");
    if (!items) return 0;

    // A file may hold paths wider than the field a save writes, and a save
    // refuses those rather than cut them: only other lists owe a round trip.
    for (const std::string& item : *items)
        if (item.size() > static_cast<size_t>(playlist::kPathWidth)) return 0;

    FUZZ_CHECK(playlist::写列表文件(file, folders.saved.string(), *items), "a loaded list could not be saved");
    FUZZ_CHECK(holdsOnly(folders.saved.parent_path(), folders.saved), "saving left files beside the list");
    const auto again = playlist::读列表文件(file, folders.saved.string());
    FUZZ_CHECK(again && *again == *items, "a saved list loaded back different");
    fs::remove(folders.saved);
    return 0;
}
