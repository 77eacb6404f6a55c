#pragma once
// What stands in for a caption bar on the frameless main window: minimising,
// staying on top, folding the playlist away, the hover hints, and the two
// popup menus.

#include <string>
#include <string_view>
#include <vector>

#include "forms/main_window.h"
#include "platform/ui/popup_menu.h"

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

// The items of a menu: caption and the name of the operation it runs (empty
// for separators).
struct 菜单项 {
    std::string 标题;
    std::string 操作;
};
const std::vector<菜单项>& 主菜单表();
const std::vector<菜单项>& 列表菜单表();

// Moves the current item to the top or the bottom of the list; it stays current.
void 移到顶部(ui::ListBox& 列表);
void 移到底部(ui::ListBox& 列表);

// What the help item says.
extern const char* const k帮助文字;

}  // namespace app
