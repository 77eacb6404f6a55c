// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/push_button.h"

#include <QPushButton>

#include "platform/ui/accessible.h"
#include "platform/ui/qt_support.h"

namespace ui {

namespace {

// Two characters in a button narrower than it is high only fit one above the
// other.
QString stacked(const std::string& caption, const QWidget* button) {
    const QString text = qtext(caption);
    if (text.size() > 4 || button->width() >= button->height()) return text;
    QString result;
    for (QChar ch : text) {
        if (!result.isEmpty()) result += QLatin1Char('\n');
        result += ch;
    }
    return result;
}

// Enter presses the focused button, as Space does; Qt keeps Enter for the
// default button of a dialog, and these windows have none.
class KeyButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!isEnter(event)) {
            QPushButton::keyPressEvent(event);
            return;
        }
        event->accept();
        click();
    }
};

}  // namespace

PushButton::PushButton(std::string name, QWidget* parent)
    : Control(std::move(name), new KeyButton(parent), Mouse::Interactive) {
    button_ = static_cast<QPushButton*>(widget());
    markAccessible(button_, AccessiblePart::Button);
    button_->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));
    QObject::connect(button_, &QPushButton::clicked, [this] {
        if (clicked_) clicked_();
    });
}

void PushButton::setCaption(std::string caption) {
    caption_ = std::move(caption);
    button_->setAccessibleName(qtext(caption_));
    button_->setText(stacked(caption_, button_));
}

bool PushButton::setHook(Event event, Hook hook) {
    if (event == Event::Clicked) {
        clicked_ = std::move(hook);
        return true;
    }
    return Control::setHook(event, std::move(hook));
}

void PushButton::click() { button_->click(); }

}  // namespace ui
