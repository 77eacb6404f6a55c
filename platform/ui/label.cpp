// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/label.h"

#include <QFrame>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <vector>

#include "platform/ui/accessible.h"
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
// The label is drawn once into a picture and painted from it: the title of
// the display moves ten times a second while the track plays, and shaping its
// text again for every newly shown column would cost more than all else the
// player does then.
class TextWidget : public QFrame {
public:
    explicit TextWidget(QWidget* parent) : QFrame(parent) {
        // The picture covers every pixel, background included.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    QString text;
    Align align = Align::Left;
    bool wrap = false;

    void redraw() {
        picture_ = QPixmap();
        update();
    }

protected:
    void changeEvent(QEvent* event) override {
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
        // The colours in use come from the palette's active, inactive or
        // disabled group.
        case QEvent::ActivationChange:
        case QEvent::EnabledChange: picture_ = QPixmap(); break;
        default: break;
        }
        QFrame::changeEvent(event);
    }

    void resizeEvent(QResizeEvent* event) override {
        picture_ = QPixmap();
        QFrame::resizeEvent(event);
        noteAccessibleShowing(this);
    }

    void paintEvent(QPaintEvent*) override {
        const qreal ratio = devicePixelRatioF();
        if (picture_.isNull() || picture_.devicePixelRatio() != ratio) draw(ratio);
        QPainter(this).drawPixmap(0, 0, picture_);
    }

private:
    void draw(qreal ratio) {
        picture_ = QPixmap(size() * ratio);
        picture_.setDevicePixelRatio(ratio);
        QPainter painter(&picture_);
        painter.fillRect(rect(), palette().brush(backgroundRole()));
        drawFrame(&painter);
        if (text.isEmpty()) return;
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect area = contentsRect();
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

    QPixmap picture_;
};

}  // namespace

Label::Label(std::string name, QWidget* parent) : Control(std::move(name), new TextWidget(parent), Mouse::Passive) {
    markAccessible(widget(), AccessiblePart::Text);
}

namespace {
TextWidget* textOf(QWidget* widget) { return static_cast<TextWidget*>(widget); }
}  // namespace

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
