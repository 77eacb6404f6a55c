#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/desktop/audio.h"

namespace platform {

namespace {

// General MIDI banks, most wanted first: the system's choice (an
// alternative the user may point at a bigger bank), then the small bank our
// package installs, then the big one many systems have.
constexpr const char* kSoundBanks[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
};

bool openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 2048) == 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

void chooseSoundBank() {
    // A bank the user named for SDL_mixer wins over ours.
    if (std::getenv("SDL_SOUNDFONTS")) return;
    std::error_code error;
    for (const char* bank : kSoundBanks) {
        if (std::filesystem::is_regular_file(bank, error)) {
            Mix_SetSoundFonts(bank);
            return;
        }
    }
    std::fprintf(stderr, "ruvomp3: no General MIDI sound bank in /usr/share/sounds/sf2; MIDI files play silently\n");
}

std::uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Whether a RIFF WAVE file's format could be played. SDL_mixer divides by
// the header's channels and block align, so a header that says 0 of either
// kills the process; a block align that disagrees with the channels and the
// sample size is as much a lie. Files of other kinds pass untouched.
bool wavHeaderHolds(SDL_RWops* source) {
    unsigned char head[12];
    if (SDL_RWread(source, head, 1, sizeof head) != sizeof head ||
        std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return true;
    // The format chunk comes first in practice; a few chunks before it are
    // allowed, a file of nothing but chunk headers is not walked for long.
    for (int chunk = 0; chunk < 64; ++chunk) {
        unsigned char header[8];
        if (SDL_RWread(source, header, 1, sizeof header) != sizeof header) return false;
        const std::uint32_t size = le32(header + 4);
        if (std::memcmp(header, "fmt ", 4) != 0) {
            if (SDL_RWseek(source, size + (size & 1), RW_SEEK_CUR) < 0) return false;
            continue;
        }
        unsigned char format[16];
        if (size < sizeof format || SDL_RWread(source, format, 1, sizeof format) != sizeof format) return false;
        const std::uint16_t tag = le16(format), channels = le16(format + 2), blockAlign = le16(format + 12),
                            bits = le16(format + 14);
        const std::uint32_t rate = le32(format + 4);
        if (channels == 0 || rate == 0 || blockAlign == 0) return false;
        constexpr std::uint16_t kPcm = 1, kFloat = 3;
        if (tag == kPcm || tag == kFloat) return bits != 0 && blockAlign == channels * ((bits + 7) / 8);
        return true;
    }
    return false;
}

// Whether a Standard MIDI File is well formed: a header, and chunks that lie
// within the file, among them at least one track whose events all end
// within it. The synthesizer's file reader can spin forever, holding the
// sound device's lock, on a file whose chunks run past its end; such files
// never reach it. Files of other kinds pass untouched.
bool midiHolds(SDL_RWops* source) {
    unsigned char magic[4];
    if (SDL_RWread(source, magic, 1, sizeof magic) != sizeof magic || std::memcmp(magic, "MThd", 4) != 0) return true;
    const Sint64 size = SDL_RWsize(source);
    if (size < 14 || SDL_RWseek(source, 0, RW_SEEK_SET) != 0) return false;
    std::vector<unsigned char> file(static_cast<size_t>(size));
    if (SDL_RWread(source, file.data(), 1, file.size()) != file.size()) return false;
    const auto be32 = [&](size_t at) {
        return std::uint32_t(file[at]) << 24 | std::uint32_t(file[at + 1]) << 16 | file[at + 2] << 8 | file[at + 3];
    };
    const std::uint32_t headerLength = be32(4);
    if (headerLength < 6 || headerLength > file.size() - 8) return false;
    if ((file[8] << 8 | file[9]) > 2 || (file[10] << 8 | file[11]) == 0 || (file[12] << 8 | file[13]) == 0)
        return false;
    int tracks = 0;
    for (size_t at = 8 + headerLength; at < file.size();) {
        if (file.size() - at < 8) return false;
        const std::uint32_t length = be32(at + 4);
        const size_t begin = at + 8;
        if (length > file.size() - begin) return false;
        const size_t end = begin + length;
        if (std::memcmp(&file[at], "MTrk", 4) == 0) {
            ++tracks;
            // A number of at most four bytes, seven bits each, within the track.
            const auto number = [&](size_t& i, std::uint32_t& value) {
                value = 0;
                for (int n = 0; n < 4; ++n) {
                    if (i >= end) return false;
                    const unsigned char byte = file[i++];
                    value = value << 7 | (byte & 0x7F);
                    if (!(byte & 0x80)) return true;
                }
                return false;
            };
            unsigned char running = 0;
            for (size_t i = begin; i < end;) {
                std::uint32_t delta = 0, skip = 0;
                if (!number(i, delta) || i >= end) return false;
                unsigned char status = file[i];
                if (status & 0x80) {
                    ++i;
                } else if (running) {
                    status = running;
                } else {
                    return false;
                }
                if (status == 0xFF) {
                    if (i >= end) return false;
                    ++i;  // the meta event's type
                    if (!number(i, skip)) return false;
                } else if (status == 0xF0 || status == 0xF7) {
                    if (!number(i, skip)) return false;
                } else if (status < 0xF0) {
                    running = status;
                    skip = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
                } else {
                    return false;  // system messages have no place in a file
                }
                if (skip > end - i) return false;
                i += skip;
            }
        }
        at = end;
    }
    return tracks > 0;
}

// SDL_mixer's own choice of decoder by the name's extension, which it makes
// when it opens a file by name; other names are told apart by their content.
Mix_MusicType typeByName(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return MUS_NONE;
    const char* ext = path.c_str() + dot + 1;
    if (strcasecmp(ext, "wav") == 0) return MUS_WAV;
    if (strcasecmp(ext, "mid") == 0 || strcasecmp(ext, "midi") == 0 || strcasecmp(ext, "kar") == 0) return MUS_MID;
    if (strcasecmp(ext, "mp3") == 0 || strcasecmp(ext, "mpg") == 0 || strcasecmp(ext, "mpeg") == 0 ||
        strcasecmp(ext, "mad") == 0)
        return MUS_MP3;
    return MUS_NONE;
}

// The file at `path` for the decoders, if it is a regular file whose header
// holds. A named pipe or a device would block the window in its open or in
// its first read until something wrote to it; a folder has nothing to play.
SDL_RWops* openPlayable(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    FILE* file = nullptr;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
        file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    SDL_RWops* source = SDL_RWFromFP(file, SDL_TRUE);
    if (!source) {
        std::fclose(file);
        return nullptr;
    }
    if (!wavHeaderHolds(source) || SDL_RWseek(source, 0, RW_SEEK_SET) != 0 || !midiHolds(source) ||
        SDL_RWseek(source, 0, RW_SEEK_SET) != 0) {
        SDL_RWclose(source);
        return nullptr;
    }
    return source;
}

// A MIDI file of one tempo event and nothing else.
constexpr unsigned char kSilentMidi[] = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 11,
    0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00,
};

class SdlAudio : public AudioOutput {
public:
    explicit SdlAudio(const char* programName) {
        // Without this SDL takes over SIGINT and SIGTERM, and the player could
        // no longer be ended from a shell or by the desktop.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The desktop's sound settings list the stream by the program's name,
        // and a sound server that treats kinds of sound apart (music, alerts,
        // calls) knows it for music.
        if (programName && *programName) {
            SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, programName);
            SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, programName);
        }
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "music");
        if (!openDevice()) {
            const std::string why = SDL_GetError();
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            if (openDevice()) {
                std::fprintf(stderr, "ruvomp3: no sound device (%s); playing silently\n", why.c_str());
            } else {
                std::fprintf(stderr, "ruvomp3: no sound output at all (%s)\n", SDL_GetError());
                return;
            }
        }
        open_ = true;
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_MID);
        chooseSoundBank();
        // Each MIDI file gets a synthesizer of its own, which reads the sound
        // bank's samples unless another synthesizer still holds them: a
        // silent one loaded here keeps them in memory, so that a MIDI file
        // starts in a few milliseconds instead of a tenth of a second spent
        // reading megabytes on the window's thread.
        if (SDL_RWops* silence = SDL_RWFromConstMem(kSilentMidi, sizeof kSilentMidi))
            bankHolder_ = Mix_LoadMUSType_RW(silence, MUS_MID, SDL_TRUE);
    }

    ~SdlAudio() override {
        if (!open_) return;
        stop();
        if (bankHolder_) Mix_FreeMusic(bankHolder_);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void playMp3(const std::string& path, int times) override { play(path, times); }
    void playMusic(const std::string& path) override { play(path, 1); }

    void stop() override {
        if (!open_) return;
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        music_ = nullptr;
    }

    void setVolume(double volume) override {
        if (open_) Mix_VolumeMusic(static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME)));
    }

    std::string driver() const override {
        const char* name = open_ ? SDL_GetCurrentAudioDriver() : nullptr;
        return name ? name : "";
    }

private:
    // A file that cannot be decoded plays nothing; the player goes on as if
    // it did, since nothing reports the outcome of a start.
    void play(const std::string& path, int times) {
        stop();
        if (!open_ || times < 1) return;
        SDL_RWops* source = openPlayable(path);
        if (!source) return;
        // The music owns the source from here on, loaded or not.
        music_ = Mix_LoadMUSType_RW(source, typeByName(path), SDL_TRUE);
        if (!music_) return;
        // Despite its header, Mix_PlayMusic takes the number of plays (0 also
        // plays once), not the number of repeats.
        if (Mix_PlayMusic(music_, times) != 0) stop();
    }

    bool open_ = false;
    Mix_Music* music_ = nullptr;
    Mix_Music* bankHolder_ = nullptr;
};

}  // namespace

AudioOutput* newSdlAudio(const char* programName) { return new SdlAudio(programName); }

}  // namespace platform

// The entry point of the sound module, looked up by name when it is loaded.
extern "C" __attribute__((visibility("default"))) platform::AudioOutput* ruvomp3_open_sound_output(
    const char* programName) {
    return platform::newSdlAudio(programName);
}
