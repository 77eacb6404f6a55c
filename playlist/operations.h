// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The playlist is the item list of the main window's list box: one full path
// per item, in the order added, duplicates allowed.

#include <stop_token>
#include <string>
#include <vector>

#include "forms/main_window.h"

namespace playlist {

// What a path handed in from outside (dropped, on the command line, over the
// session bus) names, by one look at the file and its name.
enum class 来源种类 {
    音频文件,  // an MP3, WAV or MIDI file, by the add-files window's types
    文件夹,
    列表文件,  // a *.qvl file
    不存在,
    不可播放,  // a file of another kind, or something that is no file
};
来源种类 判断来源(const std::string& 路径);

// Why nothing would be added from `路径`, after a closer look than
// 判断来源: a folder is searched for one audio file, a list file opened;
// empty when something would be.
std::string 不可添加的原因(const std::string& 路径);

// What the paths hand in, in order: an audio file itself, a folder's plain
// audio files in name order (not looking deeper), a list file's items; and
// the paths that gave nothing. Nothing more once `停止` is requested.
struct 展开结果 {
    std::vector<std::string> 项;
    std::vector<std::string> 落空;
};
展开结果 展开来源(const std::vector<std::string>& 路径, std::stop_token 停止 = {});

class 列表操作 {
public:
    explicit 列表操作(forms::主窗口& 窗体) : w_(窗体) {}

    void 删除当前项();
    void 清空播放列表();
    // Moves the current item to the top or the bottom of the list; it stays
    // current.
    void 移到顶部();
    void 移到底部();
    // Opens the add-files window and returns when it has closed; playback and
    // the main window's timers go on meanwhile.
    void 添加音频文件();
    // Appends what was dropped on the list, as 添加来源 does; none made
    // current, as the add-files window adds them. Anything else dropped is
    // left out.
    void 添加拖入文件();
    // Appends what the paths hand in (展开来源), full paths in order. The
    // listing and reading run beside the window. Returns the paths that gave
    // nothing.
    std::vector<std::string> 添加来源(const std::vector<std::string>& 路径);

private:
    forms::主窗口& w_;
};

}  // namespace playlist
