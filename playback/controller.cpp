// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/controller.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "platform/system/file_length.h"
#include "playback/progress.h"

namespace playback {

namespace {

constexpr std::array<文件类型, 3> 类型表 = {{
    {"mp3", true, 播放方式::MP3, 16006.96296},
    {"wav", false, 播放方式::音乐, 96006.96296},
    {"mid", false, 播放方式::音乐, 140.96296},
}};

// Only ASCII letters take part in the marks, so folding ASCII case suffices;
// the bytes of other characters are compared as they are.
bool 包含(std::string_view 文本, std::string_view 标记, bool 区分大小写) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    auto same = [&](char a, char b) { return 区分大小写 ? a == b : fold(a) == fold(b); };
    return std::search(文本.begin(), 文本.end(), 标记.begin(), 标记.end(), same) != 文本.end();
}

// A huge file at a slow rate would not fit the 32-bit countdown; it is held
// at the largest count rather than wrapping round to a negative one.
std::int32_t 整秒(std::int64_t 字节, double 速率) {
    const double 秒 = static_cast<double>(字节) / 速率;
    constexpr double 最大 = std::numeric_limits<std::int32_t>::max();
    constexpr double 最小 = std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(std::clamp(秒, 最小, 最大));
}

}  // namespace

const 文件类型* 查找类型(std::string_view 路径) {
    for (const 文件类型& 类型 : 类型表)
        if (包含(路径, 类型.标记, 类型.区分大小写)) return &类型;
    return nullptr;
}

bool 是MIDI(std::string_view 路径) { return 查找类型(路径) == &类型表[2]; }

播放控制::播放控制(forms::主窗口& 窗体, 播放状态& 状态, platform::AudioOutput& 音频)
    : w_(窗体), 状态_(状态), 音频_(音频) {}

void 播放控制::播放当前项() {
    音频_.stop();
    w_.滑块条1.setPosition(0);
    w_.外形框1.setLeft(4);
    const std::string 路径 = w_.列表框1.text(w_.列表框1.currentIndex());
    if (路径.empty()) {
        停止并复位();
        w_.标签15.setWidth(80);
        w_.标签15.setCaption("没有媒体文件");
        return;
    }
    const 文件类型* 类型 = 查找类型(路径);
    if (!类型) return;

    停止并复位();
    if (类型->方式 == 播放方式::MP3)
        音频_.playMp3(路径, 1);
    else
        音频_.playMusic(路径);
    w_.时钟1.setInterval(1000);
    w_.时钟3.setInterval(100);
    w_.标签3.setCaption(路径);
    w_.标签4.setCaption("0");
    const std::int64_t 长度 = platform::fileLength(路径);
    w_.标签1.setCaption(std::to_string(长度));
    状态_.字节速率 = 类型->字节速率;
    w_.滑块条1.setMaximum(整秒(长度, 状态_.字节速率));
    状态_.剩余秒数 = w_.滑块条1.maximum();
    w_.标签15.setCaption("正在播放:");
    w_.标签2.setCaption(分秒文本(w_.滑块条1.maximum()));
}

void 播放控制::停止并复位() {
    音频_.stop();
    w_.滑块条1.setPosition(0);
    w_.时钟1.setInterval(0);
    w_.时钟3.setInterval(0);
    w_.标签3.setCaption("");
    w_.标签15.setCaption("播放停止");
    w_.标签1.setCaption("0");
    w_.标签4.setCaption("0");
    w_.标签2.setCaption("00:00");
    w_.标签5.setCaption("00:00");
}

void 播放控制::播放上一首() {
    const int i = w_.列表框1.currentIndex();
    w_.列表框1.setCurrentIndex(i != 0 ? i - 1 : w_.列表框1.count() - 1);
    播放当前项();
}

void 播放控制::播放下一首() {
    const int n = w_.列表框1.count();
    const int i = w_.列表框1.currentIndex();
    w_.列表框1.setCurrentIndex(i != n - 1 ? i + 1 : 0);
    播放当前项();
}

}  // namespace playback
