// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/application.h"

#include <QApplication>
#include <QIcon>

#include "platform/ui/empty_title.h"
#include "platform/ui/event_loop.h"
#include "platform/ui/fonts.h"
#include "platform/ui/qt_support.h"

namespace ui {

Application::Application(int& argc, char** argv, const std::string& name, const std::string& desktopEntry) {
    // On X the window mostly repaints a strip of the display ten times a
    // second. Through shared memory each such repaint is answered by a
    // completion event, which wakes the X reader thread and then the main
    // loop once more; the few kilobytes cost less sent over the socket, and
    // even the whole window is only some 400 KB. Qt reads the setting when
    // it connects, so it is taken back at once and programs started from
    // the player do not inherit it.
    const bool userChose = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (!userChose) qputenv("QT_XCB_NO_MITSHM", "1");
    application_ = std::make_unique<QApplication>(argc, argv);
    if (!userChose) qunsetenv("QT_XCB_NO_MITSHM");
    rememberArguments(argv);
    QApplication::setApplicationName(QString::fromStdString(name));
    QApplication::setDesktopFileName(QString::fromStdString(desktopEntry));
    QIcon icon;
    for (const char* name : {":/icon-16.png", ":/icon-32.png"}) icon.addPixmap(picture(QString::fromLatin1(name)));
    QApplication::setWindowIcon(icon);
    applyDefaultFont();
}

Application::~Application() { detail::stopAndJoinHelpers(); }

int Application::run() { return QApplication::exec(); }

}  // namespace ui
