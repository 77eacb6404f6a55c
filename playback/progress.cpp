// SPDX-License-Identifier: GPL-3.0-or-later
// The progress clock: every second it counts the elapsed ticks, moves the
// knob, counts the remaining time down, refreshes both byte counters and, when
// the estimated bytes played reach the file's size, starts the next item.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/system/file_length.h"
#include "playback/controller.h"
#include "playback/progress.h"

namespace playback {

namespace {

constexpr double 槽宽 = 285;  // the width of the progress groove
constexpr double 容差 = 0.0000001;

// The knob may run far past the groove on a short file; keep it where Qt's
// coordinates still hold.
constexpr std::int64_t 最远 = 1 << 24;

}  // namespace

std::string 分秒文本(std::int64_t 秒) {
    if (秒 < 0) return std::string(1, '-').append(分秒文本(-秒));
    const std::int64_t 分 = 秒 / 60;
    const std::int64_t 余 = 秒 % 60;
    return std::to_string(分) + (余 >= 10 ? ":" : ":0") + std::to_string(余);
}

double 数值(const std::string& 文本) {
    if (文本.empty()) return 0;
    return std::strtod(文本.c_str(), nullptr);
}

void 播放控制::进度时钟() {
    const int e = w_.滑块条1.position() + 1;
    w_.滑块条1.setPosition(e);

    // The total as it stood before this tick refreshes it.
    const double T = 数值(w_.标签1.caption());
    // With no bytes there is no step: the same tick ends the track anyway.
    const double 步长 = T > 0 ? std::floor(槽宽 / T * 状态_.字节速率) : 0;
    const double 新位置 = std::clamp(static_cast<double>(w_.外形框1.left()) + 步长, -double(最远), double(最远));
    w_.外形框1.setLeft(static_cast<int>(新位置));

    if (状态_.剩余秒数 > std::numeric_limits<std::int32_t>::min()) 状态_.剩余秒数 -= 1;
    w_.标签5.setCaption(分秒文本(状态_.剩余秒数));

    w_.标签4.setCaption(std::to_string(static_cast<std::int64_t>(e * 状态_.字节速率)));

    const std::string 路径 = w_.列表框1.text(w_.列表框1.currentIndex());
    w_.标签1.setCaption(std::to_string(platform::fileLength(路径)));

    const double P = 数值(w_.标签4.caption());
    const double L = 数值(w_.标签1.caption());
    if (P - L >= -容差) 播放下一首();
}

}  // namespace playback
