#include "platform/ui/list_box.h"

#include <QListWidget>

#include "platform/ui/fonts.h"
#include "platform/ui/qt_support.h"
#include "platform/ui/shown_text.h"

namespace ui {

namespace {
// A list view that gets the keyboard focus makes its first row current when
// none is; here no item becomes current unless the user or the program picks
// one (closing a popup menu over the list gives it the focus back).
class PlainListWidget : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void focusInEvent(QFocusEvent* event) override {
        const bool noneCurrent = currentRow() < 0;
        QListWidget::focusInEvent(event);
        if (noneCurrent && currentRow() >= 0) {
            setCurrentRow(-1, QItemSelectionModel::Clear);
            clearSelection();
        }
    }
};
}  // namespace

ListBox::ListBox(std::string name, QWidget* parent) : ListBox(std::move(name), new PlainListWidget(parent)) {}

ListBox::ListBox(std::string name, QListWidget* list)
    : Control(std::move(name), list, Mouse::Interactive, list->viewport()), list_(list) {
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The highlighted item is the current one. A click below the last item
    // or a Ctrl+click on the highlighted one clears the highlight but leaves
    // the view's current row; Ctrl with an arrow key moves the current row
    // without the highlight. Either way the two are made one again here.
    QObject::connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, [this] {
        const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
        if (selected.isEmpty()) {
            if (list_->currentRow() >= 0) list_->setCurrentRow(-1, QItemSelectionModel::Clear);
        } else if (selected.front().row() != list_->currentRow()) {
            list_->setCurrentRow(selected.front().row(), QItemSelectionModel::NoUpdate);
        }
    });
    QObject::connect(list_, &QListWidget::currentRowChanged, [this](int row) {
        if (row >= 0 && !list_->item(row)->isSelected())
            list_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        if (selectionChanged_) selectionChanged_();
    });
}

int ListBox::count() const { return list_->count(); }

namespace {
// An item whose bytes are not UTF-8 keeps them beside the text it shows;
// the others are the text they show.
constexpr int kBytesRole = Qt::UserRole;

std::string bytesOf(const QListWidgetItem* item) {
    const QVariant bytes = item->data(kBytesRole);
    return bytes.isValid() ? bytes.toByteArray().toStdString() : item->text().toStdString();
}
}  // namespace

std::string ListBox::text(int index) const {
    if (index < 0 || index >= list_->count()) return {};
    return bytesOf(list_->item(index));
}

std::vector<std::string> ListBox::items() const {
    std::vector<std::string> result;
    result.reserve(static_cast<size_t>(list_->count()));
    for (int i = 0; i < list_->count(); ++i) result.push_back(bytesOf(list_->item(i)));
    return result;
}

int ListBox::currentIndex() const {
    const int row = list_->currentRow();
    return row >= 0 && row < list_->count() ? row : -1;
}

void ListBox::setCurrentIndex(int index) {
    if (index >= 0 && index < list_->count()) {
        list_->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    } else {
        list_->setCurrentRow(-1, QItemSelectionModel::Clear);
        list_->clearSelection();
    }
}

void ListBox::addItem(const std::string& text) { addItems({text}); }

void ListBox::addItems(const std::vector<std::string>& texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const auto& t : texts) list.push_back(shownText(t));
    const int first = list_->count();
    // One insertion for the lot: a folder of a hundred thousand files costs
    // the list one update, not one per file.
    list_->addItems(list);
    for (size_t i = 0; i < texts.size(); ++i)
        if (!isUtf8(texts[i]))
            list_->item(first + static_cast<int>(i))->setData(kBytesRole, QByteArray::fromStdString(texts[i]));
}

void ListBox::removeItem(int index) {
    if (index >= 0 && index < list_->count()) delete list_->takeItem(index);
}

void ListBox::moveItem(int from, int to) {
    const int n = list_->count();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
    list_->insertItem(to, list_->takeItem(from));
}

void ListBox::clear() { list_->clear(); }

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
    return Control::setHook(event, std::move(hook));
}

}  // namespace ui
