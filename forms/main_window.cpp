// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/main_window.h"

#include "forms/maker.h"

namespace forms {

using ui::Align;
using ui::Event;
using ui::Kind;
using ui::Rgb;

namespace {

// The named colours are those that several rows share, so changing one repaints all of its users.
// A colour that a single row needs, such as the window's Rgb{96, 96, 96}, is written in that row.
constexpr Rgb 黑{0, 0, 0};
constexpr Rgb 白{255, 255, 255};
constexpr Rgb 绿{0, 255, 0};
// Also the colour of the track 标签14, which runs from 69 to 76 down the window. The knob 外形框1 runs
// from 67 to 79, so it sticks out 2 above the track and 3 below it.
constexpr Rgb 灰{128, 128, 128};
// The same blue that the about window writes in hexadecimal: 0x88 is 136. Here it colours the two
// figures 标签4 and 标签1 and is the second colour of both links.
constexpr Rgb 蓝{0, 136, 255};

// Shared by 标签5 and 标签2, so the two keep one size. The fonts are const but not constexpr, so do
// not count on them in a static initialiser of another file that calls 主窗口设计.
const ui::Font 时间字体{"Tahoma", 21, true};
const ui::Font 列表字体{"宋体", 12, true};

// All of these buttons sit in 外形框5 with one size, so a row differs only in name, left edge and
// caption. The left edges are 20 or 21 apart for a width of 20: 打开按钮 covers 10 to 30 and the next
// starts at 30, while 播放按钮 starts at 51, leaving a gap of 1. A new button also needs a Clicked row
// in 主窗口事件表, its name in the loop at the end of that table, and a reference in the constructor.
ui::Row 按钮(const char* name, int left, const char* caption) {
    return {Kind::PushButton, name, "外形框5", left, 2, 20, 38, true, {.caption = caption}};
}

// A label used as a solid block, 5 wide and 24 high. Text and background are both black, so a
// caption given to it would not show. The parent is a parameter because 标签6 lies in 画板1 and the
// other bars lie directly in 主窗口.
ui::Row 竖条(const char* name, const char* parent, int left, int top) {
    return {Kind::Label, name, parent, left, top, 5, 24, true, {.text = 黑, .back = 黑}};
}

}  // namespace

// Rows are in stacking order: a later row lies above an earlier one, so the
// knob covers the track and the hint label covers everything.
const std::vector<ui::Row>& 主窗口设计() {
    // clang-format off
    static const std::vector<ui::Row> rows = {
        {Kind::Window, "主窗口", "", 50, 50, 295, 319, true, {.back = Rgb{96, 96, 96}, .picture = ":/skin.png"}},

        {Kind::Canvas, "画板2", "主窗口", 280, 1, 8, 7, true, {.back = 白, .picture = ":/minimise.png"}},
        {Kind::Canvas, "画板3", "主窗口", 288, 1, 8, 7, true, {.back = Rgb{192, 192, 192}, .picture = ":/close.png"}},

        {Kind::Canvas, "画板1", "主窗口", 4, 3, 178, 61, true,
         {.back = 黑, .edge = ui::Edge::Sunken, .dragsWindow = true}},
        {Kind::Label, "标签13", "画板1", 2, 5, 89, 25, true,
         {.caption = kNameAndVersion, .text = 绿, .back = 黑, .align = Align::Center, .wordWrap = true}},
        {Kind::Label, "标签5", "画板1", 113, 2, 60, 24, true, {.text = 绿, .back = 黑, .font = 时间字体}},
        {Kind::Label, "标签2", "画板1", 3, 2, 58, 24, false, {.text = 绿, .back = 黑, .font = 时间字体}},
        {Kind::Label, "标签15", "画板1", 0, 39, 56, 17, true, {.text = 绿, .back = 黑}},
        {Kind::Label, "标签3", "画板1", 69, 44, 248, 10, true, {.caption = "标签", .text = 绿, .back = 黑}},
        竖条("标签6", "画板1", 59, 3),

        {Kind::Label, "标签16", "主窗口", 181, 32, 115, 16, true, {.caption = " 已播数据 | 总数据", .text = 黑, .back = 白}},
        {Kind::Label, "标签4", "主窗口", 184, 48, 49, 16, true, {.text = 蓝, .back = 白}},
        {Kind::Label, "标签1", "主窗口", 232, 47, 64, 17, true, {.text = 蓝, .back = 白}},

        {Kind::Slider, "滑块条1", "主窗口", 4, 66, 287, 13, false, {.minimum = 1, .maximum = 10, .position = 1}},
        {Kind::Label, "标签14", "主窗口", 5, 69, 285, 7, true, {.back = 灰}},
        {Kind::ShapeBox, "外形框1", "主窗口", 4, 67, 6, 12, true,
         {.back = Rgb{128, 224, 0}, .shape = ui::Shape::Ellipse, .second = 黑}},

        {Kind::ShapeBox, "外形框5", "主窗口", 0, 80, 195, 39, true, {.back = Rgb{236, 236, 236}, .second = 白}},
        按钮("打开按钮", 10, "打开"),
        按钮("打开mp3列表按钮", 30, "列表"),
        按钮("播放按钮", 51, "播放"),
        按钮("停止按钮", 72, "停止"),
        按钮("上一首按钮", 93, "上首"),
        按钮("下一首按钮", 114, "下首"),
        按钮("保存mp3列表按钮", 134, "保存"),
        按钮("按钮7", 155, "关闭"),
        按钮("按钮1", 176, "退出"),

        {Kind::HyperlinkBox, "超级链接框1", "主窗口", 200, 84, 88, 17, true,
         {.caption = "Ruvo软件官方站", .text = 灰, .back = 白, .second = 蓝, .address = kMakerWebSite}},
        {Kind::HyperlinkBox, "超级链接框2", "主窗口", 200, 104, 88, 15, true,
         {.caption = "给作者发邮件", .text = 灰, .back = 白, .second = 蓝, .address = kMakerMail}},

        {Kind::ListBox, "列表框1", "主窗口", -1, 136, 297, 169, true, {.text = 灰, .back = 白, .font = 列表字体}},

        竖条("标签7", "主窗口", 88, 8),
        竖条("标签8", "主窗口", 96, 8),
        竖条("标签9", "主窗口", 112, 8),
        竖条("标签10", "主窗口", 104, 8),
        竖条("标签11", "主窗口", 104, 8),
        竖条("标签12", "主窗口", 112, 8),

        {Kind::Label, "提示标签", "主窗口", 56, 205, 100, 16, true,
         {.caption = "标签", .text = 黑, .back = Rgb{255, 255, 181}, .border = true}},

        {Kind::Timer, "时钟1", "主窗口", 0, 0, 0, 0, false, {.interval = 0}},
        {Kind::Timer, "时钟2", "主窗口", 0, 0, 0, 0, false, {.interval = 1000}},
        {Kind::Timer, "时钟3", "主窗口", 0, 0, 0, 0, false, {.interval = 0}},

        {Kind::SaveDialog, "通用对话框2", "", 0, 0, 0, 0, false,
         {.caption = "保存Mp3列表", .filter = "Mp3列表(*.qvl)|*.qvl"}},
        {Kind::OpenDialog, "通用对话框3", "", 0, 0, 0, 0, false,
         {.caption = "打开Mp3列表", .filter = "Mp3列表(*.qvl)|*.qvl"}},
    };
    // clang-format on
    return rows;
}

// Pure lookup with no state, so it can be called at any time, even before a window exists. The
// cases return literals, and a value that matches none of them gives "?" rather than an empty
// name.
std::string_view nameOf(主窗口操作 operation) {
    switch (operation) {
    case 主窗口操作::启动初始化: return "启动初始化";
    case 主窗口操作::退出程序: return "退出程序";
    case 主窗口操作::播放当前项: return "播放当前项";
    case 主窗口操作::停止并复位: return "停止并复位";
    case 主窗口操作::播放上一首: return "播放上一首";
    case 主窗口操作::播放下一首: return "播放下一首";
    case 主窗口操作::删除当前项: return "删除当前项";
    // No row of 主窗口事件表 leads to this operation, nor to 置顶主窗口, 显示关于, 帮助, 移到顶部 or 移到底部. That table
    // is therefore not a full list of what the window can do, and a missing row there does not
    // make an operation unused.
    case 主窗口操作::清空播放列表: return "清空播放列表";
    case 主窗口操作::添加音频文件: return "添加音频文件";
    case 主窗口操作::添加拖入文件: return "添加拖入文件";
    case 主窗口操作::保存播放列表: return "保存播放列表";
    case 主窗口操作::载入播放列表: return "载入播放列表";
    case 主窗口操作::最小化主窗口: return "最小化主窗口";
    case 主窗口操作::置顶主窗口: return "置顶主窗口";
    case 主窗口操作::切换列表面板: return "切换列表面板";
    case 主窗口操作::显示提示: return "显示提示";
    case 主窗口操作::隐藏提示: return "隐藏提示";
    case 主窗口操作::弹出菜单: return "弹出菜单";
    case 主窗口操作::弹出列表操作: return "弹出列表操作";
    case 主窗口操作::显示关于: return "显示关于";
    case 主窗口操作::帮助: return "帮助";
    case 主窗口操作::移到顶部: return "移到顶部";
    case 主窗口操作::移到底部: return "移到底部";
    // The three clock operations do not follow the clocks' numbers: 时钟1 runs 进度时钟, 时钟2 runs 标题时钟
    // and 时钟3 runs 标题滚动. In the design rows only 时钟2 has an interval other than 0, which is 1000.
    case 主窗口操作::进度时钟: return "进度时钟";
    case 主窗口操作::标题滚动: return "标题滚动";
    case 主窗口操作::标题时钟: return "标题时钟";
    }
    return "?";
}

// Several controls may lead to one operation: 播放按钮, a double click on the list and Enter on the
// list all run 播放当前项. 显示提示 is shared by eleven controls, so the operation alone does not tell
// which one the mouse is over. 隐藏提示 is bound to what lies around them, 主窗口 and 画板1, and to the
// hint label itself.
const std::vector<ui::Binding<主窗口操作>>& 主窗口事件表() {
    // The lambda runs once, on the first call, and lets the table be filled in two steps although
    // the finished vector is const. C++ makes this initialisation safe even when two threads make
    // the first call together.
    static const std::vector<ui::Binding<主窗口操作>> table = [] {
        std::vector<ui::Binding<主窗口操作>> t = {
            {"主窗口", Event::CreationFinished, 主窗口操作::启动初始化},
            {"主窗口", Event::RightPressed, 主窗口操作::弹出菜单},
            {"主窗口", Event::MouseMoved, 主窗口操作::隐藏提示},
            {"画板2", Event::LeftReleased, 主窗口操作::最小化主窗口},
            {"画板3", Event::LeftReleased, 主窗口操作::退出程序},
            {"画板2", Event::MouseMoved, 主窗口操作::显示提示},
            {"画板3", Event::MouseMoved, 主窗口操作::显示提示},
            {"打开按钮", Event::Clicked, 主窗口操作::添加音频文件},
            {"打开mp3列表按钮", Event::Clicked, 主窗口操作::载入播放列表},
            {"播放按钮", Event::Clicked, 主窗口操作::播放当前项},
            {"停止按钮", Event::Clicked, 主窗口操作::停止并复位},
            {"上一首按钮", Event::Clicked, 主窗口操作::播放上一首},
            {"下一首按钮", Event::Clicked, 主窗口操作::播放下一首},
            {"保存mp3列表按钮", Event::Clicked, 主窗口操作::保存播放列表},
            {"按钮7", Event::Clicked, 主窗口操作::切换列表面板},
            {"按钮1", Event::Clicked, 主窗口操作::退出程序},
            {"画板1", Event::RightPressed, 主窗口操作::弹出菜单},
            {"画板1", Event::MouseMoved, 主窗口操作::隐藏提示},
            {"标签13", Event::LeftPressed, 主窗口操作::最小化主窗口},
            {"标签13", Event::LeftReleased, 主窗口操作::最小化主窗口},
            {"标签13", Event::DoubleClick, 主窗口操作::最小化主窗口},
            {"标签14", Event::LeftPressed, 主窗口操作::退出程序},
            {"标签14", Event::LeftReleased, 主窗口操作::退出程序},
            {"标签14", Event::DoubleClick, 主窗口操作::退出程序},
            {"外形框1", Event::RightPressed, 主窗口操作::弹出菜单},
            {"标签4", Event::RightPressed, 主窗口操作::弹出菜单},
            {"标签1", Event::RightPressed, 主窗口操作::弹出菜单},
            {"列表框1", Event::DoubleClick, 主窗口操作::播放当前项},
            {"列表框1", Event::FilesDropped, 主窗口操作::添加拖入文件},
            {"列表框1", Event::EnterPressed, 主窗口操作::播放当前项},
            {"列表框1", Event::DeletePressed, 主窗口操作::删除当前项},
            {"列表框1", Event::RightPressed, 主窗口操作::弹出列表操作},
            // The keyboard's right press: on the list its menu, anywhere else
            // the window's.
            {"列表框1", Event::MenuKeyPressed, 主窗口操作::弹出列表操作},
            {"主窗口", Event::MenuKeyPressed, 主窗口操作::弹出菜单},
            {"提示标签", Event::MouseMoved, 主窗口操作::隐藏提示},
            {"时钟1", Event::Tick, 主窗口操作::进度时钟},
            {"时钟2", Event::Tick, 主窗口操作::标题时钟},
            {"时钟3", Event::Tick, 主窗口操作::标题滚动},
        };
        // Adds the same hint row for each of the nine buttons of 外形框5; 画板2 and 画板3 have theirs in
        // the list above. These names repeat the design rows as plain strings, so a button left
        // out here gets no 显示提示 row, and the compiler does not notice.
        for (const char* button : {"打开按钮", "打开mp3列表按钮", "播放按钮", "停止按钮", "上一首按钮", "下一首按钮",
                                   "保存mp3列表按钮", "按钮7", "按钮1"})
            t.push_back({button, Event::MouseMoved, 主窗口操作::显示提示});
        return t;
    }();
    // The table lives until the program ends and never changes after it is built, so callers may
    // keep the reference or pointers to its rows.
    return table;
}

// Fetches one reference for every design row, in the order of the rows, which makes a forgotten
// one easy to spot. form must be declared before the references in the class, because declaration
// order, not the order written here, decides what is initialised first. Both dialogs come back as
// ui::FileDialogSpec although one row is a SaveDialog and the other an OpenDialog, so the C++ type
// does not catch a mix-up of 通用对话框2, which saves, and 通用对话框3, which opens.
主窗口::主窗口()
    : form(主窗口设计()),
      窗口(form.get<ui::Window>("主窗口")),
      画板2(form.get<ui::Canvas>("画板2")),
      画板3(form.get<ui::Canvas>("画板3")),
      画板1(form.get<ui::Canvas>("画板1")),
      标签13(form.get<ui::Label>("标签13")),
      标签5(form.get<ui::Label>("标签5")),
      标签2(form.get<ui::Label>("标签2")),
      标签15(form.get<ui::Label>("标签15")),
      标签3(form.get<ui::Label>("标签3")),
      标签6(form.get<ui::Label>("标签6")),
      标签16(form.get<ui::Label>("标签16")),
      标签4(form.get<ui::Label>("标签4")),
      标签1(form.get<ui::Label>("标签1")),
      滑块条1(form.get<ui::Slider>("滑块条1")),
      标签14(form.get<ui::Label>("标签14")),
      外形框1(form.get<ui::ShapeBox>("外形框1")),
      外形框5(form.get<ui::ShapeBox>("外形框5")),
      打开按钮(form.get<ui::PushButton>("打开按钮")),
      打开mp3列表按钮(form.get<ui::PushButton>("打开mp3列表按钮")),
      播放按钮(form.get<ui::PushButton>("播放按钮")),
      停止按钮(form.get<ui::PushButton>("停止按钮")),
      上一首按钮(form.get<ui::PushButton>("上一首按钮")),
      下一首按钮(form.get<ui::PushButton>("下一首按钮")),
      保存mp3列表按钮(form.get<ui::PushButton>("保存mp3列表按钮")),
      按钮7(form.get<ui::PushButton>("按钮7")),
      按钮1(form.get<ui::PushButton>("按钮1")),
      超级链接框1(form.get<ui::HyperlinkBox>("超级链接框1")),
      超级链接框2(form.get<ui::HyperlinkBox>("超级链接框2")),
      列表框1(form.get<ui::ListBox>("列表框1")),
      标签7(form.get<ui::Label>("标签7")),
      标签8(form.get<ui::Label>("标签8")),
      标签9(form.get<ui::Label>("标签9")),
      标签10(form.get<ui::Label>("标签10")),
      标签11(form.get<ui::Label>("标签11")),
      标签12(form.get<ui::Label>("标签12")),
      提示标签(form.get<ui::Label>("提示标签")),
      时钟1(form.get<ui::Timer>("时钟1")),
      时钟2(form.get<ui::Timer>("时钟2")),
      时钟3(form.get<ui::Timer>("时钟3")),
      通用对话框2(form.get<ui::FileDialogSpec>("通用对话框2")),
      通用对话框3(form.get<ui::FileDialogSpec>("通用对话框3")) {}

}  // namespace forms
