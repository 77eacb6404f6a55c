// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/panels.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>

#include "platform/ui/accessible.h"
#include "platform/ui/qt_support.h"

namespace ui {

namespace {

// A panel that looks the same from one paint to the next is drawn once into a
// picture and painted from it: the display's title moves over the display's
// panel ten times a second, and the knob moves every second, and each uncovers
// a strip that would otherwise be drawn again, frame and all.
template <class Base>
class DrawnOnce : public Base {
public:
    explicit DrawnOnce(QWidget* parent) : Base(parent) {}

    void redraw() {
        picture_ = QPixmap();
        this->update();
    }

protected:
    virtual void draw(QPainter& painter) = 0;
    // Whether the drawing covers every pixel.
    virtual bool opaque() const { return false; }

    void changeEvent(QEvent* event) override {
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
        case QEvent::ActivationChange:
        case QEvent::EnabledChange: picture_ = QPixmap(); break;
        default: break;
        }
        Base::changeEvent(event);
    }

    void resizeEvent(QResizeEvent* event) override {
        picture_ = QPixmap();
        Base::resizeEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        const qreal ratio = this->devicePixelRatioF();
        if (picture_.isNull() || picture_.devicePixelRatio() != ratio) {
            picture_ = QPixmap(this->size() * ratio);
            picture_.setDevicePixelRatio(ratio);
            if (!opaque()) picture_.fill(Qt::transparent);
            QPainter painter(&picture_);
            draw(painter);
        }
        QPainter(this).drawPixmap(0, 0, picture_);
    }

private:
    QPixmap picture_;
};

class CanvasWidget : public DrawnOnce<QFrame> {
public:
    explicit CanvasWidget(QWidget* parent) : DrawnOnce(parent) {}

    void setPicture(QPixmap picture) {
        picture_ = std::move(picture);
        redraw();
    }

protected:
    bool opaque() const override {
        const QBrush& back = palette().brush(backgroundRole());
        return autoFillBackground() && back.style() == Qt::SolidPattern && back.isOpaque();
    }

    void draw(QPainter& painter) override {
        if (autoFillBackground()) painter.fillRect(rect(), palette().brush(backgroundRole()));
        if (!picture_.isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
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
    void draw(QPainter& painter) override {
        painter.setPen(line);
        painter.setBrush(fill);
        const QRect box = rect().adjusted(0, 0, -1, -1);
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
