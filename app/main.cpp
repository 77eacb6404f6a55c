#include <QApplication>
#include <QIcon>

#include "app/player.h"
#include "platform/ui/fonts.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ruvomp3"));
    QIcon icon;
    icon.addFile(QStringLiteral(":/icon-16.png"));
    icon.addFile(QStringLiteral(":/icon-32.png"));
    QApplication::setWindowIcon(icon);
    ui::applyDefaultFont();

    auto audio = platform::openSdlAudio();
    auto clock = platform::systemClock();
    platform::RecordFile recordFile;
    auto dialogs = platform::qtDialogs();
    app::播放器 player({*audio, *clock, recordFile, *dialogs});
    player.启动();
    player.接入媒体总线();
    QApplication::exec();
    return 0;
}
