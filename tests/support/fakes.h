// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/desktop/audio.h"
#include "platform/system/clock.h"
#include "platform/ui/dialogs.h"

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
    void prepare() override { ++prepared; }
    void keepMidiReady(bool ready) override { midiReady.push_back(ready); }

    // The last start request, or "" when none came after the last stop.
    std::string playing() const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (*it != "stop")
                return *it;
            else
                return {};
        return {};
    }

    std::vector<std::string> calls;
    int prepared = 0;
    std::vector<bool> midiReady;   // each keepMidiReady, in order
    std::function<void()> onStop;  // lets a test look at the window as a start begins
};

class FakeClock : public platform::Clock {
public:
    platform::LocalTime now() const override { return time; }
    platform::LocalTime time{9, 5, 3};
};

// Answers file dialogs from a queue (nothing: cancelled) and records messages.
class FakeDialogs : public platform::Dialogs {
public:
    std::optional<std::string> chooseFile(const ui::FileDialogSpec& dialog) override {
        asked.push_back(dialog.title());
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    void message(const std::string& title, const std::string& text) override {
        messages.push_back(text);
        messageTitles.push_back(title);
    }
    void about(const std::string& title, const std::string& text) override {
        abouts.push_back(title + "|" + text);
        if (onAbout) onAbout();
    }

    std::vector<std::optional<std::string>> answers;
    std::vector<std::string> asked, messages, messageTitles, abouts;
    std::function<void()> onAbout;
};

}  // namespace testing_support
