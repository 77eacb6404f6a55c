// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the sound fuzzer's starting files into the folder given: every
// shape of sound file the format checks are held to, good and hostile, each
// behind the byte that picks the extension the fuzzer gives it. Made at run
// time so that no binary files are kept.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/sound_shapes.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sound_seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    int written = 0;
    for (const sound_shapes::Shape& shape : sound_shapes::allShapes()) {
        std::string ext = shape.name.substr(shape.name.rfind('.') + 1);
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The fuzzer's first byte: 0 for .wav, 1 for .mp3, 2 for .mid.
        const char pick = ext == "mp3" ? 1 : ext == "mid" ? 2 : 0;
        std::string file;
        for (char c : shape.what) file += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
        std::ofstream out(folder / (file + "." + ext), std::ios::binary);
        out << pick << shape.bytes;
        if (!out) {
            std::fprintf(stderr, "sound_seeds: cannot write %s\n", file.c_str());
            return 1;
        }
        ++written;
    }
    std::printf("sound_seeds: %d files\n", written);
    return 0;
}
