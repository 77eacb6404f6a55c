// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run object: it owns the main window and the values that live for the
// whole run, holds the platform services, and binds the window's events to
// the program's operations.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/main_window.h"
#include "app/chrome.h"
#include "platform/desktop/audio.h"
#include "platform/system/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/desktop/media_bus.h"
#include "platform/system/record_file.h"
#include "playback/controller.h"
#include "playlist/operations.h"
#include "playlist/playlist_file.h"

namespace app {

// The player's name as people read it: in the desktop's sound settings, its
// media controls and a screen reader's name for the window.
inline constexpr const char* k程序名 = "RuvoMP3播放器";
// The command that starts it, which the window system files its windows under.
inline constexpr const char* k命令名 = "ruvomp3";
// The id of its desktop entry, by which the desktop matches its windows and
// media controls to the launcher and the icon.
inline constexpr const char* k桌面项 = "org.example.ruvo.ruvomp3";
// The file types it opens, as the desktop names them: its desktop entry
// offers it for each, and its media controls say so.
inline constexpr const char* k文件类型[] = {
    "audio/mpeg",   "audio/x-mpeg",   "audio/mp3",      "audio/x-mp3",
    "audio/mpeg3",  "audio/x-mpeg-3", "audio/x-mpg",    "audio/x-wav",
    "audio/wav",    "audio/wave",     "audio/vnd.wave", "audio/midi",
    "audio/x-midi", "audio/mid",      "audio/x-mid",    "application/x-ruvomp3-playlist",
};

struct 服务 {
    platform::AudioOutput& 音频;
    const platform::Clock& 时钟;
    platform::RecordFile& 记录文件;
    platform::Dialogs& 对话框;
};

class 播放器 {
public:
    explicit 播放器(服务 services);

    forms::主窗口& 窗体() { return 主窗口_; }
    playback::播放状态& 状态() { return 状态_; }
    playback::播放控制& 播放() { return 播放_; }
    playlist::列表操作& 列表() { return 列表_; }
    playlist::列表文件& 列表文件() { return 列表文件_; }
    int 列表展开标志() const { return 列表展开标志_; }
    ui::PopupMenu& 菜单() { return 菜单_; }
    ui::PopupMenu& 列表操作菜单() { return 列表操作菜单_; }

    // Brings the window into its working state, then shows it.
    void 启动();
    // Offers play, stop, previous, next, raise, quit and the music's volume
    // to the desktop's media keys, when there is a session bus.
    void 接入媒体总线();
    // What the display shows, as the desktop's media controls see it.
    platform::MediaState 媒体状态();
    // Files, folders and lists handed in from outside (the command line, a
    // later launch, the media controls): appended once any work under way is
    // over, the first item added made current and played, the window
    // raised. Answers at once, with why none of them can be opened, or
    // empty when it took them.
    std::string 打开(const std::vector<std::string>& 路径);
    void 退出程序();

    // Ends the event loop; the process then exits with code 0. Tests replace it.
    std::function<void()> 结束;

    // The code each of the main window's operations runs, for its events and
    // its menus' items.
    ui::Operation 操作(forms::主窗口操作 op);

private:
    void 启动初始化();
    void 标题时钟();
    void 添加并播放(const std::vector<std::string>& 路径);

    服务 services_;
    forms::主窗口 主窗口_;
    playback::播放状态 状态_;
    int 列表展开标志_ = 0;
    double 音量_ = 1.0;  // set from the desktop's volume slider; never saved
    playback::播放控制 播放_;
    playlist::列表操作 列表_;
    playlist::列表文件 列表文件_;
    ui::PopupMenu 菜单_{"菜单"};
    ui::PopupMenu 列表操作菜单_{"列表操作"};
    std::unique_ptr<platform::MediaBus> 媒体总线_;
};

}  // namespace app
