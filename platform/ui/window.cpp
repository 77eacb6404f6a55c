// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QPainter>
#include <QShowEvent>

#include <functional>

#include "platform/ui/accessible.h"
#include "platform/ui/empty_title.h"
#include "platform/ui/fonts.h"
#include "platform/ui/qt_support.h"

namespace ui {

namespace {

// Holds a top-level window that paints its own background and is dragged by its face. Window keeps
// the background colour and picture in a SkinWidget, which paints them and reports closing through
// a callback. Title and visibility changes go through keepEmptyTitle, and showEvent adds a step of
// its own for empty titles. runModal() blocks in a local event loop until the callback ends it.
class SkinWidget : public QWidget {
public:
    SkinWidget(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {}
    QColor background = Qt::gray;
    QPixmap picture;
    std::function<void()> closed;

protected:
    void closeEvent(QCloseEvent* event) override {
        QWidget::closeEvent(event);
        if (closed) closed();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), background);
        // Drawn unscaled from the top left corner; the colour stays visible around it and through
        // its transparent parts.
        painter.drawPixmap(0, 0, picture);
    }

    // The window system has just been given the title, before the window is
    // mapped.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        showEmptyTitleAsEmpty(this);
    }

public:
    // Every way of showing a window comes through here.
    void setVisible(bool visible) override {
        keepEmptyTitle(this, windowTitle(), [this, visible] { QWidget::setVisible(visible); });
    }
};

}  // namespace

Window::Window(std::string name, QWidget* parent) : Control(std::move(name), new SkinWidget(parent), Mouse::Passive) {
    widget()->setWindowTitle(QString());
    markAccessible(widget(), AccessiblePart::Window);
}

std::string Window::title() const { return widget()->windowTitle().toStdString(); }
void Window::setTitle(const std::string& title) {
    QWidget* w = widget();
    const QString text = qtext(title);
    // The lambda holds text by reference, so it must run before setTitle() returns.
    keepEmptyTitle(w, text, [w, &text] { w->setWindowTitle(text); });
}

void Window::setSize(int width, int height) { widget()->setFixedSize(width, height); }
void Window::setHeight(int height) { widget()->setFixedSize(widget()->width(), height); }

void Window::setBackground(Rgb colour, const std::string& picture) {
    auto* skin = static_cast<SkinWidget*>(widget());
    skin->background = qcolor(colour);
    // The qualifier is needed: the parameter picture hides the function of that name.
    skin->picture = ui::picture(qtext(picture));
    skin->update();
}

void Window::minimize() { widget()->showMinimized(); }

void Window::setAlwaysOnTop(bool onTop) {
    QWidget* w = widget();
    Qt::WindowFlags flags = w->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    // Told to the shown window directly: changing a widget's window flags
    // would hide it and make a new native window.
    if (QWindow* handle = w->windowHandle(); handle && w->isVisible()) {
        // Keeps the widget's own record in step with the native window, since the next call starts
        // from windowFlags().
        w->overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        w->setWindowFlags(flags);
    }
}

void Window::show() {
    widget()->show();
    releaseFontPagesSoon();
}

void Window::hide() { widget()->hide(); }

void Window::raise() {
    QWidget* w = widget();
    w->showNormal();
    w->raise();
    w->activateWindow();
}

void Window::setFramed() {
    QWidget* w = widget();
    // Replaces the whole set: the frameless hint goes, and so does a stays-on-top hint given
    // before, so setAlwaysOnTop() belongs after this call.
    w->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                      Qt::WindowSystemMenuHint);
}

void Window::runModal() {
    QWidget* w = widget();
    QEventLoop loop;
    auto* skin = static_cast<SkinWidget*>(w);
    // A close event ends the wait, while hide() does not. The callback refers to the local loop,
    // so it has to be cleared before this function returns.
    skin->closed = [&loop] { loop.quit(); };
    // Qt ignores a change of modality on a window already shown, so this comes before show().
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    loop.exec();
    skin->closed = nullptr;
}

void Window::close() { widget()->close(); }

bool Window::setHook(Event event, Hook hook) {
    if (event == Event::CreationFinished) {
        created_ = std::move(hook);
        return true;
    }
    return Control::setHook(event, std::move(hook));
}

void Window::finishCreation() {
    if (created_) created_();
}

void Window::afterLeftPress() { startWindowMove(widget()); }

}  // namespace ui
