// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place where the designs' font faces meet the fonts installed here.

#include <QFont>

#include "platform/ui/control.h"

namespace ui {

// The installed family that stands in for a design's face name.
QString familyFor(const std::string& face);

QFont fontFor(const Font& font);

// The font of controls that name none; set once before any window is built.
void applyDefaultFont();

// FreeType maps each font file whole, and a face's first use reads its
// tables through (the shaper checks each table it uses from end to end once),
// with the kernel mapping the pages around each page read: megabytes of a
// CJK font that drawing never needs again stay in the program's resident
// set. They are clean pages of the file, so dropping them from this process
// loses nothing: the page cache keeps them for every program, and what
// drawing needs later comes back from it.
//
// Lets go of the pages of every font file this process maps, now. Call on
// the window's thread, which is the one that loads and frees font faces.
void releaseFontPages();
// The same, a second from now, once the windows have drawn what made the
// call: new text of faces that may not have been drawn before. Calls while
// one is due are one call.
void releaseFontPagesSoon();

}  // namespace ui
