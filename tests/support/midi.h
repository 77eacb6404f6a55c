// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small Standard MIDI File, made at run time: the sound tests and the
// first-play benchmark need one and no bank of sample files.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

// Format 0: a piano playing C, E, G and then the chord, about 1.25 s at the
// default 120 beats a minute.
inline void writeMidi(const std::string& path) {
    // clang-format off
    const std::vector<uint8_t> events = {
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 500000 us a beat
        0x00, 0xC0, 0x00,                          // acoustic grand piano
        0x00, 0x90, 60, 100, 0x81, 0x70, 0x80, 60, 64,
        0x00, 0x90, 64, 100, 0x81, 0x70, 0x80, 64, 64,
        0x00, 0x90, 67, 100, 0x81, 0x70, 0x80, 67, 64,
        0x00, 0x90, 60, 100, 0x00, 0x90, 64, 100, 0x00, 0x90, 67, 100,
        0x83, 0x60, 0x80, 60, 64, 0x00, 0x80, 64, 64, 0x00, 0x80, 67, 64,
        0x00, 0xFF, 0x2F, 0x00,
    };
    // clang-format on
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,  // 480 ticks a beat
                                 'M', 'T', 'r', 'k'};
    const uint32_t length = static_cast<uint32_t>(events.size());
    for (int shift : {24, 16, 8, 0}) file.push_back(static_cast<uint8_t>(length >> shift));
    file.insert(file.end(), events.begin(), events.end());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
}

}  // namespace testing_support
