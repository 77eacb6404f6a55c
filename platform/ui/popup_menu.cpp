// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/popup_menu.h"

#include <QCursor>
#include <QMenu>

#include <utility>

#include "platform/ui/fonts.h"

namespace ui {

namespace {
// Shows a menu, or asks the chooser instead, and runs the chosen item's operation. One shared
// point tells popup() where a key wants the menu: MenuAtKeyboard sets it, and the first on-screen
// menu takes it, so a menu opened after that goes to the mouse pointer.
std::optional<QPoint>& keyboardPoint() {
    static std::optional<QPoint> point;
    return point;
}
}  // namespace

// outer_ is read before the point is replaced; nested objects must end in reverse order for each
// to put back what it found.
MenuAtKeyboard::MenuAtKeyboard(QPoint point) : outer_(keyboardPoint()) { keyboardPoint() = point; }
MenuAtKeyboard::~MenuAtKeyboard() { keyboardPoint() = outer_; }
std::optional<QPoint> MenuAtKeyboard::take() { return std::exchange(keyboardPoint(), std::nullopt); }

void PopupMenu::popup(QWidget* owner) {
    int chosen = -1;
    if (chooser) {
        chosen = chooser(*this);
    } else {
        QMenu menu(owner);
        std::vector<QAction*> actions;
        for (const Item& item : items_) {
            // One action per item, separators included, so an action's place is its item's index.
            actions.push_back(item.caption == "-" ? menu.addSeparator()
                                                  : menu.addAction(QString::fromStdString(item.caption)));
        }
        const std::optional<QPoint> at = MenuAtKeyboard::take();
        // From the keyboard, as a menu bar's menu opens: Enter chooses the
        // first item and the arrows move on from it.
        if (at)
            for (size_t i = 0; i < items_.size(); ++i)
                if (items_[i].caption != "-") {
                    menu.setActiveAction(actions[i]);
                    break;
                }
        QAction* picked = menu.exec(at.value_or(QCursor::pos()));
        releaseFontPagesSoon();
        for (size_t i = 0; i < actions.size(); ++i)
            if (picked && actions[i] == picked) chosen = static_cast<int>(i);
    }
    // The QMenu is already destroyed here, so the operation runs after the menu's event loop has
    // ended.
    if (chosen >= 0) choose(static_cast<size_t>(chosen));
}

void PopupMenu::choose(size_t index) {
    if (index < items_.size() && items_[index].caption != "-" && items_[index].run) items_[index].run();
}

}  // namespace ui
