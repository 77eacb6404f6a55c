#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace platform {

namespace {

// The sound output lives in a module of its own, loaded when the first track
// starts: SDL and its codecs pull in some forty libraries and probe for a
// sound device, which the window need not wait for, and a player that never
// plays never pays for them.
constexpr const char* kModuleName = "ruvomp3-sound.so";
constexpr const char* kEntryPoint = "ruvomp3_open_sound_output";

std::string executableFolder() {
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0) return {};
    path.resize(static_cast<size_t>(length));
    return path.substr(0, path.rfind('/'));
}

std::vector<std::string> moduleCandidates() {
    std::vector<std::string> candidates;
    if (const std::string folder = executableFolder(); !folder.empty()) {
        candidates.push_back(folder + "/" + kModuleName);
#ifdef RUVOMP3_SOUND_MODULE_FROM_BIN
        candidates.push_back(folder + "/" + RUVOMP3_SOUND_MODULE_FROM_BIN);
#endif
    }
#ifdef RUVOMP3_SOUND_MODULE_BUILT
    candidates.push_back(RUVOMP3_SOUND_MODULE_BUILT);
#endif
    return candidates;
}

class LazyAudio : public AudioOutput {
public:
    void playMp3(const std::string& path, int times) override {
        if (AudioOutput* out = output()) out->playMp3(path, times);
    }
    void playMusic(const std::string& path) override {
        if (AudioOutput* out = output()) out->playMusic(path);
    }
    // Before the first start nothing can be playing.
    void stop() override {
        if (real_) real_->stop();
    }
    std::string driver() const override { return real_ ? real_->driver() : std::string(); }

private:
    AudioOutput* output() {
        if (!tried_) load();
        return real_.get();
    }

    // The module stays loaded for the rest of the run: the output it made
    // lives in its code.
    void load() {
        tried_ = true;
        std::string why;
        for (const std::string& candidate : moduleCandidates()) {
            void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!module) {
                if (why.empty()) why = ::dlerror();
                continue;
            }
            using Open = AudioOutput* (*)();
            if (auto open = reinterpret_cast<Open>(::dlsym(module, kEntryPoint))) {
                real_.reset(open());
                return;
            }
        }
        std::fprintf(stderr, "ruvomp3: no sound module (%s); playing silently\n", why.c_str());
    }

    bool tried_ = false;
    std::unique_ptr<AudioOutput> real_;
};

}  // namespace

std::unique_ptr<AudioOutput> openSdlAudio() { return std::make_unique<LazyAudio>(); }

}  // namespace platform
