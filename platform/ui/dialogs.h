// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The common dialogs: choosing a file, and a message with one OK button.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/kinds.h"

class QWidget;

namespace platform {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The full path the user confirmed, or nothing when cancelled. A save
    // dialog adds the filter's extension to a name typed without one and asks
    // before replacing a file; an open dialog accepts only existing files.
    virtual std::optional<std::string> chooseFile(const ui::FileDialogSpec& dialog) = 0;
    // Shows the text with an OK button and returns when it is closed. An
    // empty title leaves the box the toolkit's own.
    virtual void message(const std::string& title, const std::string& text) = 0;
    // The standard about box with the program's title and a few lines.
    virtual void about(const std::string& title, const std::string& text) = 0;
};

// Qt's own dialogs, the same on every desktop; without an owner they sit over
// the active window.
std::unique_ptr<Dialogs> qtDialogs(QWidget* owner = nullptr);

// Qt's filter text for a design's "description|pattern|description|pattern".
std::string qtFilter(const std::string& filter);

}  // namespace platform
