// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A track bar.
#include <string>

#include "platform/ui/control.h"

class QSlider;

namespace ui {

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

}  // namespace ui
