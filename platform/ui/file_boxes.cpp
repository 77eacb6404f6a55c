// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/file_boxes.h"

#include <QAbstractItemModel>
#include <QAbstractListModel>
#include <QApplication>
#include <QStyle>
#include <QComboBox>
#include <QHeaderView>
#include <QListView>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <map>

#include "platform/system/file_search.h"
#include "platform/ui/accessible.h"
#include "platform/ui/folder_reader.h"
#include "platform/ui/free_aside.h"
#include "platform/ui/shown_text.h"
#include "platform/system/volumes.h"

namespace ui {

namespace {
// Gives the window combo boxes, a folder tree and a file list, the last two filled from reads that
// run on another thread. Opening a folder in the tree makes the view call the model's fetchMore,
// which starts a FolderReader; its batches come back as new rows, and the last one has them
// sorted. The file list takes a similar route, starting again whenever its directory or pattern is
// set. Nothing here joins the boxes: a hook has to carry a new drive to the tree and a new
// directory to the list. Hooks run after the box has taken its new state.
QString qtext(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// ---- ComboBox

ComboBox::ComboBox(std::string name, QWidget* parent)
    : Control(std::move(name), new QComboBox(parent), Mouse::Interactive) {
    box_ = static_cast<QComboBox*>(widget());
    markAccessible(box_, AccessiblePart::Choice);
    // Qt sends activated for a user's choice, even of the item already current, but not for
    // setCurrentIndex. Code that wants the hook to run has to go through choose.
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

// An index outside the list clears the choice instead of being ignored: with three items, 2 is
// kept and 3 becomes -1. The hook stays silent.
void ComboBox::setCurrentIndex(int index) { box_->setCurrentIndex(index >= 0 && index < count() ? index : -1); }

std::string ComboBox::text(int index) const {
    if (index < 0 || index >= count()) return {};
    return box_->itemText(index).toStdString();
}

// The hook runs even if the index was already current or named no item, so a hook must be ready to
// find currentIndex at -1.
void ComboBox::choose(int index) {
    setCurrentIndex(index);
    if (chosen_) chosen_();
}

// One hook is kept, so a second ItemChosen hook replaces the first. Other events are left to
// Control, whose answer tells the caller whether the event exists.
bool ComboBox::setHook(Event event, Hook hook) {
    if (event != Event::ItemChosen) return Control::setHook(event, std::move(hook));
    chosen_ = std::move(hook);
    return true;
}

// ---- DriveBox

DriveBox::DriveBox(std::string name, QWidget* parent)
    : Control(std::move(name), new QComboBox(parent), Mouse::Interactive) {
    box_ = static_cast<QComboBox*>(widget());
    markAccessible(box_, AccessiblePart::Choice);
    // The list is filled once, here. A volume mounted later is not in it, and setDrive does
    // nothing for such a root.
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

// The text must match an entry exactly, so "/mnt/usb/" does not find "/mnt/usb". An unlisted root
// leaves the current drive as it is and fires nothing.
void DriveBox::setDrive(const std::string& root) {
    const int index = box_->findText(qtext(root));
    if (index < 0) return;
    box_->setCurrentIndex(index);
    // Setting the index from code does not send activated, so the hook is called by hand, once,
    // even when the drive was already current.
    if (changed_) changed_();
}

bool DriveBox::setHook(Event event, Hook hook) {
    if (event != Event::DriveChanged) return Control::setHook(event, std::move(hook));
    changed_ = std::move(hook);
    return true;
}

// ---- DirectoryBox

// The folders of one volume as a tree. Each folder's subfolders are read in
// the background when it is first opened, so a folder holding a hundred
// thousand files opens without holding up the window.
class FolderTreeModel : public QAbstractItemModel {
public:
    // name and path are bytes as the file system gave them; shown is the
    // name as the tree shows it.
    struct Node {
        std::string name, path;
        QString shown;
        // Does not own: the parent owns its children through unique_ptr. That keeps a node's
        // address fixed while the vector grows or is sorted, which matters because model indexes
        // carry the bare node pointer.
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
        // Goes from Unread to Reading in fetchMore and to Read with the last batch. An Unread node
        // can already have children, put there by reach.
        enum class State { Unread, Reading, Read } state = State::Unread;
        // Present just while the folder is being read. It goes with the node, and its end cancels
        // the read, so no batch arrives for a deleted node.
        std::unique_ptr<FolderReader> reader;
    };

    explicit FolderTreeModel(QObject* parent) : QAbstractItemModel(parent) {
        folderIcon_ = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    }

    // Throws away the whole old tree, cancelling its reads. The reset brackets the swap because
    // indexes held by the view point at nodes that are deleted inside it.
    void setRoot(const std::string& path) {
        beginResetModel();
        // The view does not see this node. It exists so that the volume itself can appear as a row
        // with a parent like other nodes.
        top_ = std::make_unique<Node>();
        auto root = std::make_unique<Node>();
        root->name = root->path = path;
        root->shown = shownText(path);
        root->parent = top_.get();
        top_->children.push_back(std::move(root));
        top_->state = Node::State::Read;
        endResetModel();
    }

    // The node of a folder inside the root, made at once along with the
    // folders above it; reading them later fills in their other subfolders.
    QModelIndex reach(const std::string& path) {
        if (!top_ || top_->children.empty()) return {};
        Node* node = top_->children.front().get();
        // Expects the path to lie under the root, since just the length is cut off: root "/" and
        // path "/home/music" leave "home/music", so the steps are "home" and "music". A path no
        // longer than the root gives the root itself.
        const std::string rest = path.size() > node->path.size() ? path.substr(node->path.size()) : std::string();
        for (const std::string& part : partsOf(rest)) {
            Node* child = childNamed(node, part);
            if (!child) {
                // The new folder goes last, whatever its name. If its parent is still to be read,
                // the sort after that read moves it to its place.
                const int row = static_cast<int>(node->children.size());
                beginInsertRows(indexOf(node), row, row);
                child = addChild(node, part);
                endInsertRows();
            }
            node = child;
        }
        return indexOf(node);
    }

    std::string pathOf(const QModelIndex& index) const { return index.isValid() ? nodeOf(index)->path : std::string(); }

    // Whether `index` and every folder above it have been read.
    bool readDownTo(const QModelIndex& index) const {
        // With nothing highlighted there is nothing to wait for, so this counts as read.
        if (!index.isValid()) return true;
        for (const Node* node = nodeOf(index); node && node != top_.get(); node = node->parent)
            if (node->state != Node::State::Read) return false;
        return true;
    }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        const Node* node = parent.isValid() ? nodeOf(parent) : top_.get();
        if (!node || column != 0 || row < 0 || row >= static_cast<int>(node->children.size())) return {};
        return createIndex(row, 0, node->children[static_cast<size_t>(row)].get());
    }
    QModelIndex parent(const QModelIndex& index) const override {
        if (!index.isValid()) return {};
        Node* up = nodeOf(index)->parent;
        // The volume's row hangs from the hidden node, so it must report no parent.
        return up == top_.get() ? QModelIndex() : indexOf(up);
    }
    int rowCount(const QModelIndex& parent) const override {
        const Node* node = parent.isValid() ? nodeOf(parent) : top_.get();
        return node ? static_cast<int>(node->children.size()) : 0;
    }
    int columnCount(const QModelIndex&) const override { return 1; }
    bool hasChildren(const QModelIndex& parent) const override {
        const Node* node = parent.isValid() ? nodeOf(parent) : top_.get();
        // A folder not yet read claims to have children, so that it gets an arrow to open it. Once
        // read, an empty folder answers false.
        return node && (!node->children.empty() || node->state != Node::State::Read);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        if (role == Qt::DisplayRole) return nodeOf(index)->shown;
        if (role == Qt::DecorationRole) return folderIcon_;
        return {};
    }
    bool canFetchMore(const QModelIndex& parent) const override {
        // A folder in Reading answers no, which keeps the view from starting a second read while
        // the first is under way.
        return parent.isValid() && nodeOf(parent)->state == Node::State::Unread;
    }
    void fetchMore(const QModelIndex& parent) override {
        Node* node = nodeOf(parent);
        // Set before the read starts, so that canFetchMore already refuses. The callback can hold
        // the bare node because the node owns the reader that calls it.
        node->state = Node::State::Reading;
        node->reader = std::make_unique<FolderReader>();
        node->reader->start(node->path, platform::EntryKind::Folders, {},
                            [this, node](std::vector<std::string> names, bool done) { arrived(node, names, done); });
    }

private:
    static Node* nodeOf(const QModelIndex& index) { return static_cast<Node*>(index.internalPointer()); }

    // Nodes store no row number, since a sort would make it stale. The row is found by walking the
    // siblings, so the cost grows with the size of the parent folder.
    QModelIndex indexOf(Node* node) const {
        if (!node || node == top_.get()) return {};
        const auto& siblings = node->parent->children;
        for (size_t row = 0; row < siblings.size(); ++row)
            if (siblings[row].get() == node) return createIndex(static_cast<int>(row), 0, node);
        return {};
    }

    static std::vector<std::string> partsOf(const std::string& path) {
        std::vector<std::string> parts;
        size_t start = 0;
        while (start <= path.size()) {
            // With no further slash, find gives npos and min turns it into the end of the path, so
            // the last part is still cut and the loop ends. Empty parts are dropped:
            // "/home//music/" gives "home" and "music".
            const size_t slash = std::min(path.find('/', start), path.size());
            if (slash > start) parts.push_back(path.substr(start, slash - start));
            start = slash + 1;
        }
        return parts;
    }

    static Node* childNamed(Node* node, const std::string& name) {
        for (auto& child : node->children)
            if (child->name == name) return child.get();
        return nullptr;
    }

    // Callers must announce the row to the view first, as reach and arrived do. The returned
    // pointer stays good when more children are added.
    static Node* addChild(Node* node, const std::string& name) {
        auto child = std::make_unique<Node>();
        child->name = name;
        child->shown = shownText(name);
        child->path = platform::joinPath(node->path, name);
        child->parent = node;
        node->children.push_back(std::move(child));
        return node->children.back().get();
    }

    void arrived(Node* node, const std::vector<std::string>& names, bool done) {
        // Folders that reach made earlier turn up again in the read. They are left out before the
        // rows are announced, because the announced count must equal the rows added.
        std::vector<std::string> fresh;
        for (const std::string& name : names)
            if (!childNamed(node, name)) fresh.push_back(name);
        if (!fresh.empty()) {
            const int first = static_cast<int>(node->children.size());
            // The last row is inclusive: three children and two fresh names announce rows 3 to 4.
            // An empty batch would give a last row before the first, hence the check above.
            beginInsertRows(indexOf(node), first, first + static_cast<int>(fresh.size()) - 1);
            for (const std::string& name : fresh) addChild(node, name);
            endInsertRows();
        }
        if (!done) return;
        node->state = Node::State::Read;
        // This runs inside the reader's own callback. Deleting the reader here does not delete the
        // running function, which the delivery holds through a shared pointer.
        node->reader.reset();
        sortChildren(node);
    }

    // Name order, keeping the view's current folder and opened folders.
    void sortChildren(Node* node) {
        const QModelIndex parentIndex = indexOf(node);
        // Must come before the order changes, so that the view can note its place by the old rows.
        emit layoutAboutToBeChanged({QPersistentModelIndex(parentIndex)});
        std::sort(node->children.begin(), node->children.end(),
                  [](const auto& a, const auto& b) { return platform::nameOrder(a->name, b->name); });
        // The new row of each child, gathered in one pass; calling indexOf for each held index
        // would walk the siblings again and again.
        std::map<const Node*, int> rows;
        for (size_t row = 0; row < node->children.size(); ++row)
            rows[node->children[row].get()] = static_cast<int>(row);
        // The list covers the whole tree, but just direct children of this folder changed rows. If
        // "music" was made first at row 0 and "apps" and "docs" sort before it, its index moves to
        // row 2 and the highlight stays on it.
        for (const QModelIndex& old : persistentIndexList()) {
            const Node* moved = nodeOf(old);
            if (moved->parent == node)
                changePersistentIndex(old, createIndex(rows[moved], 0, const_cast<Node*>(moved)));
        }
        emit layoutChanged({QPersistentModelIndex(parentIndex)});
    }

    std::unique_ptr<Node> top_;
    QIcon folderIcon_;
};

DirectoryBox::DirectoryBox(std::string name, QWidget* parent)
    : Control(std::move(name), new QTreeView(parent), Mouse::Interactive) {
    tree_ = static_cast<QTreeView*>(widget());
    model_ = new FolderTreeModel(tree_);
    tree_->setModel(model_);
    tree_->header()->hide();
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    // setModel gives the view a new selection model, so this connection has to come after it.
    QObject::connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged,
                     [this](const QModelIndex& current, const QModelIndex&) {
                         // setDirectory moves the highlight itself and reports once at its end, so
                         // changes made meanwhile are not reported here.
                         if (setting_ || !current.isValid()) return;
                         following_ = false;
                         changed(model_->pathOf(current));
                     });
    // The folders above the highlighted one are read after it is reached:
    // their other subfolders arrive and sort around it and would push it out
    // of sight, thousands of pixels down.
    const auto follow = [this] {
        if (following_) tree_->scrollTo(tree_->currentIndex(), QAbstractItemView::PositionAtCenter);
    };
    // Connected after setModel, so the view's own handlers for these signals run first and the
    // scroll works with rows the view already knows.
    QObject::connect(model_, &QAbstractItemModel::rowsInserted, tree_, follow);
    QObject::connect(model_, &QAbstractItemModel::layoutChanged, tree_, follow);
    // actionTriggered comes from the user working the scroll bar, not from scrollTo setting its
    // value, so following does not switch itself off.
    QObject::connect(tree_->verticalScrollBar(), &QAbstractSlider::actionTriggered, tree_,
                     [this] { following_ = false; });
    QObject::connect(tree_, &QTreeView::expanded, tree_, [this] {
        if (!setting_) following_ = false;
    });
    // Needs no check of setting_, because setDirectory opens folders but closes none.
    QObject::connect(tree_, &QTreeView::collapsed, tree_, [this] { following_ = false; });
}

bool DirectoryBox::complete() const { return model_->readDownTo(tree_->currentIndex()); }

void DirectoryBox::setDirectory(const std::string& path) {
    const std::string root = platform::volumeOf(path, platform::mountedVolumes());
    setting_ = true;
    // On the same volume the tree is kept, with the folders already read and opened.
    if (root != root_) {
        root_ = root;
        model_->setRoot(root);
    }
    const QModelIndex index = model_->reach(path);
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) tree_->expand(up);
    // Opening the folder itself starts its read too; complete() waits for that one as well as for
    // those above.
    tree_->expand(index);
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
    following_ = true;
    // Cleared before the hook runs, so that a move of the highlight made by the hook is reported
    // like a user's.
    setting_ = false;
    changed(path);
}

std::string DirectoryBox::highlighted() const { return model_->pathOf(tree_->currentIndex()); }

void DirectoryBox::changed(const std::string& path) {
    // Stored first, because the hook carries no path and has to ask directory() for it.
    directory_ = path;
    if (changed_) changed_();
}

bool DirectoryBox::setHook(Event event, Hook hook) {
    if (event != Event::DirectoryChanged) return Control::setHook(event, std::move(hook));
    changed_ = std::move(hook);
    return true;
}

// ---- FileBox

// The names the box shows, as bytes, appended batch by batch and put in
// order once the folder has been read whole.
class NameModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    ~NameModel() override { freeAside(std::move(names_)); }

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(names_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || static_cast<size_t>(index.row()) >= names_.size()) return {};
        // Names are turned into display text per row asked for, so a long list costs nothing here
        // for rows the view does not ask about.
        if (role == Qt::DisplayRole) return shownText(names_[static_cast<size_t>(index.row())]);
        return {};
    }

    void clear() {
        beginResetModel();
        freeAside(std::move(names_));
        // A moved-from vector has no promised content, so it is emptied explicitly before the view
        // counts rows again.
        names_.clear();
        endResetModel();
    }
    void append(std::vector<std::string> more) {
        if (more.empty()) return;
        // With 200 names held and 5000 more arriving, this announces rows 200 to 5199. An empty
        // batch has no such range and returns above.
        beginInsertRows({}, static_cast<int>(names_.size()), static_cast<int>(names_.size() + more.size() - 1));
        names_.insert(names_.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        endInsertRows();
    }
    // Every name at once, in the order of the search that adds the files, so
    // that the box shows them as they will be added.
    void replace(std::vector<std::string> all) {
        // The new list repeats names already appended, in another order, so the rows are reset
        // rather than added to. The view's current row and selection are lost with it.
        beginResetModel();
        freeAside(std::move(names_));
        names_ = std::move(all);
        endResetModel();
    }
    const std::vector<std::string>& names() const { return names_; }

private:
    std::vector<std::string> names_;
};

FileBox::FileBox(std::string name, QWidget* parent)
    : Control(std::move(name), new QListView(parent), Mouse::Interactive), reader_(std::make_unique<FolderReader>()) {
    list_ = static_cast<QListView*>(widget());
    model_ = new NameModel(list_);
    list_->setModel(model_);
    // Lets the view measure one row and take it for the rest, instead of asking for the size of
    // each.
    list_->setUniformItemSizes(true);
    // A million rows take the view tens of milliseconds to lay out in one go;
    // in batches the window answers between them.
    list_->setLayoutMode(QListView::Batched);
    list_->setBatchSize(20'000);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
}

// Defined here because the header only declares FolderReader, and unique_ptr needs the whole type
// to delete it.
FileBox::~FileBox() = default;

// Setting the same directory again reads it afresh, which serves as a refresh.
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
        // No new read starts on this path to replace the earlier one, so it must be cancelled or
        // its batches would fill the list just cleared.
        reader_->cancel();
        complete_ = true;
        return;
    }
    // Starting also drops batches of the earlier read, so names of two folders do not mix. The
    // callback can hold this because the reader is a member, and its end stops delivery.
    reader_->start(directory_, platform::EntryKind::PlainFiles, pattern_,
                   [this](std::vector<std::string> names, bool done) {
                       if (!done) {
                           model_->append(std::move(names));
                           return;
                       }
                       model_->replace(std::move(names));
                       complete_ = true;
                   });
}

std::vector<std::string> FileBox::names() const { return model_->names(); }

}  // namespace ui
