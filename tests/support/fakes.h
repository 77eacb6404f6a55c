#pragma once

#include <string>
#include <vector>

#include "platform/audio.h"

namespace testing_support {

// Records every request, in order, as "mp3 <path> <times>", "music <path>" or "stop".
class FakeAudio : public platform::AudioOutput {
public:
    void playMp3(const std::string& path, int times) override {
        calls.push_back("mp3 " + path + " " + std::to_string(times));
    }
    void playMusic(const std::string& path) override { calls.push_back("music " + path); }
    void stop() override { calls.push_back("stop"); }

    // The last start request, or "" when none came after the last stop.
    std::string playing() const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (*it != "stop") return *it;
            else return {};
        return {};
    }

    std::vector<std::string> calls;
};

}  // namespace testing_support
