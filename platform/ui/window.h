// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window of a design, and the file dialogs a design names.
#include <string>

#include "platform/ui/control.h"
#include "platform/ui/event_loop.h"

namespace ui {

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
    void hide();
    // Shows the window as it was before it was minimised, above the others,
    // and gives it the keyboard.
    void raise();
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
