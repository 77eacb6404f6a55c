// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/playlist_records.h"

namespace playlist {

bool 写列表文件(platform::RecordFile& 记录, const std::string& 路径, const std::vector<std::string>& 项) {
    if (!记录.create(路径, {{kPathField, platform::kTextField, kPathWidth}}, 项.size())) return false;
    // A path too long for the field is never cut: the whole save is refused.
    if (!记录.open(路径) || !记录.append(项)) {
        记录.discard();
        return false;
    }
    return 记录.close();
}

std::optional<std::vector<std::string>> 读列表文件(platform::RecordFile& 记录, const std::string& 路径,
                                                   std::stop_token 停止) {
    if (!记录.open(路径, 停止)) return std::nullopt;
    std::vector<std::string> 项;
    // A million paths grown into place would take the vector's memory twice
    // over, each time fresh.
    项.reserve(记录.count());
    while (!记录.pastLast()) {
        if (停止.stop_requested()) break;
        std::optional<std::string> 文本 = 记录.readText(kPathField);
        if (!文本) break;
        项.push_back(std::move(*文本));
        记录.skip();
    }
    const bool 完整 = 记录.pastLast() && !记录.failed() && !停止.stop_requested();
    记录.close();
    if (!完整) return std::nullopt;
    return 项;
}

}  // namespace playlist
