// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A list of text items, the playlist's home. The items are kept as the bytes
// they were given and shown as readably as they can be; the list holds each
// item once, as its bytes, however many there are.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/control.h"

class QListView;

namespace ui {

// A list of text items with one current item. The current index is -1 when no
// item is current; writing an index that names no item leaves none current, and
// the text at such an index is empty. Adding items never makes one current.
class ListBox : public Control {
public:
    ListBox(std::string name, QWidget* parent);

    int count() const;
    std::string text(int index) const;
    std::vector<std::string> items() const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    void addItem(const std::string& text);
    void addItems(const std::vector<std::string>& texts);
    // The same, taking the texts over: a list of millions of paths is moved
    // in, not copied.
    void addItems(std::vector<std::string>&& texts);
    void removeItem(int index);
    // Moves an item to another place; the others keep their order.
    void moveItem(int from, int to);
    void clear();

    void setColors(Rgb text, Rgb back);
    void setFont(const Font& font);
    bool setHook(Event event, Hook hook) override;
    // The local paths of the last drop (FilesDropped), as their bytes, in
    // the order dropped; taken once.
    std::vector<std::string> takeDropped();
    // Keeps count of the items `isOfKind` holds true for, and calls `changed`
    // at once and whenever the list goes from holding none of them to some
    // or back: what a layer above needs to know of a kind of item, without
    // reading a list of millions after every change.
    void watchKind(std::function<bool(std::string_view)> isOfKind, std::function<void(bool)> changed);

protected:
    // The row that has the keyboard: the current one, or the first while
    // none is current.
    QRect keyboardArea() const override;

private:
    ListBox(std::string name, QListView* list);
    QListView* list_;
    class PathModel* model_;
    Hook selectionChanged_;
    Hook filesDropped_;
    std::vector<std::string> dropped_;
    std::function<bool(std::string_view)> isOfKind_;
    std::function<void(bool)> kindChanged_;
    std::ptrdiff_t ofKind_ = 0;
    std::ptrdiff_t count(std::string_view text) const;
    std::ptrdiff_t countOf(const std::vector<std::string>& texts) const;
    void countKind(std::ptrdiff_t change);
};

}  // namespace ui
