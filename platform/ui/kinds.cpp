/*
 * Implements the controls of a window over Qt widgets: each constructor makes a widget and hands
 * it to Control, and the setters cast widget() back to the type made there, so the two must agree.
 * Values that Qt has no property for are kept in the widget, and the setter then asks for a
 * repaint. Program code comes in as hooks, which are looked up when an event fires; an event that
 * a class does not raise itself goes on to Control, while Timer, which has no widget, refuses it.
 * Window::runModal waits in an event loop of its own until the window's close event ends it.
 */
#include "platform/ui/kinds.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QListWidget>
#include <QPainter>
#include <QShowEvent>
#include <QTextLayout>

#include <cmath>
#include <vector>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include "platform/ui/empty_title.h"
#include "platform/ui/fonts.h"

namespace ui {

namespace {

QColor qcolor(Rgb c) { return QColor(c.r, c.g, c.b); }
QString qtext(const std::string& text) { return QString::fromStdString(text); }

// Works on a copy of the widget's palette, so the other roles keep their colours. Setting it sends
// a palette change, and TextWidget relies on that to drop its cached picture.
void setRole(QWidget* widget, QPalette::ColorRole role, Rgb colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, qcolor(colour));
    widget->setPalette(palette);
}

// The window system carries out the move. Before the native window exists there is no handle, and
// the call does nothing.
void startWindowMove(QWidget* widget) {
    if (QWindow* window = widget->window()->windowHandle()) window->startSystemMove();
}

// Stretches its picture over the area inside the frame; the frame is drawn afterwards by QFrame. A
// null picture leaves just the background that Qt has filled in.
class CanvasWidget : public QFrame {
public:
    explicit CanvasWidget(QWidget* parent) : QFrame(parent) {}
    QPixmap picture;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!picture.isNull()) {
            QPainter painter(this);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawPixmap(contentsRect(), picture);
        }
        QFrame::paintEvent(event);
    }
};

class ShapeWidget : public QWidget {
public:
    explicit ShapeWidget(QWidget* parent) : QWidget(parent) {}
    Shape shape = Shape::Rectangle;
    QColor fill = Qt::white, line = Qt::black;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(line);
        painter.setBrush(fill);
        // A one pixel outline falls one pixel beyond the rectangle's width and height. For a
        // widget 20 pixels wide the box is 19 wide, and its outline covers columns 0 to 19;
        // without the adjustment the right and bottom edges would be cut off.
        const QRect box = rect().adjusted(0, 0, -1, -1);
        if (shape == Shape::Ellipse) {
            painter.setRenderHint(QPainter::Antialiasing);
            // An antialiased line is centred on its coordinate, so half a pixel of inset puts the
            // outline on whole pixels at the four extremes instead of smearing it over two. With a
            // box 19 wide the ellipse runs from 0.5 to 18.5.
            painter.drawEllipse(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
        } else {
            painter.drawRect(box);
        }
    }
};

class LinkLabel : public QLabel {
public:
    explicit LinkLabel(QWidget* parent) : QLabel(parent) { setCursor(Qt::PointingHandCursor); }
    // Borrowed from the HyperlinkBox that made this label and read at the moment of a click, so a
    // changed address needs no call here. The string must stay alive as long as clicks can arrive.
    const std::string* address = nullptr;
    QColor rest, hover;

protected:
    void enterEvent(QEnterEvent*) override { paintText(hover); }
    void leaveEvent(QEvent*) override { paintText(rest); }
    // Accepting the press keeps it from going on to the parent and makes this label the one that
    // receives the release.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        // The link opens on release, and only if the pointer is still over the label, so a press
        // can be taken back by dragging off it. A null or empty address opens nothing.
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
    // These three fields go into the cached picture: after changing any of them, call redraw(), or
    // the old picture stays on the screen.
    QString text;
    Align align = Align::Left;
    bool wrap = false;

    // A null picture means "out of date"; the next paint event draws it again, so several changes
    // in a row cost a single drawing.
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
        case QEvent::EnabledChange:
            picture_ = QPixmap();
            break;
        default:
            break;
        }
        QFrame::changeEvent(event);
    }

    void resizeEvent(QResizeEvent* event) override {
        // The picture is made at the widget's exact size, so a new size needs a new one.
        picture_ = QPixmap();
        QFrame::resizeEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        const qreal ratio = devicePixelRatioF();
        // The ratio changes when the window moves to a screen with another scaling; the old
        // picture would look blurred there.
        if (picture_.isNull() || picture_.devicePixelRatio() != ratio) draw(ratio);
        QPainter(this).drawPixmap(0, 0, picture_);
    }

private:
    void draw(qreal ratio) {
        // The picture is sized in device pixels while the painter goes on working in the widget's
        // own units: a label of 100 by 20 at a ratio of 1.5 gets 150 by 30 pixels.
        picture_ = QPixmap(size() * ratio);
        picture_.setDevicePixelRatio(ratio);
        QPainter painter(&picture_);
        // Must come before the return for an empty text: the widget promises Qt to paint every
        // pixel, so a label without text still needs its background and frame.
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
            // The width decides where the line breaks and so where the next createLine() starts;
            // it has to be set before the loop goes on. createLine() returns an invalid line once
            // the text is used up.
            line.setLineWidth(area.width());
            lines.push_back(line);
        }
        layout.endLayout();
        // The last line adds one em, not a full step. Two lines of a 12 pixel font step by 14 and
        // make a block of 26; in an area 30 high the block starts at 2, with baselines at 12.56
        // and 26.56. A block higher than the area gets a negative top and sticks out equally above
        // and below.
        const qreal block = (static_cast<qreal>(lines.size()) - 1) * step + em;
        const qreal top = (area.height() - block) / 2.0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const qreal baseline = top + static_cast<qreal>(i) * step + 0.88 * em;
            // Qt places a line by its top, so the font's own ascent is taken off to bring the
            // baseline to the wanted height.
            lines[i].setPosition(QPointF(0, baseline - lines[i].ascent()));
        }
        // Text that is too long or too high is cut at the inner area and cannot run over the
        // frame.
        painter.setClipRect(area);
        layout.draw(&painter, QPointF(area.left(), area.top()));
    }

    QPixmap picture_;
};

class SkinWidget : public QWidget {
public:
    SkinWidget(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {}
    QColor background = Qt::gray;
    QPixmap picture;
    // Set only while runModal waits; otherwise empty, and closing then tells nobody.
    std::function<void()> closed;

protected:
    void closeEvent(QCloseEvent* event) override {
        QWidget::closeEvent(event);
        // Runs inside the close event. Quitting a loop only marks it as finished, so runModal goes
        // on after this handler has returned.
        if (closed) closed();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), background);
        painter.drawPixmap(0, 0, picture);
    }

    // The window system has just been given the title, before the window is
    // mapped.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        showEmptyTitleAsEmpty(this);
    }
};

// Two characters in a button narrower than it is high only fit one above the
// other.
QString stacked(const std::string& caption, const QWidget* button) {
    const QString text = qtext(caption);
    // The button's size is read now and not followed later, so it must be set before the caption.
    // "AB" becomes two lines on a button of 20 by 40 and stays as it is on one of 60 by 24; more
    // than four characters are never stacked.
    if (text.size() > 4 || button->width() >= button->height()) return text;
    QString result;
    for (QChar ch : text) {
        if (!result.isEmpty()) result += QLatin1Char('\n');
        result += ch;
    }
    return result;
}

}  // namespace

// ---- Label

Label::Label(std::string name, QWidget* parent) : Control(std::move(name), new TextWidget(parent), Mouse::Passive) {}

namespace {
// Valid only for the widget that Label's constructor made; the cast is not checked.
TextWidget* textOf(QWidget* widget) { return static_cast<TextWidget*>(widget); }
}  // namespace

void Label::setCaption(std::string caption) {
    // The counters are rewritten every second; repaint only what changed.
    if (caption == caption_) return;
    caption_ = std::move(caption);
    textOf(widget())->text = qtext(caption_);
    // A caption that becomes empty leaves the control's name for assistive tools to read.
    widget()->setAccessibleName(caption_.empty() ? qtext(name()) : textOf(widget())->text);
    textOf(widget())->redraw();
}

// A colour that is not given keeps its present value. No redraw() is needed: the palette change
// reaches TextWidget::changeEvent, which drops the picture, as a font change does for setFont.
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
    // The frame is part of the cached picture and also narrows the area left for the text, hence
    // the redraw() below.
    frame->setFrameStyle(border ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    frame->setLineWidth(1);
    frame->redraw();
}

// ---- Canvas

Canvas::Canvas(std::string name, QWidget* parent)
    : Control(std::move(name), new CanvasWidget(parent), Mouse::Passive) {
    // Without this Qt would not fill the widget with its Window colour, and setBackground would
    // have no visible effect.
    widget()->setAutoFillBackground(true);
}

void Canvas::setBackground(Rgb colour) { setRole(widget(), QPalette::Window, colour); }

void Canvas::setEdge(Edge edge) {
    auto* frame = static_cast<QFrame*>(widget());
    frame->setFrameStyle(edge == Edge::Sunken ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
    frame->setLineWidth(1);
}

void Canvas::setPicture(const std::string& resource) {
    // A resource that cannot be loaded gives a null pixmap, which the paint event skips.
    static_cast<CanvasWidget*>(widget())->picture = QPixmap(qtext(resource));
    widget()->update();
}

void Canvas::afterLeftPress() {
    // A canvas moves the window only when told to by dragsWindow_; Window::afterLeftPress does it
    // without a condition.
    if (dragsWindow_) startWindowMove(widget());
}

// ---- PictureBox

PictureBox::PictureBox(std::string name, QWidget* parent)
    : Control(std::move(name), new QLabel(parent), Mouse::Passive) {
    // The picture keeps its own size and sits in the top left corner, where a Canvas would stretch
    // it.
    static_cast<QLabel*>(widget())->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void PictureBox::setPicture(const std::string& resource) {
    static_cast<QLabel*>(widget())->setPixmap(QPixmap(qtext(resource)));
}

// ---- ShapeBox

ShapeBox::ShapeBox(std::string name, QWidget* parent)
    : Control(std::move(name), new ShapeWidget(parent), Mouse::Passive) {}

void ShapeBox::setShape(Shape shape, Rgb fill, Rgb line) {
    auto* w = static_cast<ShapeWidget*>(widget());
    w->shape = shape;
    w->fill = qcolor(fill);
    w->line = qcolor(line);
    w->update();
}

// ---- PushButton

PushButton::PushButton(std::string name, QWidget* parent)
    : Control(std::move(name), new QPushButton(parent), Mouse::Interactive) {
    button_ = static_cast<QPushButton*>(widget());
    button_->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));
    // The hook is tested at each click, so it may be set, replaced or emptied at any time after
    // construction.
    QObject::connect(button_, &QPushButton::clicked, [this] {
        if (clicked_) clicked_();
    });
}

void PushButton::setCaption(std::string caption) {
    caption_ = std::move(caption);
    // Assistive tools get the caption in one piece, without the line breaks that stacked() may put
    // in.
    button_->setAccessibleName(qtext(caption_));
    button_->setText(stacked(caption_, button_));
}

bool PushButton::setHook(Event event, Hook hook) {
    if (event == Event::Clicked) {
        clicked_ = std::move(hook);
        return true;
    }
    return Control::setHook(event, std::move(hook));
}

// Goes through Qt's own click, so the hook runs just as for the user's click, and a disabled
// button does nothing.
void PushButton::click() { button_->click(); }

// ---- ListBox

namespace {
// A list view that gets the keyboard focus makes its first row current when
// none is; here no item becomes current unless the user or the program picks
// one (closing a popup menu over the list gives it the focus back).
class PlainListWidget : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void focusInEvent(QFocusEvent* event) override {
        // Has to be read before the base class handles the focus, since that is what may make a
        // row current.
        const bool noneCurrent = currentRow() < 0;
        QListWidget::focusInEvent(event);
        if (noneCurrent && currentRow() >= 0) {
            setCurrentRow(-1, QItemSelectionModel::Clear);
            // ListBox's handler highlights any row that becomes current, so the highlight has to
            // go along with the current row.
            clearSelection();
        }
    }
};
}  // namespace

ListBox::ListBox(std::string name, QWidget* parent) : ListBox(std::move(name), new PlainListWidget(parent)) {}

// The viewport is passed on as well because in a Qt item view the mouse events arrive there and
// not at the list itself.
ListBox::ListBox(std::string name, QListWidget* list)
    : Control(std::move(name), list, Mouse::Interactive, list->viewport()), list_(list) {
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets Qt measure one item and use its size for the whole list, which keeps long lists quick;
    // rows of differing heights would be laid out wrongly.
    list_->setUniformItemSizes(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The highlighted item is the current one. A click below the last item
    // or a Ctrl+click on the highlighted one clears the highlight but leaves
    // the view's current row; Ctrl with an arrow key moves the current row
    // without the highlight. Either way the two are made one again here.
    QObject::connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, [this] {
        // Holds one entry at most, because of the single selection mode set above.
        const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
        if (selected.isEmpty()) {
            // Example: row 2 is current and a Ctrl+click clears its highlight. The current row
            // goes from 2 to -1, which runs the handler below and so the hook, and currentIndex()
            // then gives -1. The test for a current row stops the two handlers from calling each
            // other without end.
            if (list_->currentRow() >= 0) list_->setCurrentRow(-1, QItemSelectionModel::Clear);
        } else if (selected.front().row() != list_->currentRow()) {
            // NoUpdate moves the current row and leaves the highlight alone, as the highlight is
            // already right here.
            list_->setCurrentRow(selected.front().row(), QItemSelectionModel::NoUpdate);
        }
    });
    QObject::connect(list_, &QListWidget::currentRowChanged, [this](int row) {
        if (row >= 0 && !list_->item(row)->isSelected())
            list_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        // Runs after row and highlight have been brought together, and also with no row current,
        // so a hook must be ready for currentIndex() to be -1.
        if (selectionChanged_) selectionChanged_();
    });
}

int ListBox::count() const { return list_->count(); }

std::string ListBox::text(int index) const {
    // An index out of range gives an empty text, which a caller cannot tell from an item that has
    // none.
    if (index < 0 || index >= list_->count()) return {};
    return list_->item(index)->text().toStdString();
}

std::vector<std::string> ListBox::items() const {
    std::vector<std::string> result;
    result.reserve(static_cast<size_t>(list_->count()));
    for (int i = 0; i < list_->count(); ++i) result.push_back(list_->item(i)->text().toStdString());
    return result;
}

int ListBox::currentIndex() const {
    const int row = list_->currentRow();
    return row >= 0 && row < list_->count() ? row : -1;
}

// An index outside the list, such as -1, clears both the current row and the highlight.
void ListBox::setCurrentIndex(int index) {
    if (index >= 0 && index < list_->count()) {
        list_->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    } else {
        list_->setCurrentRow(-1, QItemSelectionModel::Clear);
        list_->clearSelection();
    }
}

void ListBox::addItem(const std::string& text) { list_->addItem(qtext(text)); }

void ListBox::addItems(const std::vector<std::string>& texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const auto& t : texts) list.push_back(qtext(t));
    list_->addItems(list);
}

void ListBox::removeItem(int index) {
    // takeItem gives up the list's ownership of the item, so it must be deleted here.
    if (index >= 0 && index < list_->count()) delete list_->takeItem(index);
}

// `to` is the item's place in the finished list. Moving 0 to 2 in A B C D takes out A, leaving B C
// D, and puts it in at 2: B C A D. Bad indexes and a move to the same place change nothing.
void ListBox::moveItem(int from, int to) {
    const int n = list_->count();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
    list_->insertItem(to, list_->takeItem(from));
}

void ListBox::clear() { list_->clear(); }

void ListBox::setColors(Rgb text, Rgb back) {
    // A list draws its items with the Text and Base roles, not with the window roles that labels
    // use.
    setRole(list_, QPalette::Text, text);
    setRole(list_, QPalette::Base, back);
}

void ListBox::setFont(const Font& font) { list_->setFont(fontFor(font)); }

bool ListBox::setHook(Event event, Hook hook) {
    if (event == Event::SelectionChanged) {
        selectionChanged_ = std::move(hook);
        return true;
    }
    return Control::setHook(event, std::move(hook));
}

// ---- Slider

Slider::Slider(std::string name, QWidget* parent)
    : Control(std::move(name), new QSlider(Qt::Horizontal, parent), Mouse::Passive) {
    slider_ = static_cast<QSlider*>(widget());
}

void Slider::setRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    show();
}

void Slider::setMaximum(int maximum) {
    maximum_ = maximum;
    show();
}

void Slider::setPosition(int position) {
    position_ = position;
    show();
}

// The widget can only show what lies in its range; the numbers stay exact.
void Slider::show() {
    // A maximum below the minimum is raised to it, since std::clamp needs its bounds in order: 5
    // and 0 show as a range of 5 to 5. With a range of 0 to 100 a position of 150 shows as 100;
    // after setMaximum(200) it shows as 150, because position_ was kept.
    slider_->setRange(minimum_, std::max(minimum_, maximum_));
    slider_->setValue(std::clamp(position_, minimum_, std::max(minimum_, maximum_)));
}

// ---- HyperlinkBox

HyperlinkBox::HyperlinkBox(std::string name, QWidget* parent)
    : Control(std::move(name), new LinkLabel(parent), Mouse::Interactive) {
    label_ = static_cast<QLabel*>(widget());
    label_->setAutoFillBackground(true);
    // A caption that contains markup is shown letter for letter.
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
    // Applies the new resting colour at once; the hover colour waits until the pointer next
    // enters.
    link->paintText(link->rest);
}

void HyperlinkBox::setFont(const Font& font) { label_->setFont(fontFor(font)); }

// ---- Timer

Timer::Timer(std::string name, QObject* parent) : Element(std::move(name)), timer_(new QTimer(parent)) {
    QObject::connect(timer_, &QTimer::timeout, [this] { tick(); });
}

// Deleting the QTimer also takes it off its parent's list of children, so it is not deleted twice,
// and ends the connection that holds `this`. The Timer therefore has to go before that parent
// does.
Timer::~Timer() { delete timer_; }

void Timer::setInterval(int milliseconds) {
    if (milliseconds <= 0) {
        interval_ = 0;
        timer_->stop();
        return;
    }
    // Asking again for the interval already running must not restart the timer: a caller that does
    // so more often than the interval would put off the tick for ever.
    if (milliseconds == interval_ && timer_->isActive()) return;
    interval_ = milliseconds;
    timer_->start(milliseconds);
}

bool Timer::setHook(Event event, Hook hook) {
    // A timer has no Control underneath to take other events, so anything but Tick is refused.
    if (event != Event::Tick) return false;
    tick_ = std::move(hook);
    return true;
}

void Timer::tick() {
    if (tick_) tick_();
}

// ---- Window

Window::Window(std::string name, QWidget* parent) : Control(std::move(name), new SkinWidget(parent), Mouse::Passive) {
    widget()->setWindowTitle(QString());
}

std::string Window::title() const { return widget()->windowTitle().toStdString(); }
void Window::setTitle(const std::string& title) {
    widget()->setWindowTitle(qtext(title));
    // showEvent does the same when the window appears; this call covers a title that changes while
    // the window is already shown.
    showEmptyTitleAsEmpty(widget());
}

// A fixed size also keeps the user from resizing the window; setHeight fixes it anew with the
// present width.
void Window::setSize(int width, int height) { widget()->setFixedSize(width, height); }
void Window::setHeight(int height) { widget()->setFixedSize(widget()->width(), height); }

void Window::setBackground(Rgb colour, const std::string& picture) {
    auto* skin = static_cast<SkinWidget*>(widget());
    skin->background = qcolor(colour);
    skin->picture = QPixmap(qtext(picture));
    skin->update();
}

void Window::minimize() { widget()->showMinimized(); }

void Window::setAlwaysOnTop(bool onTop) {
    QWidget* w = widget();
    Qt::WindowFlags flags = w->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    // Told to the shown window directly: changing a widget's window flags
    // would hide it and make a new native window.
    if (QWindow* handle = w->windowHandle(); handle && w->isVisible()) {
        // Only records the flags in the widget, so that windowFlags() stays true; the next line
        // makes the native window follow.
        w->overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        // A window not shown at the moment has nothing to lose from being made anew, so the
        // ordinary way will do.
        w->setWindowFlags(flags);
    }
}

void Window::show() { widget()->show(); }

void Window::setFramed() {
    QWidget* w = widget();
    // Replaces the whole set of flags: the frameless one goes, and so does an earlier
    // setAlwaysOnTop(true). Call it before show(), as setWindowFlags hides a window that is
    // visible.
    w->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                      Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint);
}

void Window::runModal() {
    QWidget* w = widget();
    QEventLoop loop;
    auto* skin = static_cast<SkinWidget*>(w);
    // The callback refers to a local variable, so it must be taken away again before this method
    // returns; a later close would otherwise use a loop that is gone.
    skin->closed = [&loop] { loop.quit(); };
    // Must be set before show(), as Qt does not apply a new modality to a window already visible.
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    // Blocks the caller, but events are still handled: timers tick and hooks run, so the program's
    // state may have changed by the time this returns.
    loop.exec();
    skin->closed = nullptr;
}

void Window::close() { widget()->close(); }

bool Window::setHook(Event event, Hook hook) {
    if (event == Event::CreationFinished) {
        created_ = std::move(hook);
        return true;
    }
    return Control::setHook(event, std::move(hook));
}

// Runs the hook on every call and does not remember having done so. The hook has to be set first,
// or the call does nothing.
void Window::finishCreation() {
    if (created_) created_();
}

void Window::afterLeftPress() { startWindowMove(widget()); }

}  // namespace ui
