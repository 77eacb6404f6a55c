#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"

namespace testing_support {

// Records every request, in order, as "mp3 <path> <times>", "music <path>" or "stop".
class FakeAudio : public platform::AudioOutput {
public:
    void playMp3(const std::string& path, int times) override {
        calls.push_back("mp3 " + path + " " + std::to_string(times));
    }
    void playMusic(const std::string& path) override { calls.push_back("music " + path); }
    void stop() override {
        calls.push_back("stop");
        if (onStop) onStop();
    }

    // The last start request, or "" when none came after the last stop.
    std::string playing() const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (*it != "stop") return *it;
            else return {};
        return {};
    }

    std::vector<std::string> calls;
    std::function<void()> onStop;  // lets a test look at the window as a start begins
};

class FakeClock : public platform::Clock {
public:
    platform::LocalTime now() const override { return time; }
    platform::LocalTime time{9, 5, 3};
};

}  // namespace testing_support
