// SPDX-License-Identifier: GPL-3.0-or-later
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/desktop/audio.h"
#include "platform/desktop/sound/sound_formats.h"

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

// Sound servers and drivers, most direct first, for SDL to try in turn:
// PipeWire's own protocol costs its server a tenth of what its PulseAudio
// face does, and only it carries the stream's role from SDL; a PulseAudio
// desktop fails the first and takes the second. A user's SDL_AUDIODRIVER
// wins over this.
constexpr const char* kDrivers = "pipewire,pulseaudio,alsa";

// SDL calls the mixer every few dozen milliseconds while the device takes
// sound, silence included. A device that has asked for nothing this long has
// a server that died or froze behind it.
constexpr Uint64 kStalledAfterMs = 3000;

// Set from SDL's threads, read by the output's.
std::atomic<Uint64> lastMixed = 0;
// A device the player opened went away (SDL names it by its id), or one that
// it did not open did (by index 0): a sound server that quit takes every
// device with it, and PipeWire's backend says so only this way.
std::atomic<bool> openedDeviceRemoved = false;
std::atomic<bool> someDeviceRemoved = false;

int onEvent(void*, SDL_Event* event) {
    if (event->type == SDL_AUDIODEVICEREMOVED && !event->adevice.iscapture)
        (event->adevice.which != 0 ? openedDeviceRemoved : someDeviceRemoved) = true;
    return 0;
}

void onMixed(void*, Uint8*, int) { lastMixed = SDL_GetTicks64(); }

bool openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 2048) == 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

// The ALSA library prints its own complaints to stderr for every device it
// fails to open, each time SDL tries it: on a machine without a sound card,
// or before the sound server has started, that is a dozen lines per track.
// SDL's error already says why, and the player says it once.
void sayNothing(const char*, int, const char*, int, const char*, ...) {}

void quietAlsa() {
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(sayNothing);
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

// The bytes of an open file, for the format checks.
class FileBytes : public sound::ByteSource {
public:
    FileBytes(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    std::uint64_t size() const override { return size_; }
    bool read(std::uint64_t offset, void* into, std::size_t n) const override {
        return readAt(fd_, offset, into, n) == n;
    }

    static std::size_t readAt(int fd, std::uint64_t offset, void* into, std::size_t n) {
        std::size_t done = 0;
        while (done < n) {
            const ssize_t got =
                ::pread(fd, static_cast<char*>(into) + done, n - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

private:
    int fd_;
    std::uint64_t size_;
};

// The span of a file the checks walked, as the decoders' source: they can
// neither read nor seek out of it, so that tags and trailers stepped over
// never reach them. Reads and seeks behave as on a plain file whose last
// byte is the span's. The decoders read a frame's header and then its body,
// a few hundred bytes each; the span is read ahead in large pieces instead,
// as stdio would, so that playing costs a read of the disk every few seconds
// rather than two system calls a frame.
struct Span {
    static constexpr Sint64 kAhead = 64 * 1024;
    int fd;
    Sint64 begin, length, at;
    std::vector<char> ahead = {};
    Sint64 aheadAt = 0;  // where in the span `ahead` starts
};

Span& spanOf(SDL_RWops* context) { return *static_cast<Span*>(context->hidden.unknown.data1); }

// Copies up to `n` bytes from the span's position into `into`; how many.
std::size_t readSpan(Span& span, char* into, std::size_t n) {
    std::size_t done = 0;
    bool readDisk = false;
    while (done < n && span.at < span.length) {
        const Sint64 inAhead = span.at - span.aheadAt;
        if (inAhead >= 0 && inAhead < static_cast<Sint64>(span.ahead.size())) {
            const std::size_t take = std::min(n - done, span.ahead.size() - static_cast<std::size_t>(inAhead));
            std::memcpy(into + done, span.ahead.data() + inAhead, take);
            done += take;
            span.at += static_cast<Sint64>(take);
            continue;
        }
        readDisk = true;
        const auto want = static_cast<std::size_t>(
            std::min<std::uint64_t>(n - done, static_cast<std::uint64_t>(span.length - span.at)));
        const auto from = static_cast<std::uint64_t>(span.begin + span.at);
        if (want >= static_cast<std::size_t>(Span::kAhead)) {
            // A big read goes straight to the caller.
            const std::size_t got = FileBytes::readAt(span.fd, from, into + done, want);
            done += got;
            span.at += static_cast<Sint64>(got);
            if (got < want) break;
            continue;
        }
        span.ahead.resize(static_cast<std::size_t>(std::min<Sint64>(Span::kAhead, span.length - span.at)));
        span.aheadAt = span.at;
        span.ahead.resize(FileBytes::readAt(span.fd, from, span.ahead.data(), span.ahead.size()));
        if (span.ahead.empty()) break;
    }
    // The open file's offset shows how far the player has read it, as it
    // would on a plain file read through stdio.
    if (readDisk) {
        const Sint64 read = std::max(span.at, span.aheadAt + static_cast<Sint64>(span.ahead.size()));
        ::lseek(span.fd, static_cast<off_t>(span.begin + read), SEEK_SET);
    }
    return done;
}

SDL_RWops* openSpan(int fd, std::uint64_t begin, std::uint64_t end) {
    SDL_RWops* source = SDL_AllocRW();
    if (!source) return nullptr;
    source->type = SDL_RWOPS_UNKNOWN;
    source->hidden.unknown.data1 = new Span{fd, static_cast<Sint64>(begin), static_cast<Sint64>(end - begin), 0};
    source->size = [](SDL_RWops* context) -> Sint64 { return spanOf(context).length; };
    source->seek = [](SDL_RWops* context, Sint64 offset, int whence) -> Sint64 {
        Span& span = spanOf(context);
        const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? span.at : span.length;
        if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) return SDL_SetError("seek out of the file");
        span.at = base + offset;
        return span.at;
    };
    source->read = [](SDL_RWops* context, void* into, size_t size, size_t count) -> size_t {
        Span& span = spanOf(context);
        if (size == 0 || count == 0 || span.at >= span.length) return 0;
        const std::uint64_t left = static_cast<std::uint64_t>(span.length - span.at);
        const std::uint64_t wanted = count > SIZE_MAX / size ? SIZE_MAX : size * count;
        // As fread does, a short read keeps the bytes it got.
        const std::size_t got =
            readSpan(span, static_cast<char*>(into), static_cast<std::size_t>(std::min(wanted, left)));
        return got / size;
    };
    source->write = [](SDL_RWops*, const void*, size_t, size_t) -> size_t {
        SDL_SetError("read only");
        return 0;
    };
    source->close = [](SDL_RWops* context) -> int {
        Span* span = &spanOf(context);
        ::close(span->fd);
        delete span;
        SDL_FreeRW(context);
        return 0;
    };
    return source;
}

// The file at `path` for the one decoder its content is for, if it is a
// regular file whose every byte that decoder reads has been walked and
// holds. A named pipe or a device would block the window in its open or in
// its first read until something wrote to it; a folder has nothing to play.
SDL_RWops* openPlayable(const std::string& path, Mix_MusicType& type) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    const sound::Verdict verdict = sound::examine(FileBytes(fd, static_cast<std::uint64_t>(info.st_size)), path);
    switch (verdict.kind) {
    case sound::Kind::Wav: type = MUS_WAV; break;
    case sound::Kind::Midi: type = MUS_MID; break;
    case sound::Kind::Mp3: type = MUS_MP3; break;
    case sound::Kind::Refused:
        std::fprintf(stderr, "ruvomp3: not played, %s: %s\n", verdict.why.c_str(), path.c_str());
        ::close(fd);
        return nullptr;
    }
    SDL_RWops* source = openSpan(fd, verdict.begin, verdict.end);
    if (!source) ::close(fd);
    return source;
}

// A MIDI file of one tempo event and nothing else.
// clang-format off
constexpr unsigned char kSilentMidi[] = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 11,
    0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00,
};
// clang-format on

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
        quietAlsa();
        // Only for the news of devices that go away; no window, no input.
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {
            events_ = true;
            SDL_AddEventWatch(onEvent, nullptr);
        }
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_MID);
        chooseSoundBank();
        open();
    }

    ~SdlAudio() override {
        close();
        Mix_Quit();
        if (events_) {
            SDL_DelEventWatch(onEvent, nullptr);
            SDL_QuitSubSystem(SDL_INIT_EVENTS);
        }
    }

    void playMp3(const std::string& path, int times) override { play(path, times); }
    void playMusic(const std::string& path) override { play(path, 1); }

    void stop() override {
        if (device_ == Device::None) return;
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        music_ = nullptr;
    }

    void setVolume(double volume) override {
        volume_ = static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME));
        if (device_ != Device::None) Mix_VolumeMusic(volume_);
    }

    void keepMidiReady(bool ready) override {
        midiReady_ = ready;
        if (ready) {
            holdBank();
        } else {
            releaseBank();
        }
    }

    std::string driver() const override {
        const char* name = device_ != Device::None ? SDL_GetCurrentAudioDriver() : nullptr;
        return name ? name : "";
    }

    bool heard() const override { return device_ == Device::Chosen || (device_ == Device::Sound && !lost_); }

    Health health() override {
        if (device_ != Device::Sound) return Health::Idle;
        noticeLoss();
        if (lost_) return Health::Lost;
        return Mix_PlayingMusic() ? Health::Playing : Health::Idle;
    }

private:
    // What the mixer plays into: a device that sounds, SDL's silent driver
    // because none could be opened, or a device without sound that the user
    // chose (SDL's dummy or disk driver), which cannot go away.
    enum class Device { None, Sound, Silence, Chosen };

    void open() {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, kDrivers);
        openedDeviceRemoved = false;
        someDeviceRemoved = false;
        lost_ = false;
        if (openDevice()) {
            const std::string driver = SDL_GetCurrentAudioDriver();
            device_ = driver == "dummy" || driver == "disk" ? Device::Chosen : Device::Sound;
            told_ = false;
        } else {
            const std::string why = SDL_GetError();
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            const bool silent = openDevice();
            // The user's choice of driver, or ours, is tried again next time.
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
            if (!silent) {
                std::fprintf(stderr, "ruvomp3: no sound output at all (%s)\n", SDL_GetError());
                return;
            }
            device_ = Device::Silence;
            if (!told_) std::fprintf(stderr, "ruvomp3: no sound device (%s); playing silently\n", why.c_str());
            told_ = true;
        }
        lastMixed = SDL_GetTicks64();
        Mix_SetPostMix(onMixed, nullptr);
        Mix_VolumeMusic(volume_);
        holdBank();
    }

    // Each MIDI file gets a synthesizer of its own, which reads the sound
    // bank's samples unless another synthesizer still holds them: a silent
    // one keeps them in memory while MIDI files may come, so that one starts
    // in a few milliseconds instead of a tenth of a second spent reading
    // megabytes. Otherwise the samples, some eighteen megabytes, are
    // nobody's.
    void holdBank() {
        if (!midiReady_ || bankHolder_ || device_ == Device::None) return;
        if (SDL_RWops* silence = SDL_RWFromConstMem(kSilentMidi, sizeof kSilentMidi))
            bankHolder_ = Mix_LoadMUSType_RW(silence, MUS_MID, SDL_TRUE);
    }

    void releaseBank() {
        if (bankHolder_) Mix_FreeMusic(bankHolder_);
        bankHolder_ = nullptr;
    }

    void close() {
        if (device_ == Device::None) return;
        stop();
        releaseBank();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device_ = Device::None;
    }

    // Once per loss, however it shows.
    void noticeLoss() {
        if (lost_ || device_ != Device::Sound) return;
        const bool removed = openedDeviceRemoved;
        if (!removed && SDL_GetTicks64() - lastMixed < kStalledAfterMs) return;
        lost_ = true;
        told_ = true;
        std::fprintf(stderr, "ruvomp3: the sound device (%s) %s; the next track opens it again\n",
                     SDL_GetCurrentAudioDriver(), removed ? "went away" : "stopped taking sound");
    }

    // A start is where a lost device is given up and another sought: with
    // no server yet at the first start, after one that quit or restarted,
    // and after any device went away, since the stream may have gone with
    // it unannounced.
    bool wantsAnotherDevice() {
        noticeLoss();
        return device_ == Device::None || device_ == Device::Silence || lost_ ||
               (device_ == Device::Sound && someDeviceRemoved);
    }

    // A file that cannot be decoded plays nothing; the player goes on as if
    // it did, since nothing reports the outcome of a start.
    void play(const std::string& path, int times) {
        stop();
        if (wantsAnotherDevice()) {
            close();
            open();
        }
        if (device_ == Device::None || times < 1) return;
        Mix_MusicType type = MUS_NONE;
        SDL_RWops* source = openPlayable(path, type);
        if (!source) return;
        // The music owns the source from here on, loaded or not.
        music_ = Mix_LoadMUSType_RW(source, type, SDL_TRUE);
        if (!music_) return;
        // Despite its header, Mix_PlayMusic takes the number of plays (0 also
        // plays once), not the number of repeats.
        if (Mix_PlayMusic(music_, times) != 0) stop();
    }

    Device device_ = Device::None;
    bool events_ = false;
    bool lost_ = false;
    bool midiReady_ = false;
    bool told_ = false;  // that there is no sound, since sound last worked
    int volume_ = MIX_MAX_VOLUME;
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
