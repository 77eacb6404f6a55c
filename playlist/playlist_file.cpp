// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/playlist_file.h"

#include "platform/ui/event_loop.h"

namespace playlist {

namespace {
constexpr const char* kSaveFailed = "保存歌曲列表失败！";
}  // namespace

// A list of a million items takes a second or more to write: the window goes
// on meanwhile, as it does while a list is read. A save is never cut short,
// not even by quitting: the list the user saved is the list in the file.
bool 列表文件::保存到(const std::string& 路径) {
    return ui::whileWorking([&, 项 = w_.列表框1.items()](std::stop_token) { return 写列表文件(记录_, 路径, 项); });
}

bool 列表文件::载入自(const std::string& 路径) {
    // A list of a million records takes a second to read: the window goes
    // on meanwhile, and the list changes only once the file is read whole.
    auto 项 = ui::whileWorking([&](std::stop_token 停止) { return 读列表文件(记录_, 路径, 停止); });
    if (!项) return false;
    // Playback goes on, and no item is current afterwards.
    w_.列表框1.clear();
    w_.列表框1.addItems(std::move(*项));
    return true;
}

void 列表文件::保存播放列表() {
    const auto 路径 = 对话框_.chooseFile(w_.通用对话框2);
    if (!路径) return;
    if (!保存到(*路径)) 对话框_.message({}, kSaveFailed);
}

void 列表文件::载入播放列表() {
    const auto 路径 = 对话框_.chooseFile(w_.通用对话框3);
    if (!路径) return;
    载入自(*路径);
}

}  // namespace playlist
