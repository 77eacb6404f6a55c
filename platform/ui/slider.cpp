// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/slider.h"

#include <QSlider>

#include <algorithm>

#include "platform/ui/accessible.h"
#include "platform/ui/qt_support.h"

namespace ui {

Slider::Slider(std::string name, QWidget* parent)
    : Control(std::move(name), new QSlider(Qt::Horizontal, parent), Mouse::Passive) {
    slider_ = static_cast<QSlider*>(widget());
    // Never shown: it only holds the track's length and position.
    markAccessible(widget(), AccessiblePart::Decoration);
}

void Slider::setRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    show();
}

void Slider::setMaximum(int maximum) {
    maximum_ = maximum;
    show();
}

void Slider::setPosition(int position) {
    position_ = position;
    show();
}

// The widget can only show what lies in its range; the numbers stay exact.
void Slider::show() {
    slider_->setRange(minimum_, std::max(minimum_, maximum_));
    slider_->setValue(std::clamp(position_, minimum_, std::max(minimum_, maximum_)));
}

}  // namespace ui
