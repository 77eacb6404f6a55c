// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plays the playlist's current item, stops, and steps to the previous or next
// item. The audio is only told to start or stop; the track length and the end
// of a track are estimated from the file's size and its type's byte rate.

#include <cstdint>
#include <string>
#include <string_view>

#include "forms/main_window.h"
#include "platform/desktop/audio.h"

namespace playback {

// The playback values that live for the whole run.
struct 播放状态 {
    double 字节速率 = 0;        // estimated bytes per second of the type playing
    std::int32_t 剩余秒数 = 0;  // estimated seconds left, not held at zero
};

enum class 播放方式 { MP3, 音乐 };

struct 文件类型 {
    std::string_view 标记;  // looked for anywhere in the path
    bool 区分大小写;
    播放方式 方式;
    double 字节速率;
};

// The type of a path by its text: the first row of the type table whose mark
// the path contains; null when none does.
const 文件类型* 查找类型(std::string_view 路径);

// Whether the item at `路径` plays as a MIDI file, which the sound output
// needs its General MIDI bank for.
bool 是MIDI(std::string_view 路径);

class 播放控制 {
public:
    播放控制(forms::主窗口& 窗体, 播放状态& 状态, platform::AudioOutput& 音频);

    void 播放当前项();
    void 停止并复位();
    void 播放上一首();
    void 播放下一首();

    // The progress clock's tick, once a second while a track plays
    // (progress.cpp).
    void 进度时钟();
    // The title marquee's tick, every 100 ms while a track plays
    // (marquee.cpp).
    void 标题滚动();

private:
    forms::主窗口& w_;
    播放状态& 状态_;
    platform::AudioOutput& 音频_;
};

}  // namespace playback
