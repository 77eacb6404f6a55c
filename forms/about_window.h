// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's own about window, shown before the system's about box.

#include <string_view>
#include <vector>

#include "platform/ui/form.h"

namespace forms {

// What the about window's events run.
enum class 关于窗口操作 {
    关闭,
};
// The operation's name, for messages.
std::string_view nameOf(关于窗口操作 operation);

struct 关于窗口 {
    关于窗口();

    ui::Form form;
    ui::Window& 窗口;
    ui::Label& 标签1;
    ui::Label& 标签2;
    ui::PictureBox& 图片框1;
    ui::Label& 标签3;
    ui::HyperlinkBox& 超级链接框1;
    ui::PushButton& ok按钮;
};

const std::vector<ui::Row>& 关于窗口设计();
const std::vector<ui::Binding<关于窗口操作>>& 关于窗口事件表();

}  // namespace forms
