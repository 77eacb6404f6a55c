// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/empty_title.h"

#include <QGuiApplication>
#include <QString>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstring>

namespace ui {

namespace {

char** arguments = nullptr;

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return result;
}

}  // namespace

void showEmptyTitleAsEmpty(QWidget* window) {
    if (!window->isWindow() || !window->windowTitle().isEmpty() || !window->testAttribute(Qt::WA_WState_Created))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* connection = x11->connection();
    static const xcb_atom_t netWmName = atom(connection, "_NET_WM_NAME");
    static const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    const auto id = static_cast<xcb_window_t>(window->winId());
    if (netWmName != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmName, utf8, 8, 0, nullptr);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection);
}

void rememberArguments(char** argv) { arguments = argv; }

// Qt puts the application's name in place of an empty title, and when the
// name is set empty it takes the file name of argv[0] instead. With argv[0]
// an empty text for that moment, the name is empty for as long as the
// window's change takes, and so is the title that Qt sends.
void keepEmptyTitle(QWidget* window, const QString& title, const std::function<void()>& change) {
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (!wayland || !title.isEmpty() || !window->isWindow() || !arguments || !arguments[0]) {
        change();
        showEmptyTitleAsEmpty(window);
        return;
    }
    const QString name = QCoreApplication::applicationName();
    char* const command = arguments[0];
    static char nothing[] = "";
    arguments[0] = nothing;
    QCoreApplication::setApplicationName(QString());
    arguments[0] = command;
    change();
    QCoreApplication::setApplicationName(name);
}

}  // namespace ui
