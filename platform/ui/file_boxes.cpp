#include "platform/ui/file_boxes.h"

#include <QAbstractFileIconProvider>
#include <QAbstractListModel>
#include <QComboBox>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

#include "platform/ui/folder_reader.h"
#include "platform/volumes.h"

namespace ui {

namespace {
QString qtext(const std::string& text) { return QString::fromStdString(text); }

// The model asks its icon provider about every file it reads, on the GUI
// thread, and the default provider looks each one up in the MIME database
// and the icon theme: a folder of 100,000 files froze the window for seconds.
// The boxes need no more than a folder icon and a file icon, looked up once.
class PlainIconProvider : public QAbstractFileIconProvider {
public:
    PlainIconProvider()
        : folder_(QAbstractFileIconProvider::icon(Folder)), file_(QAbstractFileIconProvider::icon(File)) {}
    QIcon icon(IconType type) const override { return type == Folder ? folder_ : file_; }
    QIcon icon(const QFileInfo& info) const override { return info.isDir() ? folder_ : file_; }
    // Only the type column shows this, and the boxes hide it.
    QString type(const QFileInfo& info) const override {
        return info.isDir() ? QStringLiteral("Folder") : QStringLiteral("File");
    }

private:
    QIcon folder_, file_;
};

QFileSystemModel* newModel(QObject* parent) {
    // Never deleted: models may outlive any owner but the process.
    static auto* const provider = new PlainIconProvider;
    auto* model = new QFileSystemModel(parent);
    model->setIconProvider(provider);
    return model;
}
}  // namespace

// ---- ComboBox

ComboBox::ComboBox(std::string name, QWidget* parent)
    : Control(std::move(name), new QComboBox(parent), Mouse::Interactive) {
    box_ = static_cast<QComboBox*>(widget());
    QObject::connect(box_, &QComboBox::activated, [this](int) {
        if (chosen_) chosen_();
    });
}

void ComboBox::setItems(const std::vector<std::string>& items) {
    box_->clear();
    for (const auto& item : items) box_->addItem(qtext(item));
}

int ComboBox::count() const { return box_->count(); }
int ComboBox::currentIndex() const { return box_->currentIndex(); }

void ComboBox::setCurrentIndex(int index) { box_->setCurrentIndex(index >= 0 && index < count() ? index : -1); }

std::string ComboBox::text(int index) const {
    if (index < 0 || index >= count()) return {};
    return box_->itemText(index).toStdString();
}

void ComboBox::choose(int index) {
    setCurrentIndex(index);
    if (chosen_) chosen_();
}

bool ComboBox::setHook(Event event, Hook hook) {
    if (event != Event::ItemChosen) return Control::setHook(event, std::move(hook));
    chosen_ = std::move(hook);
    return true;
}

// ---- DriveBox

DriveBox::DriveBox(std::string name, QWidget* parent)
    : Control(std::move(name), new QComboBox(parent), Mouse::Interactive) {
    box_ = static_cast<QComboBox*>(widget());
    for (const auto& root : platform::mountedVolumes()) box_->addItem(qtext(root));
    QObject::connect(box_, &QComboBox::activated, [this](int) {
        if (changed_) changed_();
    });
}

std::vector<std::string> DriveBox::drives() const {
    std::vector<std::string> result;
    for (int i = 0; i < box_->count(); ++i) result.push_back(box_->itemText(i).toStdString());
    return result;
}

std::string DriveBox::drive() const { return box_->currentText().toStdString(); }

void DriveBox::setDrive(const std::string& root) {
    const int index = box_->findText(qtext(root));
    if (index < 0) return;
    box_->setCurrentIndex(index);
    if (changed_) changed_();
}

bool DriveBox::setHook(Event event, Hook hook) {
    if (event != Event::DriveChanged) return Control::setHook(event, std::move(hook));
    changed_ = std::move(hook);
    return true;
}

// ---- DirectoryBox

DirectoryBox::DirectoryBox(std::string name, QWidget* parent)
    : Control(std::move(name), new QTreeView(parent), Mouse::Interactive) {
    tree_ = static_cast<QTreeView*>(widget());
    model_ = newModel(tree_);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setReadOnly(true);
    tree_->setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column) tree_->hideColumn(column);
    tree_->header()->hide();
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The tree reads in the background: open it down to the current directory
    // as each level arrives.
    QObject::connect(model_, &QFileSystemModel::directoryLoaded, [this](const QString& loaded) {
        const QString current = qtext(directory_);
        const QString prefix = loaded.endsWith(QLatin1Char('/')) ? loaded : loaded + QLatin1Char('/');
        if (current == loaded || current.startsWith(prefix)) reveal();
    });
    QObject::connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged,
                     [this](const QModelIndex& current, const QModelIndex&) {
                         if (setting_ || !current.isValid()) return;
                         changed(model_->filePath(current).toStdString());
                     });
}

void DirectoryBox::setDirectory(const std::string& path) {
    const std::string root = platform::volumeOf(path, platform::mountedVolumes());
    setting_ = true;
    if (root != root_) {
        root_ = root;
        tree_->setRootIndex(model_->setRootPath(qtext(root)));
    }
    directory_ = path;
    reveal();
    setting_ = false;
    changed(path);
}

void DirectoryBox::reveal() {
    const bool wasSetting = setting_;
    setting_ = true;
    const QModelIndex index = model_->index(qtext(directory_));
    for (QModelIndex up = index; up.isValid(); up = up.parent()) tree_->expand(up);
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
    // The model sorts each level a moment after reading it, which moves rows
    // under the view; look for the directory again once it has.
    QTimer::singleShot(100, tree_, [this] {
        tree_->scrollTo(tree_->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
    setting_ = wasSetting;
}

void DirectoryBox::changed(const std::string& path) {
    directory_ = path;
    if (changed_) changed_();
}

bool DirectoryBox::setHook(Event event, Hook hook) {
    if (event != Event::DirectoryChanged) return Control::setHook(event, std::move(hook));
    changed_ = std::move(hook);
    return true;
}

// ---- FileBox

// The names the box shows, appended batch by batch and put in order once the
// folder has been read whole.
class NameModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : static_cast<int>(names_.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= names_.size()) return {};
        if (role == Qt::DisplayRole) return names_[index.row()];
        return {};
    }

    void clear() {
        beginResetModel();
        names_.clear();
        endResetModel();
    }
    void append(const QStringList& more) {
        if (more.isEmpty()) return;
        beginInsertRows({}, static_cast<int>(names_.size()), static_cast<int>(names_.size() + more.size() - 1));
        names_ += more;
        endInsertRows();
    }
    // Name order as the search that adds the files uses it: byte order.
    void sort() {
        emit layoutAboutToBeChanged();
        std::vector<std::pair<std::string, QString>> keyed;
        keyed.reserve(static_cast<size_t>(names_.size()));
        for (const QString& name : names_) keyed.emplace_back(name.toStdString(), name);
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (qsizetype i = 0; i < names_.size(); ++i) names_[i] = keyed[static_cast<size_t>(i)].second;
        emit layoutChanged();
    }
    const QStringList& names() const { return names_; }

private:
    QStringList names_;
};

FileBox::FileBox(std::string name, QWidget* parent)
    : Control(std::move(name), new QListView(parent), Mouse::Interactive), reader_(std::make_unique<FolderReader>()) {
    list_ = static_cast<QListView*>(widget());
    model_ = new NameModel(list_);
    list_->setModel(model_);
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
}

FileBox::~FileBox() = default;

void FileBox::setDirectory(const std::string& path) {
    directory_ = path;
    reread();
}

void FileBox::setPattern(const std::string& pattern) {
    pattern_ = pattern;
    reread();
}

void FileBox::reread() {
    model_->clear();
    complete_ = false;
    // An empty pattern matches nothing, like a search for it.
    if (directory_.empty() || pattern_.empty()) {
        reader_->cancel();
        complete_ = true;
        return;
    }
    reader_->start(directory_, platform::EntryKind::PlainFiles, pattern_, [this](QStringList names, bool done) {
        model_->append(names);
        if (!done) return;
        model_->sort();
        complete_ = true;
    });
}

std::vector<std::string> FileBox::names() const {
    std::vector<std::string> result;
    for (const QString& name : model_->names()) result.push_back(name.toStdString());
    std::sort(result.begin(), result.end());
    return result;
}

}  // namespace ui
