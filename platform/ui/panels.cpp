// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/panels.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>

#include "platform/ui/accessible.h"
#include "platform/ui/drawn_once.h"
#include "platform/ui/qt_support.h"

namespace ui {

namespace {

// Draws the passive panels: a background canvas, a picture and a rectangle or ellipse. The canvas
// and the shape keep what they show in widgets of their own, whose draw() paints from that state,
// so the setters for picture, edge and shape end in redraw(); the picture box leaves its painting
// to QLabel. Each control's constructor makes the widget, and the static_casts from widget() rest
// on that pairing.
class CanvasWidget : public DrawnOnce<QFrame> {
public:
    explicit CanvasWidget(QWidget* parent) : DrawnOnce(parent) {}

    void setPicture(QPixmap picture) {
        picture_ = std::move(picture);
        redraw();
    }

protected:
    bool opaque() const override {
        // True only when draw() covers the whole area with a solid, fully opaque colour; with a
        // patterned or translucent brush, or no filling at all, what lies behind can show through.
        const QBrush& back = palette().brush(backgroundRole());
        return autoFillBackground() && back.style() == Qt::SolidPattern && back.isOpaque();
    }

    void draw(QPainter& painter, const QRect& whole) override {
        if (autoFillBackground()) painter.fillRect(whole, palette().brush(backgroundRole()));
        if (!picture_.isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // contentsRect() leaves out the frame, so the picture is stretched to the space inside
            // the edge.
            painter.drawPixmap(contentsRect(), picture_);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        }
        drawFrame(&painter);
    }

private:
    QPixmap picture_;
};

class ShapeWidget : public DrawnOnce<QWidget> {
public:
    explicit ShapeWidget(QWidget* parent) : DrawnOnce(parent) {}
    Shape shape = Shape::Rectangle;
    QColor fill = Qt::white, line = Qt::black;

protected:
    void draw(QPainter& painter, const QRect& whole) override {
        painter.setPen(line);
        painter.setBrush(fill);
        // A one pixel outline reaches a pixel past the rectangle's width and height: in a 20 by 10
        // area the box is 19 by 9, and its outline spans exactly 20 by 10.
        const QRect box = whole.adjusted(0, 0, -1, -1);
        if (shape == Shape::Ellipse) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.drawEllipse(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
        } else {
            painter.drawRect(box);
        }
    }
};

}  // namespace

Canvas::Canvas(std::string name, QWidget* parent) : Control(std::move(name), new CanvasWidget(parent), Mouse::Passive) {
    // Both the filling in draw() and the answer of opaque() depend on this flag.
    widget()->setAutoFillBackground(true);
    markAccessible(widget(), AccessiblePart::Decoration);
}

void Canvas::setBackground(Rgb colour) { setRole(widget(), QPalette::Window, colour); }

void Canvas::setEdge(Edge edge) {
    auto* frame = static_cast<CanvasWidget*>(widget());
    frame->setFrameStyle(edge == Edge::Sunken ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
    frame->setLineWidth(1);
    frame->redraw();
}

void Canvas::setPicture(const std::string& resource) {
    static_cast<CanvasWidget*>(widget())->setPicture(picture(qtext(resource)));
}

void Canvas::afterLeftPress() {
    if (dragsWindow_) startWindowMove(widget());
}

PictureBox::PictureBox(std::string name, QWidget* parent)
    : Control(std::move(name), new QLabel(parent), Mouse::Passive) {
    static_cast<QLabel*>(widget())->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    markAccessible(widget(), AccessiblePart::Decoration);
}

void PictureBox::setPicture(const std::string& resource) {
    static_cast<QLabel*>(widget())->setPixmap(picture(qtext(resource)));
}

ShapeBox::ShapeBox(std::string name, QWidget* parent)
    : Control(std::move(name), new ShapeWidget(parent), Mouse::Passive) {
    markAccessible(widget(), AccessiblePart::Decoration);
}

void ShapeBox::setShape(Shape shape, Rgb fill, Rgb line) {
    auto* w = static_cast<ShapeWidget*>(widget());
    w->shape = shape;
    w->fill = qcolor(fill);
    w->line = qcolor(line);
    w->redraw();
}

}  // namespace ui
