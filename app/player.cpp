// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/player.h"

#include <cstdio>
#include <iterator>

#include "about/about.h"
#include "app/title_clock.h"
#include "platform/ui/event_loop.h"

namespace app {

播放器::播放器(服务 services)
    : 结束([] { ui::endEventLoop(); }),
      services_(services),
      播放_(主窗口_, 状态_, services_.音频),
      列表_(主窗口_),
      列表文件_(主窗口_, services_.记录文件, services_.对话框) {
    const auto code = [this](forms::主窗口操作 op) { return 操作(op); };
    ui::bind(主窗口_.form, forms::主窗口事件表(), code);
    ui::fillMenu(菜单_, 主菜单表(), code);
    ui::fillMenu(列表操作菜单_, 列表菜单表(), code);
    // A screen reader names each button by what its hint says.
    for (const 提示行& 行 : 提示表()) 主窗口_.form.get<ui::Control>(行.控件).setAccessibleName(行.文字);
    主窗口_.列表框1.setAccessibleName("播放列表");
    // The title shows the time and changes every second; a reader names the
    // window by the program instead.
    主窗口_.窗口.setAccessibleName(k程序名);
    // Quitting is never held up by a list being read or a folder listed.
    for (const auto& 行 : forms::主窗口事件表())
        if (行.operation == forms::主窗口操作::退出程序) 主窗口_.form.get<ui::Control>(行.control).setEndsProgram();
}

ui::Operation 播放器::操作(forms::主窗口操作 op) {
    using Op = forms::主窗口操作;
    auto run = [](auto f) -> ui::Operation { return [f](const std::string&) { f(); }; };
    switch (op) {
    case Op::启动初始化: return run([this] { 启动初始化(); });
    case Op::退出程序: return run([this] { 退出程序(); });
    case Op::播放当前项: return run([this] { 播放_.播放当前项(); });
    case Op::停止并复位: return run([this] { 播放_.停止并复位(); });
    case Op::播放上一首: return run([this] { 播放_.播放上一首(); });
    case Op::播放下一首: return run([this] { 播放_.播放下一首(); });
    case Op::删除当前项: return run([this] { 列表_.删除当前项(); });
    case Op::清空播放列表: return run([this] { 列表_.清空播放列表(); });
    // The list gains something to play only through these three: the sound
    // gets ready in the background while the user chooses.
    case Op::添加音频文件:
        return run([this] {
            services_.音频.prepare();
            列表_.添加音频文件();
        });
    case Op::添加拖入文件:
        return run([this] {
            services_.音频.prepare();
            列表_.添加拖入文件();
        });
    case Op::保存播放列表: return run([this] { 列表文件_.保存播放列表(); });
    case Op::载入播放列表:
        return run([this] {
            services_.音频.prepare();
            列表文件_.载入播放列表();
        });
    case Op::最小化主窗口: return run([this] { app::最小化主窗口(主窗口_); });
    case Op::置顶主窗口: return run([this] { app::置顶主窗口(主窗口_); });
    case Op::切换列表面板: return run([this] { app::切换列表面板(主窗口_, 列表展开标志_); });
    case Op::显示提示: return [this](const std::string& control) { app::显示提示(主窗口_, control); };
    case Op::隐藏提示: return run([this] { app::隐藏提示(主窗口_); });
    case Op::弹出菜单: return run([this] { 菜单_.popup(主窗口_.窗口); });
    case Op::弹出列表操作: return run([this] { 列表操作菜单_.popup(主窗口_.窗口); });
    case Op::显示关于: return run([this] { about::显示关于(services_.对话框); });
    case Op::帮助: return run([this] { services_.对话框.message(k帮助标题, k帮助文字); });
    case Op::移到顶部: return run([this] { 列表_.移到顶部(); });
    case Op::移到底部: return run([this] { 列表_.移到底部(); });
    case Op::进度时钟: return run([this] { 播放_.进度时钟(); });
    case Op::标题滚动: return run([this] { 播放_.标题滚动(); });
    case Op::标题时钟: return run([this] { 标题时钟(); });
    }
    return {};
}

platform::MediaState 播放器::媒体状态() {
    const auto& w = 主窗口_;
    // A track counting down in the window while the sound device is gone is
    // heard by nobody: to the desktop the player has stopped.
    const bool playing = w.时钟1.interval() != 0 && services_.音频.heard();
    return {playing, playing ? w.标签3.caption() : std::string(), w.滑块条1.maximum(), w.滑块条1.position(), 音量_};
}

void 播放器::接入媒体总线() {
    媒体总线_ = platform::connectMediaBus({
        .identity = k程序名,
        .play = [this] { 播放_.播放当前项(); },
        .stop = [this] { 播放_.停止并复位(); },
        .next = [this] { 播放_.播放下一首(); },
        .previous = [this] { 播放_.播放上一首(); },
        .raise = [this] { 主窗口_.窗口.raise(); },
        .quit = [this] { 退出程序(); },
        .setVolume =
            [this](double 音量) {
                音量_ = 音量;
                services_.音频.setVolume(音量);
            },
        .state = [this] { return 媒体状态(); },
        .open = [this](const std::vector<std::string>& 路径) { return 打开(路径); },
        .mimeTypes = {std::begin(k文件类型), std::end(k文件类型)},
    });
}

std::string 播放器::打开(const std::vector<std::string>& 路径) {
    // Only a quick look here: the caller waits for the answer. Folders and
    // lists are read beside the window afterwards.
    std::string 原因;
    bool 有 = false;
    for (const std::string& 一个 : 路径) {
        const auto 种类 = playlist::判断来源(一个);
        if (种类 != playlist::来源种类::不存在 && 种类 != playlist::来源种类::不可播放) {
            有 = true;
        } else if (原因.empty()) {
            原因 = 一个 + ": " + playlist::不可添加的原因(一个);
        }
    }
    if (!有) return 原因;
    services_.音频.prepare();
    // Not inside the caller: a list of a million items takes a while, and
    // the caller is owed its answer now.
    ui::onWindowThread([this, 路径] { ui::afterWork([this, 路径] { 添加并播放(路径); }); });
    return {};
}

void 播放器::添加并播放(const std::vector<std::string>& 路径) {
    auto& 列表 = 主窗口_.列表框1;
    const int 起 = 列表.count();
    for (const std::string& 落空 : 列表_.添加来源(路径)) {
        std::string 原因 = playlist::不可添加的原因(落空);
        std::fprintf(stderr, "ruvomp3: %s: %s\n", 落空.c_str(), 原因.empty() ? "nothing to add" : 原因.c_str());
    }
    if (ui::ending()) return;
    if (列表.count() > 起) {
        列表.setCurrentIndex(起);
        播放_.播放当前项();
    }
    主窗口_.窗口.raise();
}

void 播放器::启动() {
    // The MIDI bank costs every listener some eighteen megabytes: it is held
    // only while a MIDI file could be played next, and readied as soon as one
    // is in the list, by whichever road it came.
    主窗口_.列表框1.watchKind(playback::是MIDI, [this](bool 有MIDI) { services_.音频.keepMidiReady(有MIDI); });
    主窗口_.窗口.finishCreation();
    // Shown only now, so the hint label and the bars are never glimpsed.
    主窗口_.窗口.show();
}

void 播放器::启动初始化() {
    auto& w = 主窗口_;
    w.列表框1.setCurrentIndex(0);
    列表展开标志_ = 1;
    播放_.停止并复位();
    for (ui::Label* bar : {&w.标签6, &w.标签7, &w.标签8, &w.标签9, &w.标签10, &w.标签11, &w.标签12}) bar->setHeight(0);
    w.提示标签.setVisible(false);
}

void 播放器::标题时钟() { 主窗口_.窗口.setTitle(标题文本(services_.时钟.now())); }

// Nothing is saved or reset on the way out. The window goes at once; the run
// object itself is destroyed when the event loop has returned, never inside the
// handler of one of its own controls.
void 播放器::退出程序() {
    主窗口_.窗口.hide();
    if (结束) 结束();
}

}  // namespace app
