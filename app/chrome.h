// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What stands in for a caption bar on the frameless main window: minimising,
// staying on top, folding the playlist away, the hover hints, and the two
// popup menus.

#include <string>
#include <string_view>
#include <vector>

#include "forms/main_window.h"

namespace app {

struct 提示行 {
    std::string_view 控件;
    std::string_view 文字;
    int 宽, 左, 上;
};

// One row for each control that names itself under the pointer.
const std::vector<提示行>& 提示表();

void 最小化主窗口(forms::主窗口& w);
void 置顶主窗口(forms::主窗口& w);
// Folds the playlist away (height 105) or shows it again (height 295).
void 切换列表面板(forms::主窗口& w, int& 列表展开标志);
void 显示提示(forms::主窗口& w, std::string_view 控件);
void 隐藏提示(forms::主窗口& w);

// The items of the two menus, in order.
const std::vector<ui::MenuRow<forms::主窗口操作>>& 主菜单表();
const std::vector<ui::MenuRow<forms::主窗口操作>>& 列表菜单表();

// What the help item says, in a box of that title.
inline constexpr const char* k帮助标题 = "帮助";
extern const char* const k帮助文字;

}  // namespace app
