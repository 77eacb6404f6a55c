// SPDX-License-Identifier: GPL-3.0-or-later
// The title marquee: every 100 ms the title moves one pixel to the left and,
// once it has passed the display's left side, starts again beyond its right.

#include <algorithm>

#include "playback/controller.h"
#include "playback/marquee.h"

namespace playback {

namespace {
constexpr int 单位宽 = 7;  // pixels per display unit
constexpr int 间隔 = 5;    // gap beyond the display's right side on a restart
}  // namespace

std::int64_t 显示宽度(std::string_view 文本) {
    std::int64_t 宽 = 0;
    for (unsigned char c : 文本) {
        if (c < 0x80)
            ++宽;
        else if ((c & 0xC0) != 0x80)
            宽 += 2;  // the first byte of a multi-byte character
    }
    return 宽;
}

// The label's numbers are taken inside the display panel and the panel's in the
// window, as they stand: that is where the title restarts and when.
void 播放控制::标题滚动() {
    const std::string 文本 = w_.列表框1.text(w_.列表框1.currentIndex());
    const std::int64_t 宽 = std::min<std::int64_t>(显示宽度(文本) * 单位宽, 1 << 24);
    ui::Label& 标题 = w_.标签3;
    标题.setWidth(static_cast<int>(宽));
    if (标题.left() + 标题.width() >= w_.画板1.left())
        标题.setLeft(标题.left() - 1);
    else
        标题.setLeft(w_.画板1.left() + w_.画板1.width() + 间隔);
}

}  // namespace playback
