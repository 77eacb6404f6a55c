// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/operations.h"

#include "forms/add_files_window.h"
#include "platform/system/file_length.h"
#include "platform/system/file_search.h"
#include "platform/ui/event_loop.h"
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

// Dropped audio files are added as they are; a dropped folder adds its audio
// files in name order, as the add-files window would. A folder of a million
// files takes seconds to list: that runs beside the window.
void 列表操作::添加拖入文件() {
    std::vector<std::string> 拖入 = w_.列表框1.takeDropped();
    std::vector<std::string> 类型(std::begin(forms::k音频类型), std::end(forms::k音频类型));
    auto 文件 = ui::whileWorking([&](std::stop_token 停止) {
        std::vector<std::string> 找到;
        for (const std::string& 路径 : 拖入) {
            if (停止.stop_requested()) break;
            if (platform::isRegularFile(路径)) {
                const size_t 斜线 = 路径.rfind('/');
                if (platform::matchesAny(类型, 斜线 == std::string::npos ? 路径 : 路径.substr(斜线 + 1)))
                    找到.push_back(路径);
                continue;
            }
            for (const std::string& 一个 : platform::plainFilesOf(路径, 类型, 停止))
                找到.push_back(platform::joinPath(路径, 一个));
        }
        return 找到;
    });
    if (ui::ending()) return;
    w_.列表框1.addItems(std::move(文件));
}

void 列表操作::添加音频文件() {
    添加文件窗口 窗口(w_.列表框1);
    窗口.运行();
}

}  // namespace playlist
