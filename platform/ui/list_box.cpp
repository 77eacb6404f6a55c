// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/list_box.h"

#include "platform/ui/event_loop.h"

#include <QAbstractListModel>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QListView>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <functional>

#include "platform/system/file_uri.h"
#include "platform/ui/fonts.h"
#include "platform/ui/free_aside.h"
#include "platform/ui/qt_support.h"
#include "platform/ui/shown_text.h"

namespace ui {

// The items, one string of bytes each: a list of millions of paths costs
// little more than the paths.
class PathModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    ~PathModel() override { freeAside(std::move(items_)); }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : count(); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= count() || role != Qt::DisplayRole) return {};
        return shownText(items_[static_cast<size_t>(index.row())]);
    }

    int count() const { return static_cast<int>(items_.size()); }
    const std::string& at(int row) const { return items_[static_cast<size_t>(row)]; }
    const std::vector<std::string>& items() const { return items_; }

    void append(std::vector<std::string> more) {
        if (more.empty()) return;
        beginInsertRows({}, count(), count() + static_cast<int>(more.size()) - 1);
        if (items_.empty()) {
            items_ = std::move(more);
        } else {
            items_.insert(items_.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        }
        endInsertRows();
    }
    void remove(int row) {
        beginRemoveRows({}, row, row);
        items_.erase(items_.begin() + row);
        endRemoveRows();
    }
    void move(int from, int to) {
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        auto first = items_.begin();
        if (from < to)
            std::rotate(first + from, first + from + 1, first + to + 1);
        else
            std::rotate(first + to, first + from, first + from + 1);
        endMoveRows();
    }
    void clear() {
        beginResetModel();
        freeAside(std::move(items_));
        items_.clear();
        endResetModel();
    }

private:
    std::vector<std::string> items_;
};

namespace {

// The local paths a drop names, as their bytes. A file manager sends a list
// of URIs; another machine's files and anything that is no file are left out.
std::vector<std::string> droppedPaths(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data || !data->hasFormat(QStringLiteral("text/uri-list"))) return paths;
    for (QByteArray line : data->data(QStringLiteral("text/uri-list")).split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (auto path = platform::pathFromFileUri(std::string_view(line.constData(), line.size())))
            paths.push_back(std::move(*path));
    }
    return paths;
}

// A list view that gets the keyboard focus makes its first row current when
// none is; here no item becomes current unless the user or the program picks
// one (closing a popup menu over the list gives it the focus back). The focus
// shows on the first row all the same, where Down goes from there.
class PlainListView : public QListView {
public:
    using QListView::QListView;
    std::function<void(std::vector<std::string>)> dropped;

    // The row that has the keyboard, in the view's own coordinates; on an
    // empty list, a line along its top.
    QRect focusRow() const {
        const QModelIndex current = currentIndex();
        const QRect row = visualRect(current.isValid() ? current : model()->index(0, 0));
        return row.isValid() ? row.translated(viewport()->pos())
                             : QRect(viewport()->pos(), QSize(viewport()->width(), 0));
    }

protected:
    // Only a list of local files is taken; the list's own items are never
    // dragged about.
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (dropped && !droppedPaths(event->mimeData()).empty()) event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        if (dropped) event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        std::vector<std::string> paths = droppedPaths(event->mimeData());
        if (!dropped || paths.empty()) return;
        event->acceptProposedAction();
        dropped(std::move(paths));
    }

    void focusInEvent(QFocusEvent* event) override {
        const bool noneCurrent = !currentIndex().isValid();
        QListView::focusInEvent(event);
        if (noneCurrent && currentIndex().isValid()) selectionModel()->setCurrentIndex({}, QItemSelectionModel::Clear);
    }

    // Drawn as the item delegate draws the focus on a current row.
    void paintEvent(QPaintEvent* event) override {
        QListView::paintEvent(event);
        if (!hasFocus() || currentIndex().isValid() || model()->rowCount() == 0) return;
        QPainter painter(viewport());
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = visualRect(model()->index(0, 0));
        option.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        option.backgroundColor = palette().color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }

    // The first row's focus comes and goes with no row of its own changing.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        QListView::currentChanged(current, previous);
        if ((!current.isValid() || !previous.isValid()) && model()->rowCount() > 0)
            viewport()->update(visualRect(model()->index(0, 0)));
    }
};
}  // namespace

ListBox::ListBox(std::string name, QWidget* parent) : ListBox(std::move(name), new PlainListView(parent)) {}

ListBox::ListBox(std::string name, QListView* list)
    : Control(std::move(name), list, Mouse::Interactive, list->viewport()), list_(list), model_(new PathModel(list)) {
    list_->setModel(model_);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    // A million rows take the view tens of milliseconds to lay out in one go;
    // in batches the window answers between them.
    list_->setLayoutMode(QListView::Batched);
    list_->setBatchSize(20'000);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QItemSelectionModel* selection = list_->selectionModel();
    // The highlighted item is the current one. A click below the last item
    // or a Ctrl+click on the highlighted one clears the highlight but leaves
    // the view's current row; Ctrl with an arrow key moves the current row
    // without the highlight. Either way the two are made one again here.
    QObject::connect(selection, &QItemSelectionModel::selectionChanged, [this, selection] {
        const QModelIndexList selected = selection->selectedIndexes();
        if (selected.isEmpty()) {
            if (currentIndex() >= 0) selection->setCurrentIndex({}, QItemSelectionModel::Clear);
        } else if (selected.front().row() != currentIndex()) {
            selection->setCurrentIndex(selected.front(), QItemSelectionModel::NoUpdate);
        }
    });
    QObject::connect(selection, &QItemSelectionModel::currentRowChanged, [this, selection](const QModelIndex& current) {
        if (current.isValid() && !selection->isSelected(current))
            selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
        if (selectionChanged_) selectionChanged_();
    });
}

QRect ListBox::keyboardArea() const {
    if (auto* view = dynamic_cast<PlainListView*>(list_)) return view->focusRow();
    return Control::keyboardArea();
}

int ListBox::count() const { return model_->count(); }

std::string ListBox::text(int index) const {
    if (index < 0 || index >= count()) return {};
    return model_->at(index);
}

std::vector<std::string> ListBox::items() const { return model_->items(); }

int ListBox::currentIndex() const {
    const QModelIndex current = list_->selectionModel()->currentIndex();
    return current.isValid() && current.row() < count() ? current.row() : -1;
}

void ListBox::setCurrentIndex(int index) {
    if (index >= 0 && index < count()) {
        list_->selectionModel()->setCurrentIndex(model_->index(index), QItemSelectionModel::ClearAndSelect);
    } else {
        list_->selectionModel()->setCurrentIndex({}, QItemSelectionModel::Clear);
    }
}

void ListBox::addItem(const std::string& text) {
    model_->append({text});
    countKind(+count(text));
    releaseFontPagesSoon();
}

// One insertion for the lot: a folder of a hundred thousand files costs the
// list one update, not one per file.
void ListBox::addItems(const std::vector<std::string>& texts) {
    const std::ptrdiff_t more = countOf(texts);
    model_->append(texts);
    countKind(more);
    releaseFontPagesSoon();
}

void ListBox::addItems(std::vector<std::string>&& texts) {
    const std::ptrdiff_t more = countOf(texts);
    model_->append(std::move(texts));
    countKind(more);
    releaseFontPagesSoon();
}

void ListBox::removeItem(int index) {
    if (index < 0 || index >= count()) return;
    const std::ptrdiff_t fewer = count(model_->at(index));
    model_->remove(index);
    countKind(-fewer);
}

void ListBox::moveItem(int from, int to) {
    const int n = count();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
    model_->move(from, to);
}

void ListBox::clear() {
    model_->clear();
    countKind(-ofKind_);
}

void ListBox::watchKind(std::function<bool(std::string_view)> isOfKind, std::function<void(bool)> changed) {
    isOfKind_ = std::move(isOfKind);
    kindChanged_ = std::move(changed);
    ofKind_ = countOf(model_->items());
    if (kindChanged_) kindChanged_(ofKind_ > 0);
}

std::ptrdiff_t ListBox::count(std::string_view text) const { return isOfKind_ && isOfKind_(text) ? 1 : 0; }

std::ptrdiff_t ListBox::countOf(const std::vector<std::string>& texts) const {
    if (!isOfKind_) return 0;
    return std::count_if(texts.begin(), texts.end(), [this](const std::string& text) { return isOfKind_(text); });
}

void ListBox::countKind(std::ptrdiff_t change) {
    if (change == 0) return;
    const bool had = ofKind_ > 0;
    ofKind_ += change;
    if (kindChanged_ && had != (ofKind_ > 0)) kindChanged_(ofKind_ > 0);
}

std::vector<std::string> ListBox::takeDropped() { return std::exchange(dropped_, {}); }

void ListBox::setColors(Rgb text, Rgb back) {
    setRole(list_, QPalette::Text, text);
    setRole(list_, QPalette::Base, back);
}

void ListBox::setFont(const Font& font) { list_->setFont(fontFor(font)); }

bool ListBox::setHook(Event event, Hook hook) {
    if (event == Event::SelectionChanged) {
        selectionChanged_ = std::move(hook);
        return true;
    }
    if (event == Event::FilesDropped) {
        auto* view = dynamic_cast<PlainListView*>(list_);
        if (!view) return false;
        filesDropped_ = std::move(hook);
        view->setAcceptDrops(true);
        view->viewport()->setAcceptDrops(true);
        // A drop while work runs beside the window (a list being read) is
        // applied after it, in order, so that the work's result cannot wipe
        // it out.
        view->dropped = [this](std::vector<std::string> paths) {
            afterWork([this, paths = std::move(paths)]() mutable {
                dropped_ = std::move(paths);
                if (filesDropped_) filesDropped_();
            });
        };
        return true;
    }
    return Control::setHook(event, std::move(hook));
}

}  // namespace ui
