#include <QApplication>
#include <QIcon>

#include "app/player.h"
#include "platform/media_bus.h"
#include "platform/ui/fonts.h"

int main(int argc, char** argv) {
    // On X the window mostly repaints a strip of the display ten times a
    // second. Through shared memory each such repaint is answered by a
    // completion event, which wakes the X reader thread and then the main
    // loop once more; the few kilobytes cost less sent over the socket, and
    // even the whole window is only some 400 KB. Qt reads the setting when
    // it connects, so it is taken back at once and programs started from
    // the player do not inherit it.
    const bool userChose = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (!userChose) qputenv("QT_XCB_NO_MITSHM", "1");
    platform::settleSessionBusAddress();
    QApplication application(argc, argv);
    if (!userChose) qunsetenv("QT_XCB_NO_MITSHM");
    QApplication::setApplicationName(QStringLiteral("ruvomp3"));
    // The desktop entry's name: the desktop matches the window and the media
    // controls to the launcher and its icon by it.
    QApplication::setDesktopFileName(QStringLiteral("org.example.ruvo.ruvomp3"));
    QIcon icon;
    icon.addFile(QStringLiteral(":/icon-16.png"));
    icon.addFile(QStringLiteral(":/icon-32.png"));
    QApplication::setWindowIcon(icon);
    ui::applyDefaultFont();

    auto audio = platform::openSdlAudio(app::k程序名);
    auto clock = platform::systemClock();
    platform::RecordFile recordFile;
    auto dialogs = platform::qtDialogs();
    app::播放器 player({*audio, *clock, recordFile, *dialogs});
    player.启动();
    player.接入媒体总线();
    QApplication::exec();
    return 0;
}
