// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A link to a web page or an e-mail address.
#include <string>

#include "platform/ui/control.h"

class QLabel;

namespace ui {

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

}  // namespace ui
