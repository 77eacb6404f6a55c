// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A push button with a caption.
#include <string>

#include "platform/ui/control.h"

class QPushButton;

namespace ui {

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

}  // namespace ui
