// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An empty window title shown as empty. Qt names a window whose title is
// empty after the program ("ruvomp3"), and that name then shows in the task
// bar and in the window manager's title bar.

#include <functional>

class QString;
class QWidget;

namespace ui {

// On X11: when `window` is shown and its title is empty, clears the name the
// window system shows for it. Harmless elsewhere and for other titles.
void showEmptyTitleAsEmpty(QWidget* window);

// Runs `change`, which shows `window` or gives it `title`, so that an empty
// title reaches the window system as empty on Wayland too, where Qt sends a
// window's title along with the window itself, before anything could follow
// it up.
void keepEmptyTitle(QWidget* window, const QString& title, const std::function<void()>& change);

// The program's arguments as the application was given them, which Qt
// reads the program's name from when the name is set empty.
void rememberArguments(char** argv);

}  // namespace ui
