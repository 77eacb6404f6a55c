// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The kinds of the add-files window: a combo box of fixed items, and the drive,
// directory and file boxes that browse the file system. The three boxes read
// the disk beside the window and fill in as they read; the file box sorts a
// folder's names on the reading thread and shows them in name order once the
// read is done, in batches of rows, so a folder of a million files never
// holds the window up for long (bench_add_folder measures it).

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/control.h"

class QComboBox;
class QListView;
class QTreeView;

namespace ui {

class ComboBox : public Control {
public:
    ComboBox(std::string name, QWidget* parent);

    void setItems(const std::vector<std::string>& items);
    int count() const;
    // -1 when no item is current; the text of an index that names no item is empty.
    int currentIndex() const;
    void setCurrentIndex(int index);
    std::string text(int index) const;
    // What the user chooses fires ItemChosen, as if chosen from the list.
    void choose(int index);
    bool setHook(Event event, Hook hook) override;

private:
    QComboBox* box_;
    Hook chosen_;
};

// The mounted volumes by their root paths, "/" first.
class DriveBox : public Control {
public:
    DriveBox(std::string name, QWidget* parent);

    std::vector<std::string> drives() const;
    std::string drive() const;
    // Makes a listed volume current and fires DriveChanged.
    void setDrive(const std::string& root);
    bool setHook(Event event, Hook hook) override;

private:
    QComboBox* box_;
    Hook changed_;
};

// The folder tree of the current volume, with one current folder. Folders
// are read in the background as they are opened.
class DirectoryBox : public Control {
public:
    DirectoryBox(std::string name, QWidget* parent);

    const std::string& directory() const { return directory_; }
    // The folder highlighted in the tree.
    std::string highlighted() const;
    // Shows the tree of the volume that holds `path`, opened down to it, and
    // fires DirectoryChanged.
    void setDirectory(const std::string& path);
    // Whether the folders from the volume down to the highlighted one have
    // all been read, so that the tree stands as it will stay.
    bool complete() const;
    bool setHook(Event event, Hook hook) override;

private:
    void changed(const std::string& path);
    QTreeView* tree_;
    class FolderTreeModel* model_;
    std::string directory_, root_;
    bool setting_ = false;
    // The view keeps the highlighted folder in sight while the folders above
    // it fill in and sort, until the user scrolls, opens or moves.
    bool following_ = false;
    Hook changed_;
};

// The plain files of one directory whose names match a wildcard, ignoring
// case, in name order. The folder is read in the background: the first names
// show at once, the rest fill in as they are read.
class FileBox : public Control {
public:
    FileBox(std::string name, QWidget* parent);
    ~FileBox() override;

    const std::string& directory() const { return directory_; }
    const std::string& pattern() const { return pattern_; }
    void setDirectory(const std::string& path);
    void setPattern(const std::string& pattern);
    // The names as the box shows them, top to bottom: in name order once the
    // box is complete, in the order read while it is still reading.
    std::vector<std::string> names() const;

    // Whether the box has read its whole folder.
    bool complete() const { return complete_; }

private:
    void reread();
    QListView* list_;
    class NameModel* model_;
    std::unique_ptr<class FolderReader> reader_;
    std::string directory_, pattern_;
    bool complete_ = false;
};

}  // namespace ui
