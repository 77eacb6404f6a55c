// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A freshly started player with a recording sound output, as a test fixture.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/player.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_files.h"

namespace testing_support {

// Builds the player on fakes, starts it and then clears the recorded audio calls, so a test sees
// only the sound calls it causes itself.
class PlayerTest : public ::testing::Test {
protected:
    PlayerTest() : player(std::make_unique<app::播放器>(app::服务{audio, clock, recordFile, dialogs})) {
        player->结束 = [this] { ++ended; };
        player->启动();
        audio.calls.clear();
    }

    forms::主窗口& w() { return player->窗体(); }
    playback::播放控制& 播放() { return player->播放(); }

    void fill(const std::vector<std::string>& paths) {
        for (const auto& p : paths) w().列表框1.addItem(p);
    }

    // Declared before `player`, like the other services, so they exist when it is built and
    // outlive it on teardown.
    FakeAudio audio;
    FakeClock clock;
    platform::RecordFile recordFile;
    FakeDialogs dialogs;
    TempDir dir;
    std::unique_ptr<app::播放器> player;
    int ended = 0;
};

}  // namespace testing_support
