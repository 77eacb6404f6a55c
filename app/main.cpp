#include "app/player.h"
#include "platform/desktop/media_bus.h"
#include "platform/ui/application.h"

int main(int argc, char** argv) {
    platform::settleSessionBusAddress();
    ui::Application application(argc, argv, app::k命令名, app::k桌面项);
    auto audio = platform::openSdlAudio(app::k程序名);
    auto clock = platform::systemClock();
    platform::RecordFile recordFile;
    auto dialogs = platform::qtDialogs();
    app::播放器 player({*audio, *clock, recordFile, *dialogs});
    player.启动();
    player.接入媒体总线();
    return application.run();
}
