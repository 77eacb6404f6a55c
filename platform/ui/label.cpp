// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/label.h"

#include <QFrame>
#include <QGlyphRun>
#include <QHash>
#include <QMouseEvent>
#include <QPointer>
#include <QRawFont>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/accessible.h"
#include "platform/ui/drawn_once.h"
#include "platform/ui/fonts.h"
#include "platform/ui/qt_support.h"
#include "platform/ui/shown_text.h"

namespace ui {

namespace {

bool glyphsLookedUp = true;

// Captions rewritten every second, the counters, are short runs of digits and
// a few signs. Shaping them anew costs the window more than drawing them, so
// for each font the glyph and advance of each such character are taken once,
// from a layout of every pair of them, and a caption of them alone is set
// exactly where a layout would set it. A font in which any two of them kern,
// join or come from another font is shaped every time.
constexpr char16_t kPlain[] = u"0123456789:.-";
constexpr int kPlainCount = static_cast<int>(std::size(kPlain)) - 1;

struct PlainFont {
    QRawFont raw;
    quint32 glyph[kPlainCount];
    // In 64ths of a pixel, as layouts count.
    int advance[kPlainCount];
    int ascent;
};

int plainIndex(QChar c) {
    for (int i = 0; i < kPlainCount; ++i)
        if (c.unicode() == kPlain[i]) return i;
    return -1;
}

int in64ths(qreal v) { return qRound(v * 64); }

std::optional<PlainFont> studied(const QFont& font) {
    QString pairs;
    for (int a = 0; a < kPlainCount; ++a) {
        for (int b = 0; b < kPlainCount; ++b) {
            pairs += QChar(kPlain[a]);
            pairs += QChar(kPlain[b]);
        }
    }
    pairs += QChar(kPlain[0]);
    QTextLayout layout(pairs, font);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1) return std::nullopt;
    const QList<quint32> glyphs = runs.front().glyphIndexes();
    const QList<QPointF> at = runs.front().positions();
    if (glyphs.size() != pairs.size() || at.size() != pairs.size()) return std::nullopt;
    PlainFont plain{runs.front().rawFont(), {}, {}, in64ths(line.ascent())};
    bool seen[kPlainCount] = {};
    for (qsizetype k = 0; k + 1 < pairs.size(); ++k) {
        const int i = plainIndex(pairs.at(k));
        const int advance = in64ths(at[k + 1].x()) - in64ths(at[k].x());
        if (seen[i] && (plain.glyph[i] != glyphs[k] || plain.advance[i] != advance)) return std::nullopt;
        seen[i] = true;
        plain.glyph[i] = glyphs[k];
        plain.advance[i] = advance;
    }
    // Every glyph on the baseline, the first at the start of the line.
    if (in64ths(at.front().x()) != 0) return std::nullopt;
    for (const QPointF& p : at)
        if (in64ths(p.y()) != plain.ascent) return std::nullopt;
    return plain;
}

const PlainFont* plainFont(const QFont& font) {
    // Kept to the end: font engines must not be let go after the toolkit.
    static auto* fonts = new std::vector<std::pair<QFont, std::optional<PlainFont>>>;
    for (const auto& [known, plain] : *fonts)
        if (known == font) return plain ? &*plain : nullptr;
    fonts->emplace_back(font, studied(font));
    return fonts->back().second ? &*fonts->back().second : nullptr;
}

// Draws `text` on one line of `area` as a layout would, its baseline
// `baseline` below the area's top; false if the text is not for this.
bool drawPlain(QPainter& painter, const QString& text, const QFont& font, const QRect& area, qreal baseline,
               Align align) {
    if (!glyphsLookedUp) return false;
    const PlainFont* plain = plainFont(font);
    if (!plain) return false;
    QList<quint32> glyphs(text.size());
    QList<int> advances(text.size());
    int width = 0;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const int i = plainIndex(text.at(k));
        if (i < 0) return false;
        glyphs[k] = plain->glyph[i];
        advances[k] = plain->advance[i];
        width += advances[k];
    }
    // Wider than the line, a layout would break it or let it run over.
    if (width > area.width() * 64) return false;
    // The layout's own arithmetic: the line placed at its top, truncated to
    // 64ths, and half the room left over, truncated.
    int x = area.left() * 64 + (align == Align::Center ? (area.width() * 64 - width) / 2 : 0);
    const int y = area.top() * 64 + static_cast<int>((baseline - plain->ascent / 64.0) * 64) + plain->ascent;
    QList<QPointF> at(text.size());
    for (qsizetype k = 0; k < text.size(); ++k) {
        at[k] = QPointF(x / 64.0, y / 64.0);
        x += advances[k];
    }
    QGlyphRun run;
    run.setRawFont(plain->raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(at);
    painter.drawGlyphRun(QPointF(0, 0), run);
    return true;
}

// A label that lays its text out itself: CJK fonts carry a line height far
// above their size, so two lines of a wrapping caption would not fit the
// heights the designs give. Lines step by the font's size plus a little, and
// the block of lines is centred vertically, as the designs ask.
//
// The widget covers only the part of the label its parent shows, and the
// picture is painted shifted by what lies outside.
//
// The display's title is wider than the display and moves across it ten
// times a second. Moving or resizing a widget has the toolkit work out again
// what every control of the window hides, and a widget that lets what lies
// beneath show through has all of that painted again with it. So once a label
// moves sideways past its parent's sides, its widget stays still across the
// parent, as wide as it can be while all that lies beneath its bare parts is
// drawn from pictures (the parent and the labels on it), and paints those
// there itself. Mouse events on the bare parts go on to what the user sees
// there.
class TextWidget : public DrawnOnce<QFrame>, public LookReader {
public:
    explicit TextWidget(QWidget* parent) : DrawnOnce(parent), place_(geometry()) {
        // The picture covers every pixel, background included, and the
        // parent's look the rest.
        setAttribute(Qt::WA_OpaquePaintEvent);
        if (parent) parent->installEventFilter(this);
    }
    QString text;
    Align align = Align::Left;
    bool wrap = false;

    const QRect& place() const { return place_; }

    void setPlace(const QRect& place) {
        // The marquee sets the title's width at every step.
        if (place == place_ && fitted_) return;
        const bool resized = place.size() != place_.size();
        const QPoint step = place.topLeft() - place_.topLeft();
        // Placed anew, the label fits its widget to itself again until it
        // next moves.
        if (resized)
            spread_ = false;
        else if (step.x() && (sideways(place_) || sideways(place)))
            spread_ = true;
        const QRect before = place_;
        place_ = place;
        if (!fitWidget() && (resized || !step.isNull())) {
            // The widget stays put while the label moves: only where the
            // label was and where it is now are painted again, not the bare
            // parts beyond, which show what they showed.
            update(before.united(place).translated(-pos()));
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == this) {
            if (event->type() == QEvent::ZOrderChange) fitWidget();
            return passOn(event);
        }
        if (watched == parentWidget()) {
            if (event->type() == QEvent::Resize) fitWidget();
            // A new control is watched as well.
            if (event->type() == QEvent::ChildAdded && spread_) {
                watched_ = -1;
                fitWidget();
            }
            return false;
        }
        switch (event->type()) {
        // What lies beneath the bare parts has changed.
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange: fitWidget(); break;
        default: break;
        }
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

    void paintBare(QPainter& painter, const QRect& dirty) override {
        const QRect area = geometry();
        const QRect shown = place_ & area;
        if (shown == area) return;
        Look* look = parentLook();
        if (!look) return;
        // Beside the label in the strip, on its left and on its right, where
        // it is to be painted again: at each step of the title only the
        // column it has just left.
        const QRect painted = dirty.translated(pos());
        const QRect bare[] = {QRect(QPoint(area.left(), area.top()), QPoint(shown.left() - 1, area.bottom())) & painted,
                              QRect(QPoint(shown.right() + 1, area.top()), area.bottomRight()) & painted};
        const QObjectList& siblings = parentWidget()->children();
        const auto self = siblings.indexOf(this);
        for (const QRect& part : bare) {
            if (part.isEmpty()) continue;
            look->paintLook(painter, part, part.topLeft() - pos());
            // The controls beneath, lowest first.
            for (qsizetype i = 0; i < self; ++i) {
                auto* sibling = qobject_cast<QWidget*>(siblings.at(i));
                if (!sibling || sibling->isWindow() || sibling->isHidden()) continue;
                const QRect under = part & sibling->geometry();
                if (under.isEmpty()) continue;
                if (auto* itsLook = dynamic_cast<Look*>(sibling))
                    itsLook->paintLook(painter, under.translated(-sibling->pos()), under.topLeft() - pos());
            }
        }
    }

    void lookBeneathChanged(const QRect& where) override {
        const QRect area = geometry();
        if ((place_ & area) != area && where.intersects(area)) update();
    }

private:
    // Whether a label at `place` reaches beyond its parent's sides.
    bool sideways(const QRect& place) const {
        const QWidget* parent = parentWidget();
        return parent && !isWindow() && (place.left() < 0 || place.right() >= parent->width());
    }

    // A child shows nothing beyond its parent's rectangle. One that shows
    // nothing at all (the design's zero-height bars, a title not yet come in)
    // keeps its place, which is what a screen reader is told.
    QRect widgetArea() {
        const QWidget* parent = parentWidget();
        if (!parent || isWindow() || !place_.intersects(parent->rect())) return place_;
        const QRect shown = place_ & parent->rect();
        const Look* look = parentLook();
        if (!spread_ || !look || !look->lookIsWhole()) return shown;
        watchSiblings();
        // As wide as the parent, but no bare part over a control beneath
        // that it cannot paint.
        int left = 0, right = parent->width() - 1;
        const QObjectList& siblings = parent->children();
        for (auto i = siblings.indexOf(this) - 1; i >= 0; --i) {
            const auto* sibling = qobject_cast<const QWidget*>(siblings.at(i));
            if (!sibling || sibling->isWindow() || sibling->isHidden()) continue;
            const QRect there = sibling->geometry();
            if (there.top() > shown.bottom() || there.bottom() < shown.top() || there.isEmpty()) continue;
            // A control drawn from a picture is painted beside the label too.
            if (paintable(sibling)) continue;
            if (there.left() < shown.left()) left = std::max(left, std::min(there.right() + 1, shown.left()));
            if (there.right() > shown.right()) right = std::min(right, std::max(there.left() - 1, shown.right()));
        }
        return QRect(QPoint(left, shown.top()), QPoint(right, shown.bottom()));
    }

    // The parent's look, if it is drawn from a picture; looked up once, as
    // the label moves ten times a second.
    Look* parentLook() {
        if (lookOf_ != parentWidget()) {
            lookOf_ = parentWidget();
            look_ = dynamic_cast<Look*>(lookOf_);
        }
        return look_;
    }

    // Whether the label can paint `sibling` beneath its bare parts: drawn
    // from a picture, with nothing on it. What kind each sibling is, is
    // looked up once.
    bool paintable(const QWidget* sibling) {
        auto kind = drawn_.find(sibling);
        if (kind == drawn_.end()) kind = drawn_.insert(sibling, dynamic_cast<const Look*>(sibling) != nullptr);
        if (!*kind) return false;
        for (const QObject* child : sibling->children())
            if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isHidden()) return false;
        return true;
    }

    // Sets the widget to its area; false if it was there already.
    bool fitWidget() {
        fitted_ = true;
        const QRect area = widgetArea();
        if (area == geometry()) return false;
        setGeometry(area);
        return true;
    }

    // The controls beside this one say when they move, show or hide, or
    // change places in the stack.
    void watchSiblings() {
        const QObjectList& siblings = parentWidget()->children();
        if (siblings.size() == watched_) return;
        drawn_.clear();
        for (QObject* sibling : siblings)
            if (sibling != this && sibling->isWidgetType()) sibling->installEventFilter(this);
        watched_ = siblings.size();
    }

    // Mouse events on the bare parts of the widget go to what lies beneath,
    // as they would with no widget there; a press decides where the rest of
    // its click goes.
    bool passOn(QEvent* event) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: break;
        default: return false;
        }
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        QWidget* to = nullptr;
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            held_ = drawnArea().contains(at) ? nullptr : beneath(at);
            to = held_;
        } else if (mouse->buttons() != Qt::NoButton || event->type() == QEvent::MouseButtonRelease) {
            to = held_;
            if (event->type() == QEvent::MouseButtonRelease && mouse->buttons() == Qt::NoButton) held_ = nullptr;
        } else if (!drawnArea().contains(at)) {
            to = beneath(at);
        }
        if (!to) return false;
        QMouseEvent moved(mouse->type(), to->mapFromGlobal(mouse->globalPosition()), mouse->scenePosition(),
                          mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers(),
                          mouse->pointingDevice());
        QCoreApplication::sendEvent(to, &moved);
        return true;
    }

    // What the mouse would meet at `at` without this widget: a sibling below
    // it, or the parent.
    QWidget* beneath(const QPoint& at) const {
        QWidget* parent = parentWidget();
        const QPoint there = mapToParent(at);
        const QObjectList& siblings = parent->children();
        for (auto i = siblings.indexOf(const_cast<TextWidget*>(this)) - 1; i >= 0; --i) {
            auto* sibling = qobject_cast<QWidget*>(siblings.at(i));
            if (!sibling || sibling->isWindow() || !sibling->isVisible() ||
                sibling->testAttribute(Qt::WA_TransparentForMouseEvents) || !sibling->geometry().contains(there))
                continue;
            QWidget* inner = sibling->childAt(sibling->mapFromParent(there));
            return inner ? inner : sibling;
        }
        return parent;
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
        painter.setClipRect(area);
        // One line, centred on the em box.
        if (drawPlain(painter, text, font(), area, (area.height() - em) / 2.0 + 0.88 * em, align)) return;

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
        layout.draw(&painter, QPointF(area.left(), area.top()));
    }

    // The label's rectangle as the design has it, in its parent.
    QRect place_;
    // Which siblings are drawn from pictures, while the parent's children
    // stay the same.
    QHash<const QWidget*, bool> drawn_;
    QWidget* lookOf_ = nullptr;
    Look* look_ = nullptr;
    // Whether the widget has been fitted to the label's place yet.
    bool fitted_ = false;
    // Whether the label has moved sideways past its parent's sides, so that
    // its widget stays still across the parent.
    bool spread_ = false;
    // How many children the parent had when this one began to watch them.
    qsizetype watched_ = -1;
    // Where the mouse press under way went, if beneath.
    QPointer<QWidget> held_;
};

}  // namespace

Label::Label(std::string name, QWidget* parent) : Control(std::move(name), new TextWidget(parent), Mouse::Passive) {
    markAccessible(widget(), AccessiblePart::Text);
    // After the control's own watch, so that it sees the mouse first.
    widget()->installEventFilter(widget());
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

void lookUpPlainGlyphs(bool on) { glyphsLookedUp = on; }

bool hasPlainGlyphs(const Font& font) { return plainFont(fontFor(font)) != nullptr; }

}  // namespace ui
