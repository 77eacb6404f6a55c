#pragma once
// The control kinds of the window designs. Each gives exactly the behaviour the
// designs rely on, once, for every window that uses it.

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/control.h"

class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QTimer;

namespace ui {

enum class Align { Left, Center };
enum class Edge { None, Sunken };
enum class Shape { Rectangle, Ellipse };

class Label : public Control {
public:
    Label(std::string name, QWidget* parent);

    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);
    void setColors(std::optional<Rgb> text, std::optional<Rgb> back);
    void setFont(const Font& font);
    void setAlignment(Align align);
    void setWordWrap(bool wrap);
    void setBorder(bool border);

private:
    std::string caption_;
};

// A child panel: a background colour, an optional edge and an optional picture
// scaled to fill it. It can hold controls, and a panel that is part of the
// window's face may drag the frameless window.
class Canvas : public Control {
public:
    Canvas(std::string name, QWidget* parent);

    void setBackground(Rgb colour);
    void setEdge(Edge edge);
    void setPicture(const std::string& resource);
    void setDragsWindow(bool drags) { dragsWindow_ = drags; }

protected:
    void afterLeftPress() override;

private:
    bool dragsWindow_ = false;
};

class ShapeBox : public Control {
public:
    ShapeBox(std::string name, QWidget* parent);
    // fill paints the inside, line draws the outline.
    void setShape(Shape shape, Rgb fill, Rgb line);
};

class PushButton : public Control {
public:
    PushButton(std::string name, QWidget* parent);

    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);
    bool setHook(Event event, Hook hook) override;
    // What a click does, for tests and for the keyboard.
    void click();

private:
    QPushButton* button_;
    std::string caption_;
    Hook clicked_;
};

// A list of text items with one current item. The current index is -1 when no
// item is current; writing an index that names no item leaves none current, and
// the text at such an index is empty. Adding items never makes one current.
class ListBox : public Control {
public:
    ListBox(std::string name, QWidget* parent);

    int count() const;
    std::string text(int index) const;
    std::vector<std::string> items() const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    void addItem(const std::string& text);
    void addItems(const std::vector<std::string>& texts);
    void removeItem(int index);
    // Moves an item to another place; the others keep their order.
    void moveItem(int from, int to);
    void clear();

    void setColors(Rgb text, Rgb back);
    void setFont(const Font& font);
    bool setHook(Event event, Hook hook) override;

private:
    ListBox(std::string name, QListWidget* list);
    QListWidget* list_;
    Hook selectionChanged_;
};

// A horizontal track bar that the player keeps hidden and uses as two numbers.
// Its position reads back exactly as written, whatever its range.
class Slider : public Control {
public:
    Slider(std::string name, QWidget* parent);

    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    int position() const { return position_; }
    void setRange(int minimum, int maximum);
    void setMaximum(int maximum);
    void setPosition(int position);

private:
    void show();
    QSlider* slider_;
    int minimum_ = 0, maximum_ = 10, position_ = 0;
};

// A text that opens a stored address (a web page or a new e-mail) in the
// user's default program when clicked.
class HyperlinkBox : public Control {
public:
    HyperlinkBox(std::string name, QWidget* parent);

    const std::string& caption() const { return caption_; }
    const std::string& address() const { return address_; }
    void setCaption(std::string caption);
    void setAddress(std::string address) { address_ = std::move(address); }
    // text: the link at rest; hover: under the pointer.
    void setColors(Rgb text, Rgb back, Rgb hover);
    void setFont(const Font& font);

private:
    QLabel* label_;
    std::string caption_, address_;
};

// A window timer. Interval 0 means stopped: a Qt timer with interval 0 would
// fire on every pass of the event loop instead.
class Timer : public Element {
public:
    Timer(std::string name, QObject* parent);
    ~Timer() override;

    int interval() const { return interval_; }
    void setInterval(int milliseconds);
    bool setHook(Event event, Hook hook) override;
    // One tick, as the event loop would deliver it.
    void tick();

private:
    QTimer* timer_;
    int interval_ = 0;
    Hook tick_;
};

// A picture at its natural size, clipped by the box.
class PictureBox : public Control {
public:
    PictureBox(std::string name, QWidget* parent);
    void setPicture(const std::string& resource);
};

// A file dialog of a design: its title and filter ("description|pattern").
class FileDialogSpec : public Element {
public:
    enum class Mode { Open, Save };
    FileDialogSpec(std::string name, Mode mode, std::string title, std::string filter)
        : Element(std::move(name)), mode_(mode), title_(std::move(title)), filter_(std::move(filter)) {}
    Mode mode() const { return mode_; }
    const std::string& title() const { return title_; }
    const std::string& filter() const { return filter_; }

private:
    Mode mode_;
    std::string title_, filter_;
};

// A frameless, skinned top-level window of fixed size. Dragging its background
// moves it on the screen.
class Window : public Control {
public:
    explicit Window(std::string name, QWidget* parent = nullptr);

    std::string title() const;
    void setTitle(const std::string& title);
    void setHeight(int height) override;
    void setSize(int width, int height);
    void setBackground(Rgb colour, const std::string& picture);
    void minimize();
    void setAlwaysOnTop(bool onTop);
    void show();
    // A dialog's fixed border and title bar instead of the bare skin.
    void setFramed();
    // Shows the window modally and returns when it has been closed. Timers of
    // other windows go on ticking meanwhile.
    void runModal();
    void close();
    bool setHook(Event event, Hook hook) override;
    // Runs the creation-finished handler: once all controls exist.
    void finishCreation();

protected:
    void afterLeftPress() override;

private:
    Hook created_;
};

}  // namespace ui
