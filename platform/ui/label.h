// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A text on a window: the display's readouts, the counters and the hints.
#include <optional>
#include <string>

#include "platform/ui/control.h"

namespace ui {

enum class Align { Left, Center };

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

protected:
    QRect place() const override;
    void setPlace(const QRect& place) override;

private:
    std::string caption_;
};

// Captions of digits and a few signs, the counters, are drawn from glyphs
// looked up once per font; off, they are shaped as any other text is. For
// comparing the two.
void lookUpPlainGlyphs(bool on);
// Whether captions of those characters in `font` are drawn that way.
bool hasPlainGlyphs(const Font& font);

}  // namespace ui
