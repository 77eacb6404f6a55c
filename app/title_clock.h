// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/system/clock.h"

namespace app {

// The window title for a time of day: "RuvoMP3-[9:5:3]", no leading zeros.
std::string 标题文本(const platform::LocalTime& 时间);

}  // namespace app
