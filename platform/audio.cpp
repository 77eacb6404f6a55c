#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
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

// Loads the module and opens its output. The module stays loaded for the
// rest of the run: the output it made lives in its code.
std::unique_ptr<AudioOutput> loadOutput() {
    std::string why;
    for (const std::string& candidate : moduleCandidates()) {
        void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            if (why.empty()) why = ::dlerror();
            continue;
        }
        using Open = AudioOutput* (*)();
        if (auto open = reinterpret_cast<Open>(::dlsym(module, kEntryPoint))) return std::unique_ptr<AudioOutput>(open());
    }
    std::fprintf(stderr, "ruvomp3: no sound module (%s); playing silently\n", why.c_str());
    return nullptr;
}

// Loading the module and opening the device take from a few dozen
// milliseconds to over a second on a busy machine; done on a thread of their
// own, they hold up neither the window nor, once prepared, the first start.
class LazyAudio : public AudioOutput {
public:
    ~LazyAudio() override {
        if (loading_.valid()) loading_.wait();
    }

    void playMp3(const std::string& path, int times) override {
        if (AudioOutput* out = output()) out->playMp3(path, times);
    }
    void playMusic(const std::string& path) override {
        if (AudioOutput* out = output()) out->playMusic(path);
    }
    // Before the first start nothing can be playing.
    void stop() override {
        if (AudioOutput* out = ready()) out->stop();
    }
    std::string driver() const override {
        const AudioOutput* out = ready();
        return out ? out->driver() : std::string();
    }
    void prepare() override {
        if (tried_) return;
        tried_ = true;
        loading_ = std::async(std::launch::async, loadOutput);
    }

private:
    AudioOutput* output() {
        prepare();
        if (loading_.valid()) real_ = loading_.get();
        return real_.get();
    }

    // The output if it is open, without waiting for it.
    AudioOutput* ready() const {
        if (loading_.valid() && loading_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            real_ = loading_.get();
        return real_.get();
    }

    bool tried_ = false;  // a module that could not be loaded is not looked for again
    mutable std::future<std::unique_ptr<AudioOutput>> loading_;
    mutable std::unique_ptr<AudioOutput> real_;
};

}  // namespace

std::unique_ptr<AudioOutput> openSdlAudio() { return std::make_unique<LazyAudio>(); }

}  // namespace platform
