// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Panels that only show something: a canvas that holds other controls, a
// drawn shape and a picture.
#include <string>

#include "platform/ui/control.h"

namespace ui {

enum class Edge { None, Sunken };
enum class Shape { Rectangle, Ellipse };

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

// A picture at its natural size, clipped by the box.
class PictureBox : public Control {
public:
    PictureBox(std::string name, QWidget* parent);
    void setPicture(const std::string& resource);
};

}  // namespace ui
