// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window that adds every audio file of one type in one folder.

#include <string_view>
#include <vector>

#include "platform/ui/file_boxes.h"
#include "platform/ui/form.h"

namespace forms {

// The kinds of file the player adds: the add-files window offers them, and a
// drop on the list takes them.
inline constexpr const char* k音频类型[] = {"*.mp3", "*.wav", "*.mid"};

// What the add-files window's events run.
enum class 打开音频文件窗口操作 {
    驱动器改变,
    目录改变,
    类型选定,
    添加并关闭,
    关闭,
};
// The operation's name, for messages.
std::string_view nameOf(打开音频文件窗口操作 operation);

struct 打开音频文件窗口 {
    打开音频文件窗口();

    ui::Form form;
    ui::Window& 窗口;
    ui::Label& 标签1;
    ui::DriveBox& 驱动器框1;
    ui::Label& 标签4;
    ui::ComboBox& 组合框1;
    ui::Label& 标签3;
    ui::DirectoryBox& 目录框1;
    ui::Label& 标签2;
    ui::FileBox& 文件框1;
    ui::PushButton& 按钮1;
    ui::PushButton& 按钮2;
};

const std::vector<ui::Row>& 打开音频文件窗口设计();
const std::vector<ui::Binding<打开音频文件窗口操作>>& 打开音频文件窗口事件表();

}  // namespace forms
