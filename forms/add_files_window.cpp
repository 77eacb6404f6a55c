// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/add_files_window.h"

namespace forms {

using ui::Event;
using ui::Kind;

namespace {
// Fixes what the four labels share: the parent, a height of 19 and the grey that the window row
// also uses. Only the width follows the caption. 标签4, for example, starts at 6 and is 98 wide, so
// it ends at 104, 8 short of 组合框1 at 112.
ui::Row 标签(const char* name, int left, int top, int width, const char* caption) {
    // clang-format off
    return {Kind::Label, name, "打开音频文件窗口", left, top, width, 19, true,
            {.caption = caption, .back = ui::Rgb{192, 192, 192}}};
    // clang-format on
}
}  // namespace

// The rows are built on the first call and shared afterwards. 组合框1 takes its items from k音频类型, so
// a type added there is offered here too. The starting filter of 文件框1 is a separate literal that
// equals the first entry, "*.mp3"; reordering the array does not change it.
const std::vector<ui::Row>& 打开音频文件窗口设计() {
    // clang-format off
    static const std::vector<ui::Row> rows = {
        {Kind::Window, "打开音频文件窗口", "", 50, 50, 552, 350, true,
         {.caption = "打开音频文件", .back = ui::Rgb{192, 192, 192}, .border = true, .picture = ":/skin.png"}},
        标签("标签1", 4, 8, 81, "请选择盘符:"),
        {Kind::DriveBox, "驱动器框1", "打开音频文件窗口", 112, 8, 208, 20},
        标签("标签4", 6, 33, 98, "请选择文件类型:"),
        {Kind::ComboBox, "组合框1", "打开音频文件窗口", 112, 32, 208, 20, true,
         {.items = {std::begin(k音频类型), std::end(k音频类型)}}},
        标签("标签3", 3, 60, 81, "请选择目录:"),
        {Kind::DirectoryBox, "目录框1", "打开音频文件窗口", 10, 80, 318, 216},
        标签("标签2", 352, 8, 81, "请选择文件:"),
        {Kind::FileBox, "文件框1", "打开音频文件窗口", 336, 27, 208, 253, true, {.filter = "*.mp3"}},
        {Kind::PushButton, "按钮1", "打开音频文件窗口", 344, 285, 72, 24, true, {.caption = "确定"}},
        {Kind::PushButton, "按钮2", "打开音频文件窗口", 474, 284, 72, 24, true, {.caption = "取消"}},
    };
    // clang-format on
    return rows;
}

std::string_view nameOf(打开音频文件窗口操作 operation) {
    switch (operation) {
    case 打开音频文件窗口操作::驱动器改变: return "驱动器改变";
    case 打开音频文件窗口操作::目录改变: return "目录改变";
    case 打开音频文件窗口操作::类型选定: return "类型选定";
    case 打开音频文件窗口操作::添加并关闭: return "添加并关闭";
    case 打开音频文件窗口操作::关闭: return "关闭";
    }
    return "?";
}

// Each box reports its own change, while a button and a key may share an operation, so 按钮1 and
// Enter cannot drift apart, nor can 按钮2 and Escape. The control names are plain strings: renaming
// a design row means changing it here and in the constructor as well.
const std::vector<ui::Binding<打开音频文件窗口操作>>& 打开音频文件窗口事件表() {
    static const std::vector<ui::Binding<打开音频文件窗口操作>> table = {
        {"驱动器框1", Event::DriveChanged, 打开音频文件窗口操作::驱动器改变},
        {"目录框1", Event::DirectoryChanged, 打开音频文件窗口操作::目录改变},
        {"组合框1", Event::ItemChosen, 打开音频文件窗口操作::类型选定},
        {"按钮1", Event::Clicked, 打开音频文件窗口操作::添加并关闭},
        {"按钮2", Event::Clicked, 打开音频文件窗口操作::关闭},
        // Keys that no box of the window uses: Enter as 确定, Escape as 取消.
        {"打开音频文件窗口", Event::EnterPressed, 打开音频文件窗口操作::添加并关闭},
        {"打开音频文件窗口", Event::EscapePressed, 打开音频文件窗口操作::关闭},
    };
    return table;
}

打开音频文件窗口::打开音频文件窗口()
    : form(打开音频文件窗口设计()),
      窗口(form.get<ui::Window>("打开音频文件窗口")),
      标签1(form.get<ui::Label>("标签1")),
      驱动器框1(form.get<ui::DriveBox>("驱动器框1")),
      标签4(form.get<ui::Label>("标签4")),
      组合框1(form.get<ui::ComboBox>("组合框1")),
      标签3(form.get<ui::Label>("标签3")),
      目录框1(form.get<ui::DirectoryBox>("目录框1")),
      标签2(form.get<ui::Label>("标签2")),
      文件框1(form.get<ui::FileBox>("文件框1")),
      按钮1(form.get<ui::PushButton>("按钮1")),
      按钮2(form.get<ui::PushButton>("按钮2")) {}

}  // namespace forms
