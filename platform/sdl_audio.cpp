#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/audio.h"

namespace platform {

namespace {

// General MIDI banks, most wanted first. TimGM6mb is what our package installs.
constexpr const char* kSoundBanks[] = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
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

class SdlAudio : public AudioOutput {
public:
    SdlAudio() {
        // Without this SDL takes over SIGINT and SIGTERM, and the player could
        // no longer be ended from a shell or by the desktop.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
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
    }

    ~SdlAudio() override {
        if (!open_) return;
        stop();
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
        music_ = Mix_LoadMUS(path.c_str());
        if (!music_) return;
        // Despite its header, Mix_PlayMusic takes the number of plays (0 also
        // plays once), not the number of repeats.
        if (Mix_PlayMusic(music_, times) != 0) stop();
    }

    bool open_ = false;
    Mix_Music* music_ = nullptr;
};

}  // namespace

AudioOutput* newSdlAudio() { return new SdlAudio(); }

}  // namespace platform

// The entry point of the sound module, looked up by name when it is loaded.
extern "C" __attribute__((visibility("default"))) platform::AudioOutput* ruvomp3_open_sound_output() {
    return platform::newSdlAudio();
}
