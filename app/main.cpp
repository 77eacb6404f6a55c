// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <cstdlib>

#include "app/player.h"
#include "platform/desktop/audio.h"
#include "platform/desktop/media_bus.h"
#include "platform/ui/application.h"
#include "platform/ui/event_loop.h"

namespace {

int runPlayer(int argc, char** argv) {
    ui::Application application(argc, argv, app::k命令名, app::k桌面项);
    // When the sound is lost or back, the media bus has news to tell, and it
    // looks only when the window's thread turns.
    auto audio = platform::openSdlAudio(app::k程序名, [] { ui::onWindowThread([] {}); });
    auto clock = platform::systemClock();
    platform::RecordFile recordFile;
    auto dialogs = platform::qtDialogs();
    app::播放器 player({*audio, *clock, recordFile, *dialogs});
    player.启动();
    player.接入媒体总线();
    return application.run();
}

}  // namespace

int main(int argc, char** argv) {
    // Both read by libraries that threads of the application may start.
    platform::settleSessionBusAddress();
    platform::describeSoundStreams(app::k命令名);
    const int status = runPlayer(argc, argv);
    // Everything of the player's is finished and saved; only a thread stuck
    // in a frozen sound server may remain, inside libraries whose exit code
    // it would trip over.
    if (platform::soundThreadLeftBehind()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
