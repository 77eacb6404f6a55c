#include "platform/ui/hyperlink_box.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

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
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && address &&
            !address->empty())
            QDesktopServices::openUrl(QUrl(QString::fromStdString(*address)));
    }

public:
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
}

void HyperlinkBox::setCaption(std::string caption) {
    caption_ = std::move(caption);
    label_->setAccessibleName(qtext(caption_));
    label_->setText(qtext(caption_));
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
