// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player's main window as designed: its controls by name and its event table.

#include <string_view>
#include <vector>

#include "platform/system/version.h"
#include "platform/ui/form.h"

namespace forms {

// The caption that names the program and its version on the display.
inline constexpr const char* kNameAndVersion = "RuvoMP3播放器   Ver " RUVOMP3_VERSION;

// What the main window's events and its menus' items run.
enum class 主窗口操作 {
    启动初始化,
    退出程序,
    播放当前项,
    停止并复位,
    播放上一首,
    播放下一首,
    删除当前项,
    清空播放列表,
    添加音频文件,
    添加拖入文件,
    保存播放列表,
    载入播放列表,
    最小化主窗口,
    置顶主窗口,
    切换列表面板,
    显示提示,
    隐藏提示,
    弹出菜单,
    弹出列表操作,
    显示关于,
    帮助,
    移到顶部,
    移到底部,
    进度时钟,
    标题滚动,
    标题时钟,
};
// The operation's name, for messages.
std::string_view nameOf(主窗口操作 operation);

struct 主窗口 {
    主窗口();

    ui::Form form;
    ui::Window& 窗口;

    ui::Canvas& 画板2;
    ui::Canvas& 画板3;

    ui::Canvas& 画板1;
    ui::Label& 标签13;
    ui::Label& 标签5;
    ui::Label& 标签2;
    ui::Label& 标签15;
    ui::Label& 标签3;
    ui::Label& 标签6;

    ui::Label& 标签16;
    ui::Label& 标签4;
    ui::Label& 标签1;

    ui::Slider& 滑块条1;
    ui::Label& 标签14;
    ui::ShapeBox& 外形框1;

    ui::ShapeBox& 外形框5;
    ui::PushButton& 打开按钮;
    ui::PushButton& 打开mp3列表按钮;
    ui::PushButton& 播放按钮;
    ui::PushButton& 停止按钮;
    ui::PushButton& 上一首按钮;
    ui::PushButton& 下一首按钮;
    ui::PushButton& 保存mp3列表按钮;
    ui::PushButton& 按钮7;
    ui::PushButton& 按钮1;

    ui::HyperlinkBox& 超级链接框1;
    ui::HyperlinkBox& 超级链接框2;

    ui::ListBox& 列表框1;

    ui::Label& 标签7;
    ui::Label& 标签8;
    ui::Label& 标签9;
    ui::Label& 标签10;
    ui::Label& 标签11;
    ui::Label& 标签12;

    ui::Label& 提示标签;

    ui::Timer& 时钟1;
    ui::Timer& 时钟2;
    ui::Timer& 时钟3;

    ui::FileDialogSpec& 通用对话框2;
    ui::FileDialogSpec& 通用对话框3;
};

const std::vector<ui::Row>& 主窗口设计();

// Which operation each event of the window runs, as the window's enumeration
// of operations names it.
const std::vector<ui::Binding<主窗口操作>>& 主窗口事件表();

}  // namespace forms
