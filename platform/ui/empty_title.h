// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An empty window title shown as empty. On X11 Qt names a window whose title
// is empty after the program ("ruvomp3"), and that name then shows in the
// task bar and in the window manager's title bar.

class QWidget;

namespace ui {

// When `window` is shown and its title is empty, clears the name the window
// system shows for it. Harmless elsewhere and for other titles.
void showEmptyTitleAsEmpty(QWidget* window);

}  // namespace ui
