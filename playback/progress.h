// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The progress clock's texts and numbers; the tick itself is
// 播放控制::进度时钟.

#include <cstdint>
#include <string>

namespace playback {

// Minutes and seconds: 249 → "4:09", 600 → "10:00", -75 → "-1:15".
std::string 分秒文本(std::int64_t 秒);

// A counter's caption read back as a number; 0 when it holds none.
double 数值(const std::string& 文本);

}  // namespace playback
