// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saving the playlist to a playlist file and loading one back. A playlist is
// never lost: a failed save leaves the earlier file as it was, and a file that
// cannot be read whole leaves the list as it was.

#include "forms/main_window.h"
#include "platform/ui/dialogs.h"
#include "platform/system/record_file.h"
#include "playlist/playlist_records.h"

namespace playlist {

class 列表文件 {
public:
    列表文件(forms::主窗口& 窗体, platform::RecordFile& 记录, platform::Dialogs& 对话框)
        : w_(窗体), 记录_(记录), 对话框_(对话框) {}

    void 保存播放列表();
    void 载入播放列表();

    // The work behind the dialogs, for a chosen file.
    bool 保存到(const std::string& 路径);
    bool 载入自(const std::string& 路径);

private:
    forms::主窗口& w_;
    platform::RecordFile& 记录_;
    platform::Dialogs& 对话框_;
};

}  // namespace playlist
