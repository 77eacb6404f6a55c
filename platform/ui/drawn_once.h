// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A widget that looks the same from one paint to the next is drawn once into
// a picture and painted from it. While a track plays, the display's title
// moves ten times a second over the display's panel and the knob moves every
// second: each paints, or uncovers, a strip that would otherwise be drawn
// again, text, frame and all.

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace ui {

// A widget whose look another may paint where it leaves part of itself bare:
// the display's title, moving across the display, keeps its widget still and
// paints the display, and the controls on it beneath the title's strip,
// beside its text. A change of the parent's look repaints the parent, and
// with it the children over the part repainted; a control beneath tells
// those above it.
class Look {
public:
    // Whether the look covers every pixel, so that it alone is what shows.
    virtual bool lookIsWhole() const = 0;
    // Paints `area` of the look (in the widget's coordinates) at `at`.
    virtual void paintLook(QPainter& painter, const QRect& area, const QPoint& at) = 0;

protected:
    ~Look() = default;
};

// A widget that paints the looks of others beneath it hears when one of
// them changes, `where` in their parent.
class LookReader {
public:
    virtual void lookBeneathChanged(const QRect& where) = 0;

protected:
    ~LookReader() = default;
};

template <class Base>
class DrawnOnce : public Base, public Look {
public:
    explicit DrawnOnce(QWidget* parent) : Base(parent) {}

    // Makes the picture again at the next paint: for a change of what is
    // drawn that the widget does not hear of itself.
    void redraw() {
        forget();
        this->update();
    }

    bool lookIsWhole() const override { return opaque(); }

    void paintLook(QPainter& painter, const QRect& area, const QPoint& at) override {
        const QPixmap& picture = made();
        const qreal ratio = picture.devicePixelRatio();
        const QRect source = area.translated(-drawnArea().topLeft());
        painter.drawPixmap(QRectF(at, area.size()), picture,
                           QRectF(QPointF(source.topLeft()) * ratio, QSizeF(source.size()) * ratio));
    }

protected:
    // Draws the whole picture, `whole` being its rectangle (at 0, 0).
    virtual void draw(QPainter& painter, const QRect& whole) = 0;
    // Whether the drawing covers every pixel.
    virtual bool opaque() const { return false; }
    // Where the picture stands, in the widget's coordinates; by default it
    // is the widget.
    virtual QRect drawnArea() const { return this->rect(); }
    // Paints what the picture leaves bare of the widget, before the
    // picture; only `dirty` needs painting.
    virtual void paintBare(QPainter&, const QRect& dirty) { (void)dirty; }

    void changeEvent(QEvent* event) override {
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
        // The colours in use come from the palette's active, inactive or
        // disabled group.
        case QEvent::ActivationChange:
        case QEvent::EnabledChange: forget(); break;
        default: break;
        }
        Base::changeEvent(event);
    }

    void paintEvent(QPaintEvent* event) override {
        const QPixmap& picture = made();
        QPainter painter(this);
        paintBare(painter, event->rect());
        painter.drawPixmap(drawnArea().topLeft(), picture);
    }

private:
    const QPixmap& made() {
        const QRect area = drawnArea();
        const qreal ratio = this->devicePixelRatioF();
        if (picture_.isNull() || picture_.devicePixelRatio() != ratio ||
            picture_.deviceIndependentSize() != QSizeF(area.size())) {
            picture_ = QPixmap(area.size() * ratio);
            picture_.setDevicePixelRatio(ratio);
            if (!opaque()) picture_.fill(Qt::transparent);
            QPainter painter(&picture_);
            draw(painter, QRect(QPoint(0, 0), area.size()));
        }
        return picture_;
    }

    void forget() {
        picture_ = QPixmap();
        const QWidget* parent = this->parentWidget();
        if (!parent || this->isWindow()) return;
        const QObjectList& siblings = parent->children();
        const QRect here = this->geometry();
        for (auto i = siblings.indexOf(this) + 1; i < siblings.size(); ++i) {
            // Only those over this one can be painting it.
            const auto* sibling = qobject_cast<const QWidget*>(siblings.at(i));
            if (!sibling || !sibling->geometry().intersects(here)) continue;
            if (auto* reader = dynamic_cast<LookReader*>(siblings.at(i))) reader->lookBeneathChanged(here);
        }
    }

    QPixmap picture_;
};

}  // namespace ui
