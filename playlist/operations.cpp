#include "playlist/operations.h"

#include "forms/add_files_window.h"
#include "platform/file_length.h"
#include "platform/file_search.h"
#include "playlist/add_files.h"

namespace playlist {

void 列表操作::删除当前项() { w_.列表框1.removeItem(w_.列表框1.currentIndex()); }

void 列表操作::清空播放列表() { w_.列表框1.clear(); }

void 列表操作::移到顶部() {
    auto& 列表 = w_.列表框1;
    const int i = 列表.currentIndex();
    if (i < 0) return;
    列表.moveItem(i, 0);
    列表.setCurrentIndex(0);
}

void 列表操作::移到底部() {
    auto& 列表 = w_.列表框1;
    const int i = 列表.currentIndex();
    if (i < 0) return;
    列表.moveItem(i, 列表.count() - 1);
    列表.setCurrentIndex(列表.count() - 1);
}

void 列表操作::添加拖入文件() {
    std::vector<std::string> 文件;
    const auto 是音频 = [](const std::string& 名) {
        for (const char* 类型 : forms::k音频类型)
            if (platform::matchesWildcard(类型, 名)) return true;
        return false;
    };
    for (const std::string& 路径 : w_.列表框1.takeDropped()) {
        if (platform::isRegularFile(路径)) {
            const size_t 斜线 = 路径.rfind('/');
            if (是音频(斜线 == std::string::npos ? 路径 : 路径.substr(斜线 + 1))) 文件.push_back(路径);
            continue;
        }
        std::vector<std::string> 名;
        platform::forEachEntry(路径, platform::EntryKind::PlainFiles, "*", [&](const std::string& 一个) {
            if (是音频(一个)) 名.push_back(一个);
            return true;
        });
        platform::sortByName(名);
        for (const std::string& 一个 : 名) 文件.push_back(platform::joinPath(路径, 一个));
    }
    w_.列表框1.addItems(std::move(文件));
}

void 列表操作::添加音频文件() {
    添加文件窗口 窗口(w_.列表框1);
    窗口.运行();
}

}  // namespace playlist
