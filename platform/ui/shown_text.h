// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a control shows for a text of the program, which is its bytes.

#include <QString>

#include <string_view>

#include "platform/system/text.h"

namespace ui {

// The bytes as a person can best read them (platform::readableText).
QString shownText(std::string_view bytes);

}  // namespace ui
