// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The playlist is the item list of the main window's list box: one full path
// per item, in the order added, duplicates allowed.

#include "forms/main_window.h"

namespace playlist {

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
    // Appends what was dropped on the list: each MP3, WAV or MIDI file, and
    // those among the plain files of each folder (in name order, not
    // looking deeper), in the order dropped; full paths, none made current,
    // as the add-files window adds them. Anything else dropped is left out.
    void 添加拖入文件();

private:
    forms::主窗口& w_;
};

}  // namespace playlist
