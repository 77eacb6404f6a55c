// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A popup menu: items shown at the mouse pointer, or at the control that has
// the keyboard when a key asked for it, each running its operation once when
// chosen. A caption of a single "-" is a separator; an ampersand marks the
// item's access key.

#include <QPoint>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/control.h"

class QWidget;

namespace ui {

// While a key asks for a menu (the menu key, Shift+F10), the point on the
// screen where the menu it shows opens, with its first item active; a menu
// that an item of that one opens later goes to the pointer again.
class MenuAtKeyboard {
public:
    explicit MenuAtKeyboard(QPoint point);
    ~MenuAtKeyboard();
    MenuAtKeyboard(const MenuAtKeyboard&) = delete;
    MenuAtKeyboard& operator=(const MenuAtKeyboard&) = delete;

    // The point, once: the next call gives none.
    static std::optional<QPoint> take();

private:
    std::optional<QPoint> outer_;
};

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

    // Shows the menu at the pointer, or where MenuAtKeyboard says, and runs
    // the chosen item; dismissing it runs nothing.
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
