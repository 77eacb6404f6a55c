// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/hyperlink_box.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QUrl>

#include "platform/ui/accessible.h"
#include "platform/ui/fonts.h"
#include "platform/ui/qt_support.h"

namespace ui {

namespace {

class LinkLabel : public QLabel {
public:
    explicit LinkLabel(QWidget* parent) : QLabel(parent) { setCursor(Qt::PointingHandCursor); }
    const std::string* address = nullptr;
    QColor rest, hover;

protected:
    void enterEvent(QEnterEvent*) override { paintText(hover); }
    void leaveEvent(QEvent*) override { paintText(rest); }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) follow();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (!isEnter(event)) {
            QLabel::keyPressEvent(event);
            return;
        }
        event->accept();
        follow();
    }
    // QLabel lays the text of a label that takes the focus out as a
    // document, a pixel higher than the plain text it draws otherwise; the
    // link is drawn as plain text, as it was before it took the focus, and
    // framed while it has the keyboard.
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        drawFrame(&painter);
        painter.drawItemText(contentsRect(), static_cast<int>(alignment()) | Qt::TextForceLeftToRight, palette(),
                             isEnabled(), text(), foregroundRole());
        if (!hasFocus()) return;
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.backgroundColor = palette().color(QPalette::Window);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }

public:
    void follow() {
        if (address && !address->empty()) QDesktopServices::openUrl(QUrl(QString::fromStdString(*address)));
    }
    void paintText(const QColor& colour) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, colour);
        setPalette(palette);
    }
};

}  // namespace

HyperlinkBox::HyperlinkBox(std::string name, QWidget* parent)
    : Control(std::move(name), new LinkLabel(parent), Mouse::Interactive) {
    label_ = static_cast<QLabel*>(widget());
    label_->setAutoFillBackground(true);
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    static_cast<LinkLabel*>(label_)->address = &address_;
    markAccessible(label_, AccessiblePart::Link);
}

void HyperlinkBox::setCaption(std::string caption) {
    caption_ = std::move(caption);
    label_->setAccessibleName(qtext(caption_));
    // A QLabel given its text while it takes the focus keeps the text in a
    // text document and lays it out at once, loading fonts: for the main
    // window's two links that cost the start-up some 15 ms. The focus is
    // given once the text is in place.
    label_->setFocusPolicy(Qt::NoFocus);
    label_->setText(qtext(caption_));
    // Tab reaches the link and Enter follows it. A click does not take the
    // focus, so the mouse never sees the focus frame.
    label_->setFocusPolicy(Qt::TabFocus);
}

void HyperlinkBox::setColors(Rgb text, Rgb back, Rgb hover) {
    auto* link = static_cast<LinkLabel*>(label_);
    link->rest = qcolor(text);
    link->hover = qcolor(hover);
    setRole(label_, QPalette::Window, back);
    link->paintText(link->rest);
}

void HyperlinkBox::setFont(const Font& font) { label_->setFont(fontFor(font)); }

}  // namespace ui
