// SPDX-License-Identifier: GPL-3.0-or-later
// Plays arbitrary bytes as a WAV, MP3 or MIDI file through the sound adapter
// (the first byte picks the name's extension, the rest is the file). SDL mixes
// into /dev/null as fast as it can, so each input is decoded for as long as
// it plays or a tenth of a second, which is several seconds of sound. A file
// that kills the decoders or hangs them is what this looks for: the player
// meets such files whenever a folder is added. The adapter's format checks
// decide what reaches the decoders; what they let through must lie within
// the file, which is checked here on the bytes themselves.
#include <SDL_mixer.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/desktop/audio.h"
#include "platform/desktop/sound/sound_formats.h"
#include "tests/support/scratch_folder.h"

namespace platform {
AudioOutput* newSdlAudio(const char* programName);
}

namespace {

platform::AudioOutput& output() {
    static const std::unique_ptr<platform::AudioOutput> audio = [] {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        return std::unique_ptr<platform::AudioOutput>(platform::newSdlAudio("sound_fuzz"));
    }();
    return *audio;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testing_support::ScratchFolder folder("sound_fuzz", testing_support::ScratchFolder::Where::Memory);
    if (size == 0) return 0;
    static const char* const kinds[] = {"wav", "mp3", "mid"};
    const std::string path = (folder.path() / (std::string("input.") + kinds[data[0] % 3])).string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    const platform::sound::Verdict verdict = platform::sound::examine(
        platform::sound::ByteString(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1)), path);
    if (verdict.kind != platform::sound::Kind::Refused && !(verdict.begin < verdict.end && verdict.end <= size - 1)) {
        std::fprintf(stderr, "sound_fuzz: a span [%llu, %llu) outside a file of %zu bytes\n",
                     static_cast<unsigned long long>(verdict.begin), static_cast<unsigned long long>(verdict.end),
                     size - 1);
        std::abort();
    }
    platform::AudioOutput& audio = output();
    if (data[0] % 3 == 1) {
        audio.playMp3(path, 2);
    } else {
        audio.playMusic(path);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (Mix_PlayingMusic() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    audio.stop();
    return 0;
}
