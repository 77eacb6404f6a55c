// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/chrome.h"

namespace app {

// Holds the main window's hint table and its two menu tables, with the small functions that change
// the window's state. Each table is a function-local static, built on the first call and returned
// by reference, so later callers share the same rows. The fold state belongs to the caller, which
// passes its flag in; the hint functions share one label, resized, retitled and moved for each
// control.
const std::vector<提示行>& 提示表() {
    // clang-format off
    static const std::vector<提示行> table = {
        {"打开按钮", "打开MP3", 100, 28, 88},      {"打开mp3列表按钮", "打开MP3列表", 160, 48, 88},
        {"播放按钮", "播放MP3", 100, 66, 88},      {"停止按钮", "停止播放", 80, 88, 88},
        {"上一首按钮", "前一首", 100, 108, 88},    {"下一首按钮", "后一首", 80, 128, 88},
        {"保存mp3列表按钮", "保存列表", 140, 152, 88}, {"按钮7", "关闭列表", 120, 171, 88},
        {"按钮1", "退出", 80, 190, 88},            {"画板3", "关闭", 66, 225, 16},
        {"画板2", "最小化", 66, 210, 16},
    };
    // clang-format on
    return table;
}

void 最小化主窗口(forms::主窗口& w) { w.窗口.minimize(); }

void 置顶主窗口(forms::主窗口& w) { w.窗口.setAlwaysOnTop(true); }

void 切换列表面板(forms::主窗口& w, int& 列表展开标志) {
    // The flag decides, not the window's real height, so code that sets either elsewhere must keep
    // the two in step. A flag of 1 gives height 105 and becomes 0; any other value gives 295 and
    // becomes 1.
    if (列表展开标志 == 1) {
        w.窗口.setHeight(105);
        列表展开标志 = 0;
    } else {
        w.窗口.setHeight(295);
        列表展开标志 = 1;
    }
}

void 显示提示(forms::主窗口& w, std::string_view 控件) {
    for (const 提示行& 行 : 提示表()) {
        // A control without a row leaves the label untouched, so a hint already showing stays up.
        if (行.控件 != 控件) continue;
        w.提示标签.setVisible(true);
        w.提示标签.setWidth(行.宽);
        w.提示标签.setCaption(std::string(行.文字));
        w.提示标签.setLeft(行.左);
        w.提示标签.setTop(行.上);
        return;
    }
}

void 隐藏提示(forms::主窗口& w) { w.提示标签.setVisible(false); }

// Inside the function, using enum makes 置顶主窗口 name the operation, hiding the namespace's function
// of the same name.
const std::vector<ui::MenuRow<forms::主窗口操作>>& 主菜单表() {
    using enum forms::主窗口操作;
    // clang-format off
    static const std::vector<ui::MenuRow<forms::主窗口操作>> table = {
        {"打开文件", 添加音频文件},   {"打开MP3列表", 载入播放列表}, {"总在最上面", 置顶主窗口},
        {"-"},                        {"保存MP3列表", 保存播放列表}, {"-"},
        {"播放[&P]", 播放当前项},     {"停止[&S]", 停止并复位},     {"到上一首", 播放上一首},
        {"到下一首", 播放下一首},     {"-"},                        {"删除当前MP3", 删除当前项},
        {"清空MP3列表", 清空播放列表}, {"-"},                        {"帮助[&H]", 帮助},
        {"关于[&A]", 显示关于},       {"-"},                        {"退出[&E]", 退出程序},
    };
    // clang-format on
    return table;
}

// The delete, add and clear rows run the same operations as in the main menu, under other
// captions.
const std::vector<ui::MenuRow<forms::主窗口操作>>& 列表菜单表() {
    using enum forms::主窗口操作;
    // clang-format off
    static const std::vector<ui::MenuRow<forms::主窗口操作>> table = {
        {"移到顶部", 移到顶部},       {"移到底部", 移到底部},       {"删    除", 删除当前项},
        {"加    入", 添加音频文件},   {"清    空", 清空播放列表},
    };
    // clang-format on
    return table;
}

const char* const k帮助文字 = "打开：把一个文件夹里某一类的全部音频文件（MP3、WAV 或 MIDI）加入播放列表\n"
                              "列表：打开保存过的播放列表，代替现在的列表\n"
                              "播放：播放列表中选中的一项（双击列表中的一项也会播放它）\n"
                              "停止：停止播放\n"
                              "上首、下首：播放上一首、下一首，到头后从另一头继续\n"
                              "保存：把播放列表保存成文件（*.qvl）\n"
                              "关闭：收起播放列表，再按一次重新展开\n"
                              "退出：退出播放器\n"
                              "\n"
                              "在播放列表上按右键，打开“列表操作”菜单：移动、删除、加入、清空列表中的歌曲。\n"
                              "在窗口的其他地方按右键，打开主菜单：其中有上面所有命令，还有“总在最上面”和“关于”。\n"
                              "拖动窗口的空白处或黑色显示屏可以移动窗口。";

}  // namespace app
