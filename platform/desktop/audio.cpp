#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/audio.h"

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
std::unique_ptr<AudioOutput> loadOutput(const std::string& programName) {
    std::string why;
    for (const std::string& candidate : moduleCandidates()) {
        void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            if (why.empty()) why = ::dlerror();
            continue;
        }
        using Open = AudioOutput* (*)(const char*);
        if (auto open = reinterpret_cast<Open>(::dlsym(module, kEntryPoint)))
            return std::unique_ptr<AudioOutput>(open(programName.c_str()));
    }
    std::fprintf(stderr, "ruvomp3: no sound module (%s); playing silently\n", why.c_str());
    return nullptr;
}

// Loading the module and opening the device take from a few dozen
// milliseconds to over a second on a busy machine, and a decoder may take a
// tenth of a second to open a file (a MIDI synthesizer readies its sound
// bank). All of it runs on a thread of its own, in the order asked, so that
// neither the window nor the first start waits for it. Every request stops
// what plays before anything else, so only the latest one still waiting
// matters: a burst of clicks on 下首 opens one file, not each on the way.
class SoundThread : public AudioOutput {
public:
    explicit SoundThread(std::string programName) : programName_(std::move(programName)) {}

    ~SoundThread() override {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
            pending_ = nullptr;
        }
        wake_.notify_one();
        if (worker_.joinable()) worker_.join();
        if (real_) real_->stop();
    }

    void playMp3(const std::string& path, int times) override {
        ask([path, times](AudioOutput& out) { out.playMp3(path, times); });
    }
    void playMusic(const std::string& path) override {
        ask([path](AudioOutput& out) { out.playMusic(path); });
    }
    // Before the first start nothing can be playing, and a stop is no
    // reason to load the module.
    void stop() override {
        {
            std::lock_guard lock(mutex_);
            if (!worker_.joinable()) return;
        }
        ask([](AudioOutput& out) { out.stop(); });
    }
    // Not a request that a newer one replaces: it holds for every start to
    // come, so it waits apart and is applied before anything else.
    void setVolume(double volume) override {
        {
            std::lock_guard lock(mutex_);
            volume_ = volume;
            if (!worker_.joinable()) return;  // applied once the output opens
            volumeChanged_ = true;
        }
        wake_.notify_one();
    }
    std::string driver() const override {
        const AudioOutput* out = ready_ ? real_.get() : nullptr;
        return out ? out->driver() : std::string();
    }
    void prepare() override {
        std::lock_guard lock(mutex_);
        start();
    }

private:
    using Request = std::function<void(AudioOutput&)>;

    void ask(Request request) {
        {
            std::lock_guard lock(mutex_);
            start();
            pending_ = std::move(request);
        }
        wake_.notify_one();
    }

    // With mutex_ held.
    void start() {
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    }

    void run() {
        real_ = loadOutput(programName_);
        ready_ = true;
        {
            std::lock_guard lock(mutex_);
            volumeChanged_ = volume_ != 1.0;
        }
        for (;;) {
            Request request;
            std::optional<double> volume;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return quit_ || pending_ || volumeChanged_; });
                if (quit_) return;
                if (volumeChanged_) volume = volume_;
                volumeChanged_ = false;
                request = std::move(pending_);
                pending_ = nullptr;
            }
            if (!real_) continue;
            if (volume) real_->setVolume(*volume);
            if (request) request(*real_);
        }
    }

    const std::string programName_;
    std::mutex mutex_;
    std::condition_variable wake_;
    Request pending_;             // guarded by mutex_
    bool quit_ = false;           // guarded by mutex_
    double volume_ = 1.0;         // guarded by mutex_
    bool volumeChanged_ = false;  // guarded by mutex_
    std::thread worker_;
    // Written by the worker before ready_ is set, then only read.
    std::unique_ptr<AudioOutput> real_;
    std::atomic<bool> ready_ = false;
};

}  // namespace

std::unique_ptr<AudioOutput> openSdlAudio(const std::string& programName) {
    return std::make_unique<SoundThread>(programName);
}

}  // namespace platform
