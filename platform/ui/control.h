// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The base of every control kind the window designs use. A control owns its Qt
// widget and turns the widget's mouse traffic into the design's plain events, so
// the program's logic never sees Qt events.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <QPointer>
#include <QWidget>

namespace ui {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// A font as a design names it: the design's face name, a character height in
// pixels and a weight. The face is mapped to an installed family in fonts.cpp.
struct Font {
    std::string face;
    int pixels = 12;
    bool bold = false;
};

enum class Event {
    CreationFinished,
    Clicked,
    LeftPressed,
    LeftReleased,
    DoubleClick,
    RightPressed,
    MouseMoved,
    Tick,
    SelectionChanged,
    ItemChosen,
    DriveChanged,
    DirectoryChanged,
    // Files or folders from a file manager, dropped on the control.
    FilesDropped,
    // Keys: a control gets those typed while it has the keyboard, a window
    // those that none of its controls used.
    EnterPressed,
    DeletePressed,
    EscapePressed,
    // The menu key or Shift+F10: the keyboard's right press.
    MenuKeyPressed,
};

// The event's name as the designs' tables spell it, for messages.
const char* eventName(Event event);

using Hook = std::function<void()>;

// Anything a design lists: controls with a widget, and timers or dialogs without.
class Element {
public:
    explicit Element(std::string name) : name_(std::move(name)) {}
    virtual ~Element() = default;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const std::string& name() const { return name_; }

    // Attaches a handler to one of the element's events; false if this kind
    // has no such event.
    virtual bool setHook(Event event, Hook hook);

private:
    std::string name_;
};

class EventFilter;
class KeyFilter;
class Label;

class Control : public Element {
public:
    // How mouse presses of the left button reach the widget: passive kinds
    // (labels, canvases, shapes) swallow them, interactive kinds (buttons,
    // lists, links) let the widget act on them too.
    enum class Mouse { Passive, Interactive };

    // eventSource is the widget that receives the mouse, when it is not the
    // control's own widget (the viewport of a list).
    Control(std::string name, QWidget* widget, Mouse mouse, QWidget* eventSource = nullptr);
    ~Control() override;

    QWidget* widget() const { return widget_.data(); }

    int left() const;
    int top() const;
    int width() const;
    int height() const;
    bool visible() const;
    void setLeft(int left);
    void setTop(int top);
    void setWidth(int width);
    virtual void setHeight(int height);
    void setVisible(bool visible);
    void setGeometry(int left, int top, int width, int height);

    bool setHook(Event event, Hook hook) override;

    void setAccessibleName(std::string_view name);
    // Names the control by the label beside it, its caption without the
    // colon, and tells a screen reader that the label labels it.
    void setLabel(const Label& label);
    // Marks the control as one that ends the program: a press on it is never
    // held back while work runs beside the window (event_loop.h).
    void setEndsProgram();

protected:
    // Called on a left press after the design's hook; kinds that drag the
    // window override it.
    virtual void afterLeftPress() {}
    // The part of the control that has the keyboard, in its widget's
    // coordinates: a menu asked for from the keyboard opens below it.
    virtual QRect keyboardArea() const { return widget()->rect(); }
    // Where the design has the control, in its parent's coordinates. Most
    // kinds are exactly their widget; one may show less of itself than that.
    virtual QRect place() const;
    virtual void setPlace(const QRect& place);

    Hook leftPressed_, leftReleased_, doubleClick_, rightPressed_, mouseMoved_;

private:
    friend class EventFilter;
    friend class KeyFilter;
    bool setKeyHook(Hook& slot, Hook hook);
    QPointer<QWidget> widget_;
    bool visible_ = true;
    std::unique_ptr<EventFilter> filter_;
    // Made with the first key the design binds.
    std::unique_ptr<KeyFilter> keys_;
    Hook enterPressed_, deletePressed_, escapePressed_, menuKeyPressed_;
    Mouse mouse_;
};

}  // namespace ui
