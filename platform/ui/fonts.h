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

}  // namespace ui
