// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A popup menu: items shown at the mouse pointer, each running its operation
// once when chosen. A caption of a single "-" is a separator; an ampersand
// marks the item's access key.

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/control.h"

class QWidget;

namespace ui {

class PopupMenu {
public:
    struct Item {
        std::string caption;
        Hook run;  // empty: the item does nothing
    };

    explicit PopupMenu(std::string caption) : caption_(std::move(caption)) {}

    const std::string& caption() const { return caption_; }
    void add(std::string caption, Hook run) { items_.push_back({std::move(caption), std::move(run)}); }
    const std::vector<Item>& items() const { return items_; }

    // Shows the menu at the pointer and runs the chosen item; dismissing it
    // runs nothing.
    void popup(QWidget* owner);
    // The same, over a window of a design.
    void popup(const Control& owner) { popup(owner.widget()); }
    // Runs the item at `index` as if chosen; separators and items without an
    // operation do nothing.
    void choose(size_t index);

    // Replaces the on-screen choice, for tests: returns the index chosen, or -1.
    std::function<int(const PopupMenu&)> chooser;

private:
    std::string caption_;
    std::vector<Item> items_;
};

}  // namespace ui
