#pragma once
// The playlist is the item list of the main window's list box: one full path
// per item, in the order added, duplicates allowed.

#include "forms/add_files_window.h"
#include "forms/main_window.h"

namespace playlist {

// The add-files window, with its events bound, starting in the process's
// current directory with "*.mp3" chosen.
class 添加文件窗口 {
public:
    explicit 添加文件窗口(ui::ListBox& 列表);

    forms::打开音频文件窗口& 窗体() { return 窗体_; }
    // Modal until the window closes.
    void 运行() { 窗体_.窗口.runModal(); }

private:
    void 驱动器改变();
    void 目录改变();
    void 类型选定();
    void 添加并关闭();

    forms::打开音频文件窗口 窗体_;
    ui::ListBox& 列表_;
};

class 列表操作 {
public:
    explicit 列表操作(forms::主窗口& 窗体) : w_(窗体) {}

    void 删除当前项();
    void 清空播放列表();
    // Opens the add-files window and returns when it has closed; playback and
    // the main window's timers go on meanwhile.
    void 添加音频文件();

private:
    forms::主窗口& w_;
};

}  // namespace playlist
