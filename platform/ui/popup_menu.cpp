// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/popup_menu.h"

#include <QCursor>
#include <QMenu>

namespace ui {

void PopupMenu::popup(QWidget* owner) {
    int chosen = -1;
    if (chooser) {
        chosen = chooser(*this);
    } else {
        QMenu menu(owner);
        std::vector<QAction*> actions;
        for (const Item& item : items_) {
            actions.push_back(item.caption == "-" ? menu.addSeparator()
                                                  : menu.addAction(QString::fromStdString(item.caption)));
        }
        QAction* picked = menu.exec(QCursor::pos());
        for (size_t i = 0; i < actions.size(); ++i)
            if (picked && actions[i] == picked) chosen = static_cast<int>(i);
    }
    if (chosen >= 0) choose(static_cast<size_t>(chosen));
}

void PopupMenu::choose(size_t index) {
    if (index < items_.size() && items_[index].caption != "-" && items_[index].run) items_[index].run();
}

}  // namespace ui
