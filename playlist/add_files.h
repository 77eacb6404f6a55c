// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The add-files window's logic: it starts where the process stands with
// "*.mp3" chosen, its boxes follow each other, and 确定 appends every file of
// the chosen type in the chosen directory to the playlist.

#include "forms/add_files_window.h"
#include "platform/ui/list_box.h"

namespace playlist {

// The add-files window, with its events bound.
class 添加文件窗口 {
public:
    explicit 添加文件窗口(ui::ListBox& 列表);

    forms::打开音频文件窗口& 窗体() { return 窗体_; }
    // Modal until the window closes.
    void 运行() { 窗体_.窗口.runModal(); }
    // The code each of the window's operations runs.
    ui::Operation 操作(forms::打开音频文件窗口操作 op);

private:
    void 驱动器改变();
    void 目录改变();
    void 类型选定();
    void 添加并关闭();

    forms::打开音频文件窗口 窗体_;
    ui::ListBox& 列表_;
};

}  // namespace playlist
