#include "playlist/playlist_file.h"

namespace playlist {

namespace {
constexpr const char* kSaveFailed = "保存歌曲列表失败！";
}  // namespace

bool 写列表文件(platform::RecordFile& 记录, const std::string& 路径, const std::vector<std::string>& 项) {
    if (!记录.create(路径, {{kPathField, platform::kTextField, kPathWidth}})) return false;
    if (!记录.open(路径)) {
        记录.discard();
        return false;
    }
    for (const std::string& 文本 : 项) {
        // A path too long for the field is never cut: the whole save is refused.
        if (!记录.append(文本)) {
            记录.discard();
            return false;
        }
    }
    return 记录.close();
}

std::optional<std::vector<std::string>> 读列表文件(platform::RecordFile& 记录, const std::string& 路径) {
    if (!记录.open(路径)) return std::nullopt;
    std::vector<std::string> 项;
    while (!记录.pastLast()) {
        std::optional<std::string> 文本 = 记录.readText(kPathField);
        if (!文本) break;
        项.push_back(std::move(*文本));
        记录.skip();
    }
    const bool 完整 = 记录.pastLast() && !记录.failed();
    记录.close();
    if (!完整) return std::nullopt;
    return 项;
}

bool 列表文件::保存到(const std::string& 路径) { return 写列表文件(记录_, 路径, w_.列表框1.items()); }

bool 列表文件::载入自(const std::string& 路径) {
    auto 项 = 读列表文件(记录_, 路径);
    if (!项) return false;
    // Playback goes on, and no item is current afterwards.
    w_.列表框1.clear();
    w_.列表框1.addItems(*项);
    return true;
}

void 列表文件::保存播放列表() {
    const auto 路径 = 对话框_.chooseFile(w_.通用对话框2);
    if (!路径) return;
    if (!保存到(*路径)) 对话框_.message(kSaveFailed);
}

void 列表文件::载入播放列表() {
    const auto 路径 = 对话框_.chooseFile(w_.通用对话框3);
    if (!路径) return;
    载入自(*路径);
}

}  // namespace playlist
