#include "app/player.h"

#include <QCoreApplication>
#include <QWidget>

#include "about/about.h"
#include "app/title_clock.h"

namespace app {

播放器::播放器(服务 services)
    : 结束([] { QCoreApplication::exit(0); }),
      services_(services),
      播放_(主窗口_, 状态_, services_.音频),
      列表_(主窗口_),
      列表文件_(主窗口_, services_.记录文件, services_.对话框) {
    const ui::Operations operations = 操作表();
    ui::bind(主窗口_.form, forms::主窗口事件表(), operations);
    填菜单(菜单_, 主菜单表(), operations);
    填菜单(列表操作菜单_, 列表菜单表(), operations);
    // A screen reader names each button by what its hint says.
    for (const 提示行& 行 : 提示表())
        主窗口_.form.get<ui::Control>(行.控件).setAccessibleName(行.文字);
    主窗口_.列表框1.setAccessibleName("播放列表");
}

void 播放器::填菜单(ui::PopupMenu& 菜单, const std::vector<菜单项>& 表, const ui::Operations& 操作) {
    for (const 菜单项& 项 : 表) {
        auto it = 操作.find(项.操作);
        ui::Hook run;
        if (it != 操作.end()) run = [op = it->second] { op(""); };
        菜单.add(项.标题, std::move(run));
    }
}

ui::Operations 播放器::操作表() {
    // An operation that may change what plays tells the desktop after. The
    // others only change looks (a chosen menu item tells it itself), and the
    // title's scroll among them runs ten times a second.
    auto run = [this](auto f) {
        return [g = 并告知(f)](const std::string&) { g(); };
    };
    auto looks = [](auto f) {
        return [f](const std::string&) { f(); };
    };
    return {
        {"启动初始化", run([this] { 启动初始化(); })},
        {"退出程序", run([this] { 退出程序(); })},
        {"播放当前项", run([this] { 播放_.播放当前项(); })},
        {"停止并复位", run([this] { 播放_.停止并复位(); })},
        {"播放上一首", run([this] { 播放_.播放上一首(); })},
        {"播放下一首", run([this] { 播放_.播放下一首(); })},
        {"删除当前项", run([this] { 列表_.删除当前项(); })},
        {"清空播放列表", run([this] { 列表_.清空播放列表(); })},
        {"添加音频文件", run([this] { 列表_.添加音频文件(); })},
        {"保存播放列表", run([this] { 列表文件_.保存播放列表(); })},
        {"载入播放列表", run([this] { 列表文件_.载入播放列表(); })},
        {"最小化主窗口", looks([this] { app::最小化主窗口(主窗口_); })},
        {"置顶主窗口", looks([this] { app::置顶主窗口(主窗口_); })},
        {"切换列表面板", looks([this] { app::切换列表面板(主窗口_, 列表展开标志_); })},
        {"显示提示", [this](const std::string& control) { app::显示提示(主窗口_, control); }},
        {"隐藏提示", looks([this] { app::隐藏提示(主窗口_); })},
        {"弹出菜单", looks([this] { 菜单_.popup(主窗口_.窗口.widget()); })},
        {"弹出列表操作", looks([this] { 列表操作菜单_.popup(主窗口_.窗口.widget()); })},
        {"显示关于", looks([this] { about::显示关于(services_.对话框); })},
        {"帮助", looks([this] { services_.对话框.message(k帮助文字); })},
        {"移到顶部", run([this] { app::移到顶部(主窗口_.列表框1); })},
        {"移到底部", run([this] { app::移到底部(主窗口_.列表框1); })},
        {"进度时钟", run([this] { 播放_.进度时钟(); })},
        {"标题滚动", looks([this] { 播放_.标题滚动(); })},
        {"标题时钟", looks([this] { 标题时钟(); })},
    };
}

platform::MediaState 播放器::媒体状态() {
    const auto& w = 主窗口_;
    const bool playing = w.时钟1.interval() != 0;
    return {playing, playing ? w.标签3.caption() : std::string(), w.滑块条1.maximum(), w.滑块条1.position()};
}

void 播放器::接入媒体总线() {
    媒体总线_ = platform::connectMediaBus({
        .play = 并告知([this] { 播放_.播放当前项(); }),
        .stop = 并告知([this] { 播放_.停止并复位(); }),
        .next = 并告知([this] { 播放_.播放下一首(); }),
        .previous = 并告知([this] { 播放_.播放上一首(); }),
        .raise = [this] {
            QWidget* window = 主窗口_.窗口.widget();
            window->showNormal();
            window->raise();
            window->activateWindow();
        },
        .quit = [this] { 退出程序(); },
        .state = [this] { return 媒体状态(); },
    });
}

void 播放器::启动() {
    主窗口_.窗口.finishCreation();
    // Shown only now, so the hint label and the bars are never glimpsed.
    主窗口_.窗口.show();
}

void 播放器::启动初始化() {
    auto& w = 主窗口_;
    w.列表框1.setCurrentIndex(0);
    列表展开标志_ = 1;
    播放_.停止并复位();
    for (ui::Label* bar : {&w.标签6, &w.标签7, &w.标签8, &w.标签9, &w.标签10, &w.标签11, &w.标签12})
        bar->setHeight(0);
    w.提示标签.setVisible(false);
}

void 播放器::标题时钟() { 主窗口_.窗口.setTitle(标题文本(services_.时钟.now())); }

// Nothing is saved or reset on the way out. The window goes at once; the run
// object itself is destroyed when the event loop has returned, never inside the
// handler of one of its own controls.
void 播放器::退出程序() {
    主窗口_.窗口.widget()->hide();
    if (结束) 结束();
}

}  // namespace app
