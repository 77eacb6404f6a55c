#pragma once
// Saving the playlist to a playlist file and loading one back. A playlist is
// never lost: a failed save leaves the earlier file as it was, and a file that
// cannot be read whole leaves the list as it was.

#include "forms/main_window.h"
#include "platform/dialogs.h"
#include "platform/record_file.h"

namespace playlist {

// The one text field of a playlist file.
inline constexpr const char* kPathField = "MP3文件名";
inline constexpr int kPathWidth = 256;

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

// Writes these paths as a playlist file; false when it could not.
bool 写列表文件(platform::RecordFile& 记录, const std::string& 路径, const std::vector<std::string>& 项);

// Reads a playlist file whole; nothing when it is no playlist file or any
// record of it cannot be read as text.
std::optional<std::vector<std::string>> 读列表文件(platform::RecordFile& 记录, const std::string& 路径);

}  // namespace playlist
