// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The title marquee's measure of a text; the tick itself is
// 播放控制::标题滚动.

#include <cstdint>
#include <string_view>

namespace playback {

// The width of a text in the display's units: 1 for each ASCII character and
// 2 for each other character, as a double-byte code page counts them.
std::int64_t 显示宽度(std::string_view 文本);

}  // namespace playback
