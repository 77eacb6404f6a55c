// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/control.h"

#include "platform/ui/event_loop.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <optional>

#include "platform/ui/accessible.h"
#include "platform/ui/label.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/qt_support.h"

namespace ui {

bool Element::setHook(Event, Hook) { return false; }

const char* eventName(Event event) {
    switch (event) {
    case Event::CreationFinished: return "CreationFinished";
    case Event::Clicked: return "Clicked";
    case Event::LeftPressed: return "LeftPressed";
    case Event::LeftReleased: return "LeftReleased";
    case Event::DoubleClick: return "DoubleClick";
    case Event::RightPressed: return "RightPressed";
    case Event::MouseMoved: return "MouseMoved";
    case Event::Tick: return "Tick";
    case Event::SelectionChanged: return "SelectionChanged";
    case Event::ItemChosen: return "ItemChosen";
    case Event::DriveChanged: return "DriveChanged";
    case Event::DirectoryChanged: return "DirectoryChanged";
    case Event::FilesDropped: return "FilesDropped";
    case Event::EnterPressed: return "EnterPressed";
    case Event::DeletePressed: return "DeletePressed";
    case Event::EscapePressed: return "EscapePressed";
    case Event::MenuKeyPressed: return "MenuKeyPressed";
    }
    return "?";
}

// Mouse events that a control does not want must not travel on to its parent:
// a right press on a push button would otherwise open the window's menu, and a
// move over a button would hide the hint the button just showed.
class EventFilter : public QObject {
public:
    explicit EventFilter(Control& control) : control_(control) {}

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: return onButton(event->type(), static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (control_.mouseMoved_) control_.mouseMoved_();
            // While a button is held the widget tracks the drag itself.
            if (mouse->buttons() != Qt::NoButton && control_.mouse_ == Control::Mouse::Interactive) return false;
            return true;
        }
        default: return false;
        }
    }

private:
    bool onButton(QEvent::Type type, QMouseEvent* mouse) {
        if (mouse->button() == Qt::LeftButton) {
            if (type == QEvent::MouseButtonPress) {
                if (control_.leftPressed_) control_.leftPressed_();
                control_.afterLeftPress();
            } else if (type == QEvent::MouseButtonRelease) {
                if (control_.leftReleased_) control_.leftReleased_();
            } else if (control_.doubleClick_) {
                control_.doubleClick_();
            }
            return control_.mouse_ == Control::Mouse::Passive;
        }
        if (mouse->button() == Qt::RightButton && type == QEvent::MouseButtonPress && control_.rightPressed_)
            control_.rightPressed_();
        return true;
    }

    Control& control_;
};

// Watches the control's own widget, not the one that receives its mouse: a
// list's keys reach the list, not its viewport. Keys that a child of a
// window leaves unused travel on to the window and pass here too. A key the
// design binds is used up; the others go on as before.
class KeyFilter : public QObject {
public:
    explicit KeyFilter(Control& control) : control_(control) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const Hook* hook = nullptr;
        if (isEnter(key)) {
            hook = &control_.enterPressed_;
        } else if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Delete) {
            hook = &control_.deletePressed_;
        } else if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Escape) {
            hook = &control_.escapePressed_;
        } else if (isMenuKey(key)) {
            hook = &control_.menuKeyPressed_;
        }
        if (!hook || !*hook) return false;
        key->accept();
        // A copy: the hook may close the window and so end the control.
        const Hook run = *hook;
        std::optional<MenuAtKeyboard> menuAt;
        if (hook == &control_.menuKeyPressed_) menuAt.emplace(menuPoint());
        run();
        return true;
    }

private:
    static bool isMenuKey(const QKeyEvent* key) {
        return (key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier) ||
               (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
    }

    // Just below the control that has the keyboard: this one, or the child
    // of this window whose unused key came on to it.
    QPoint menuPoint() const {
        QWidget* own = control_.widget();
        QWidget* focus = own->window()->focusWidget();
        const bool child = focus && focus != own && own->isAncestorOf(focus);
        const QRect area = child ? focus->rect() : control_.keyboardArea();
        return (child ? focus : own)->mapToGlobal(area.bottomLeft() + QPoint(0, 1));
    }

    Control& control_;
};

Control::Control(std::string name, QWidget* widget, Mouse mouse, QWidget* eventSource)
    : Element(std::move(name)), widget_(widget), filter_(std::make_unique<EventFilter>(*this)), mouse_(mouse) {
    QWidget* source = eventSource ? eventSource : widget;
    widget->setMouseTracking(true);
    source->setMouseTracking(true);
    source->installEventFilter(filter_.get());
}

Control::~Control() {
    // The widget may already be gone if Qt destroyed it with its parent.
    delete widget_.data();
}

int Control::left() const { return place().x(); }
int Control::top() const { return place().y(); }
int Control::width() const { return place().width(); }
int Control::height() const { return place().height(); }
bool Control::visible() const { return visible_; }

void Control::setLeft(int left) { setPlace(place().translated(left - place().x(), 0)); }
void Control::setTop(int top) { setPlace(place().translated(0, top - place().y())); }
void Control::setWidth(int width) {
    QRect r = place();
    r.setWidth(std::max(0, width));
    setPlace(r);
}
void Control::setHeight(int height) {
    QRect r = place();
    r.setHeight(std::max(0, height));
    setPlace(r);
}
void Control::setGeometry(int left, int top, int width, int height) {
    setPlace(QRect(left, top, std::max(0, width), std::max(0, height)));
}

// A window's position is its frame's, where its geometry is its inside's.
QRect Control::place() const { return QRect(widget_->pos(), widget_->size()); }

// Qt takes even an unchanged geometry for a change, and works out again what
// the whole window's controls hide; the display's title is set ten times a
// second.
void Control::setPlace(const QRect& place) {
    if (place == this->place()) return;
    if (!widget_->isWindow()) {
        widget_->setGeometry(place);
        return;
    }
    if (place.topLeft() != widget_->pos()) widget_->move(place.topLeft());
    if (place.size() != widget_->size()) widget_->resize(place.size());
}

// The design's visibility is the control's own flag; Qt's isVisible() would
// also say false for every control of a window that is not shown yet.
void Control::setVisible(bool visible) {
    visible_ = visible;
    widget_->setVisible(visible);
}

void Control::setAccessibleName(std::string_view name) {
    widget_->setAccessibleName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

void Control::setLabel(const Label& label) {
    QString name = qtext(label.caption()).trimmed();
    for (const QChar colon : {QChar(u':'), QChar(u'\uFF1A')})
        if (name.endsWith(colon)) name.chop(1);
    widget_->setAccessibleName(name);
    tieLabel(label.widget(), widget());
}

bool Control::setKeyHook(Hook& slot, Hook hook) {
    slot = std::move(hook);
    if (!keys_) {
        keys_ = std::make_unique<KeyFilter>(*this);
        widget_->installEventFilter(keys_.get());
    }
    return true;
}

bool Control::setHook(Event event, Hook hook) {
    switch (event) {
    case Event::LeftPressed: leftPressed_ = std::move(hook); return true;
    case Event::LeftReleased: leftReleased_ = std::move(hook); return true;
    case Event::DoubleClick: doubleClick_ = std::move(hook); return true;
    case Event::RightPressed: rightPressed_ = std::move(hook); return true;
    case Event::MouseMoved: mouseMoved_ = std::move(hook); return true;
    case Event::EnterPressed: return setKeyHook(enterPressed_, std::move(hook));
    case Event::DeletePressed: return setKeyHook(deletePressed_, std::move(hook));
    case Event::EscapePressed: return setKeyHook(escapePressed_, std::move(hook));
    case Event::MenuKeyPressed: return setKeyHook(menuKeyPressed_, std::move(hook));
    default: return false;
    }
}

void Control::setEndsProgram() { markEndsProgram(widget()); }

}  // namespace ui
