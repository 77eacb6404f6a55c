// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/label.h"

#include <QFrame>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>

#include <cmath>
#include <vector>

#include "platform/ui/accessible.h"
#include "platform/ui/drawn_once.h"
#include "platform/ui/fonts.h"
#include "platform/ui/qt_support.h"
#include "platform/ui/shown_text.h"

namespace ui {

namespace {

// A label that lays its text out itself: CJK fonts carry a line height far
// above their size, so two lines of a wrapping caption would not fit the
// heights the designs give. Lines step by the font's size plus a little, and
// the block of lines is centred vertically, as the designs ask.
//
// The widget covers only the part of the label its parent shows, and the
// picture is painted shifted by what lies outside. The display's title is
// wider than the display: it moves by repainting its strip in place, where
// moving a widget would have the toolkit work out again what every control
// of the window hides, ten times a second.
class TextWidget : public DrawnOnce<QFrame> {
public:
    explicit TextWidget(QWidget* parent) : DrawnOnce(parent), place_(geometry()) {
        // The picture covers every pixel, background included.
        setAttribute(Qt::WA_OpaquePaintEvent);
        if (parent) parent->installEventFilter(this);
    }
    QString text;
    Align align = Align::Left;
    bool wrap = false;

    const QRect& place() const { return place_; }

    void setPlace(const QRect& place) {
        const bool resized = place.size() != place_.size();
        const QPoint step = place.topLeft() - place_.topLeft();
        place_ = place;
        const QRect shown = shownPart();
        if (shown != geometry()) {
            setGeometry(shown);
        } else if (resized || !step.isNull()) {
            // Where the widget stays put while the label moves, only its
            // strip is painted again.
            update();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize && shownPart() != geometry())
            setGeometry(shownPart());
        return false;
    }

    void resizeEvent(QResizeEvent* event) override {
        QFrame::resizeEvent(event);
        noteAccessibleShowing(this);
    }

    // The picture is the whole label, shifted by what lies outside the
    // widget.
    QRect drawnArea() const override { return QRect(place_.topLeft() - pos(), place_.size()); }
    // It covers every pixel, background included.
    bool opaque() const override { return true; }

private:
    // A child shows nothing beyond its parent's rectangle. One that shows
    // nothing at all (the design's zero-height bars, a title not yet come in)
    // keeps its place, which is what a screen reader is told.
    QRect shownPart() const {
        const QWidget* parent = parentWidget();
        if (!parent || isWindow() || !place_.intersects(parent->rect())) return place_;
        return place_ & parent->rect();
    }

    void draw(QPainter& painter, const QRect& whole) override {
        painter.fillRect(whole, palette().brush(backgroundRole()));
        // The frame goes round the whole label, not round the part shown.
        QStyleOptionFrame frame;
        initStyleOption(&frame);
        frame.rect = whole;
        style()->drawControl(QStyle::CE_ShapedFrame, &frame, &painter, this);
        if (text.isEmpty()) return;
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect area = whole.adjusted(frameWidth(), frameWidth(), -frameWidth(), -frameWidth());
        // Lines are laid out on the em box, as the designs' fonts were: a
        // line is one em high, baseline at 0.88 em, and lines step one em
        // plus two pixels.
        const qreal em = font().pixelSize() > 0 ? font().pixelSize() : QFontInfo(font()).pixelSize();
        const qreal step = em + 2;

        QTextLayout layout(text, font());
        QTextOption option(align == Align::Center ? Qt::AlignHCenter : Qt::AlignLeft);
        option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        std::vector<QTextLine> lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(area.width());
            lines.push_back(line);
        }
        layout.endLayout();
        const qreal block = (static_cast<qreal>(lines.size()) - 1) * step + em;
        const qreal top = (area.height() - block) / 2.0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const qreal baseline = top + static_cast<qreal>(i) * step + 0.88 * em;
            lines[i].setPosition(QPointF(0, baseline - lines[i].ascent()));
        }
        painter.setClipRect(area);
        layout.draw(&painter, QPointF(area.left(), area.top()));
    }

    // The label's rectangle as the design has it, in its parent.
    QRect place_;
};

}  // namespace

Label::Label(std::string name, QWidget* parent) : Control(std::move(name), new TextWidget(parent), Mouse::Passive) {
    markAccessible(widget(), AccessiblePart::Text);
}

namespace {
TextWidget* textOf(QWidget* widget) { return static_cast<TextWidget*>(widget); }
}  // namespace

QRect Label::place() const { return textOf(widget())->place(); }

// Qt keeps a widget within this size; so does the label's place.
void Label::setPlace(const QRect& place) {
    textOf(widget())->setPlace(QRect(place.topLeft(), place.size().boundedTo(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX))));
}

void Label::setCaption(std::string caption) {
    // The counters are rewritten every second; repaint only what changed.
    if (caption == caption_) return;
    caption_ = std::move(caption);
    textOf(widget())->text = shownText(caption_);
    // A reader says what the label shows; the design's name of the label is
    // nobody's business but the program's.
    widget()->setAccessibleName(textOf(widget())->text);
    noteAccessibleShowing(widget());
    textOf(widget())->redraw();
}

void Label::setColors(std::optional<Rgb> text, std::optional<Rgb> back) {
    if (text) setRole(widget(), QPalette::WindowText, *text);
    if (back) setRole(widget(), QPalette::Window, *back);
}

void Label::setFont(const Font& font) { widget()->setFont(fontFor(font)); }

void Label::setAlignment(Align align) {
    textOf(widget())->align = align;
    textOf(widget())->redraw();
}

void Label::setWordWrap(bool wrap) {
    textOf(widget())->wrap = wrap;
    textOf(widget())->redraw();
}

void Label::setBorder(bool border) {
    auto* frame = textOf(widget());
    frame->setFrameStyle(border ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    frame->setLineWidth(1);
    frame->redraw();
}

}  // namespace ui
