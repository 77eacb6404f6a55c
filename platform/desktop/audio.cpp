// SPDX-License-Identifier: GPL-3.0-or-later
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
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
// Where the installed module lies, seen from the program's folder. Kept whole
// in the program, however the optimiser builds the path from it, so that a
// look at an installed program (strings) shows where it looks.
[[gnu::used]] constexpr char kModuleFromProgramFolder[] = RUVOMP3_SOUND_MODULE_FROM_BIN;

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
        candidates.push_back(folder + "/" + kModuleFromProgramFolder);
    }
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

std::atomic<bool> leftBehind = false;

// Loading the module and opening the device take from a few dozen
// milliseconds to over a second on a busy machine, and a decoder may take a
// tenth of a second to open a file (a MIDI synthesizer readies its sound
// bank). All of it runs on a thread of its own, in the order asked, so that
// neither the window nor the first start waits for it. Every request stops
// what plays before anything else, so only the latest one still waiting
// matters: a burst of clicks on 下首 opens one file, not each on the way.
class SoundThread : public AudioOutput {
public:
    SoundThread(std::string programName, std::function<void()> heardChanged) : core_(std::make_shared<Core>()) {
        core_->programName = std::move(programName);
        core_->heardChanged = std::move(heardChanged);
    }

    // A sound server that stopped answering holds the thread inside the
    // device's close for as long as it likes; the program's end does not
    // wait for it beyond a moment. The thread keeps what it uses alive.
    ~SoundThread() override {
        {
            std::unique_lock lock(core_->mutex);
            core_->quit = true;
            core_->pending = nullptr;
            core_->heardChanged = nullptr;
        }
        core_->wake.notify_one();
        if (!worker_.joinable()) return;
        std::unique_lock lock(core_->mutex);
        if (core_->wake.wait_for(lock, kLongestClose, [this] { return core_->finished; })) {
            lock.unlock();
            worker_.join();
        } else {
            worker_.detach();
            leftBehind = true;
            std::fprintf(stderr, "ruvomp3: the sound device does not answer; not waiting for it\n");
        }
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
            std::lock_guard lock(core_->mutex);
            if (!worker_.joinable()) return;
        }
        ask([](AudioOutput& out) { out.stop(); });
    }
    // Not a request that a newer one replaces: it holds for every start to
    // come, so it waits apart and is applied before anything else.
    void setVolume(double volume) override {
        {
            std::lock_guard lock(core_->mutex);
            core_->volume = volume;
            if (!worker_.joinable()) return;  // applied once the output opens
            core_->volumeChanged = true;
        }
        core_->wake.notify_one();
    }
    // Like the volume, a standing wish applied before anything else; the
    // bank is read on the output's thread, never the window's.
    void keepMidiReady(bool ready) override {
        {
            std::lock_guard lock(core_->mutex);
            if (core_->midiReady == ready) return;
            core_->midiReady = ready;
            core_->midiChanged = true;
            if (ready) start();
        }
        core_->wake.notify_one();
    }
    std::string driver() const override {
        const AudioOutput* out = core_->ready ? core_->real.get() : nullptr;
        return out ? out->driver() : std::string();
    }
    bool heard() const override { return core_->heard; }
    void prepare() override {
        std::lock_guard lock(core_->mutex);
        start();
    }

private:
    using Request = std::function<void(AudioOutput&)>;
    // How long the end of the program waits for the device to close.
    static constexpr std::chrono::milliseconds kLongestClose{500};
    // How often a playing track's device is looked at.
    static constexpr std::chrono::milliseconds kCheckEvery{500};

    struct Core {
        std::string programName;
        std::mutex mutex;
        std::condition_variable wake;
        Request pending;                     // guarded by mutex
        bool quit = false;                   // guarded by mutex
        bool finished = false;               // guarded by mutex
        double volume = 1.0;                 // guarded by mutex
        bool volumeChanged = false;          // guarded by mutex
        bool midiReady = false;              // guarded by mutex
        bool midiChanged = false;            // guarded by mutex
        std::function<void()> heardChanged;  // guarded by mutex
        // Written by the worker before ready is set, then only used by it.
        std::unique_ptr<AudioOutput> real;
        std::atomic<bool> ready = false;
        std::atomic<bool> heard = true;

        void setHeard(bool now) {
            if (heard.exchange(now) == now) return;
            std::lock_guard lock(mutex);
            if (heardChanged) heardChanged();
        }

        void run() {
            real = loadOutput(programName);
            ready = true;
            {
                std::lock_guard lock(mutex);
                volumeChanged = volume != 1.0;
                midiChanged = midiReady;
            }
            bool watching = false;
            for (;;) {
                Request request;
                std::optional<double> newVolume;
                std::optional<bool> newMidiReady;
                {
                    std::unique_lock lock(mutex);
                    const auto due = [this] { return quit || pending || volumeChanged || midiChanged; };
                    // The device is looked at only while a track plays, so
                    // an idle player never wakes.
                    if (watching) {
                        wake.wait_for(lock, kCheckEvery, due);
                    } else {
                        wake.wait(lock, due);
                    }
                    if (quit) break;
                    if (volumeChanged) newVolume = volume;
                    if (midiChanged) newMidiReady = midiReady;
                    volumeChanged = midiChanged = false;
                    request = std::move(pending);
                    pending = nullptr;
                }
                if (!real) continue;
                if (newVolume) real->setVolume(*newVolume);
                if (newMidiReady) real->keepMidiReady(*newMidiReady);
                if (request) request(*real);
                const Health health = real->health();
                watching = health == Health::Playing;
                setHeard(health != Health::Lost && real->heard());
            }
            real.reset();
            std::lock_guard lock(mutex);
            finished = true;
            wake.notify_all();
        }
    };

    void ask(Request request) {
        {
            std::lock_guard lock(core_->mutex);
            start();
            core_->pending = std::move(request);
        }
        core_->wake.notify_one();
    }

    // With the core's mutex held.
    void start() {
        if (!worker_.joinable()) worker_ = std::thread([core = core_] { core->run(); });
    }

    std::shared_ptr<Core> core_;
    std::thread worker_;
};

}  // namespace

std::unique_ptr<AudioOutput> openSdlAudio(const std::string& programName, std::function<void()> heardChanged) {
    return std::make_unique<SoundThread>(programName, std::move(heardChanged));
}

void describeSoundStreams(const std::string& iconName) {
    // PulseAudio's clients take the stream's properties from here (SDL
    // passes it only the names); PipeWire's own from the second, beside the
    // role that SDL gives it.
    const std::string pulse = "media.role=music application.icon_name=" + iconName;
    const std::string pipewire = "{ application.icon-name = \"" + iconName + "\" }";
    ::setenv("PULSE_PROP", pulse.c_str(), 0);
    ::setenv("PIPEWIRE_PROPS", pipewire.c_str(), 0);
}

bool soundThreadLeftBehind() { return leftBehind; }

}  // namespace platform
