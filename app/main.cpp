// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/player.h"
#include "platform/desktop/audio.h"
#include "platform/desktop/hand_over.h"
#include "platform/desktop/media_bus.h"
#include "platform/system/file_uri.h"
#include "platform/system/version.h"
#include "platform/ui/application.h"
#include "platform/ui/event_loop.h"

namespace {

// How long a launch waits for a running player to take its files before it
// plays them itself.
constexpr std::chrono::milliseconds kHandOverWait{2000};

int runPlayer(std::vector<std::string> qtArguments, const std::vector<std::string>& files) {
    std::vector<char*> argv;
    for (std::string& argument : qtArguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(qtArguments.size());
    ui::Application application(argc, argv.data(), app::k命令名, app::k桌面项);
    // When the sound is lost or back, the media bus has news to tell, and it
    // looks only when the window's thread turns.
    auto audio = platform::openSdlAudio(app::k程序名, [] { ui::onWindowThread([] {}); });
    // Files to play: the sound module and the device get ready while the
    // window is made.
    if (!files.empty()) audio->prepare();
    auto clock = platform::systemClock();
    platform::RecordFile recordFile;
    auto dialogs = platform::qtDialogs();
    app::播放器 player({*audio, *clock, recordFile, *dialogs});
    player.启动();
    player.接入媒体总线();
    if (!files.empty()) player.打开(files);
    return application.run();
}

std::vector<std::string> arguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace

int main(int argc, char** argv) {
    // Both read by libraries that threads of the application may start, and
    // set before the thread that hands files over: one that does not answer
    // in time is left running beside the player.
    platform::settleSessionBusAddress();
    platform::describeSoundStreams(app::k命令名);
    const app::命令行 commandLine = app::读命令行(arguments(argc, argv));
    switch (commandLine.要做) {
    case app::命令行::动作::帮助: std::fputs(app::用法().c_str(), stdout); return 0;
    case app::命令行::动作::版本: std::printf("ruvomp3 %s\n", RUVOMP3_VERSION); return 0;
    case app::命令行::动作::用法错误:
        std::fprintf(stderr, "ruvomp3: %s\n%s", commandLine.错误.c_str(), app::用法().c_str());
        return 2;
    case app::命令行::动作::运行: break;
    }

    std::vector<std::string> files;
    if (!commandLine.来源.empty()) {
        std::vector<std::string> errors;
        files = app::解析来源(commandLine.来源, platform::workingFolder(), errors);
        for (const std::string& error : errors) std::fprintf(stderr, "ruvomp3: %s\n", error.c_str());
        // Asked to open files and none can be: nothing to show for it.
        if (files.empty()) return 1;
        std::vector<std::string> uris;
        for (const std::string& file : files) uris.push_back(platform::fileUriOf(file));
        std::string why;
        switch (platform::handOver(app::k桌面项, uris, kHandOverWait, &why)) {
        case platform::HandOver::Handed: return 0;
        case platform::HandOver::Refused:
            std::fprintf(stderr, "ruvomp3: the running player opens none of them: %s\n", why.c_str());
            return 1;
        case platform::HandOver::NoAnswer:
            std::fprintf(stderr, "ruvomp3: the running player does not answer; starting another\n");
            break;
        case platform::HandOver::NoPlayer: break;
        }
    }

    const int status = runPlayer(commandLine.qt参数, files);
    // Everything of the player's is finished and saved; only a thread stuck
    // in a frozen sound server may remain, inside libraries whose exit code
    // it would trip over.
    if (platform::soundThreadLeftBehind()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
