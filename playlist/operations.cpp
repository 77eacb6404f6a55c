// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/operations.h"

#include <sys/stat.h>

#include <algorithm>
#include <iterator>

#include "forms/add_files_window.h"
#include "platform/system/file_length.h"
#include "platform/system/file_search.h"
#include "platform/ui/event_loop.h"
#include "playlist/add_files.h"
#include "playlist/playlist_records.h"

namespace playlist {

void 列表操作::删除当前项() { w_.列表框1.removeItem(w_.列表框1.currentIndex()); }

void 列表操作::清空播放列表() { w_.列表框1.clear(); }

void 列表操作::移到顶部() {
    auto& 列表 = w_.列表框1;
    const int i = 列表.currentIndex();
    // With no current item the index is -1, and the list stays as it is.
    if (i < 0) return;
    // With a, b, c and b current (index 1), the list becomes b, a, c. Selecting index 0 afterwards
    // keeps b current in its new place.
    列表.moveItem(i, 0);
    列表.setCurrentIndex(0);
}

void 列表操作::移到底部() {
    auto& 列表 = w_.列表框1;
    const int i = 列表.currentIndex();
    if (i < 0) return;
    列表.moveItem(i, 列表.count() - 1);
    // The move leaves the count unchanged, so the moved item now sits at the last index: 2 in a
    // list of three.
    列表.setCurrentIndex(列表.count() - 1);
}

namespace {

std::vector<std::string> 音频类型() { return {std::begin(forms::k音频类型), std::end(forms::k音频类型)}; }

// The part after the last slash: "/m/a.mp3" gives "a.mp3", a path without a slash comes back
// whole, and one ending in a slash gives an empty name.
std::string 名字(const std::string& 路径) {
    const size_t 斜线 = 路径.rfind('/');
    return 斜线 == std::string::npos ? 路径 : 路径.substr(斜线 + 1);
}

}  // namespace

来源种类 判断来源(const std::string& 路径) {
    if (platform::isRegularFile(路径)) {
        const std::string 文件名 = 名字(路径);
        if (platform::matchesAny(音频类型(), 文件名)) return 来源种类::音频文件;
        if (platform::matchesWildcard(k列表文件类型, 文件名)) return 来源种类::列表文件;
        return 来源种类::不可播放;
    }
    if (platform::isFolder(路径)) return 来源种类::文件夹;
    struct stat 状态 {};
    // lstat does not follow links, so a symbolic link whose target is gone still exists here and
    // counts as not playable rather than missing.
    return ::lstat(路径.c_str(), &状态) == 0 ? 来源种类::不可播放 : 来源种类::不存在;
}

std::string 不可添加的原因(const std::string& 路径) {
    switch (判断来源(路径)) {
    case 来源种类::音频文件: return {};
    case 来源种类::不存在: return "no such file or folder";
    case 来源种类::不可播放: return "not an MP3, WAV or MIDI file, a folder or a playlist";
    case 来源种类::文件夹: {
        bool 有 = false;
        const auto 类型 = 音频类型();
        platform::forEachEntry(路径, platform::EntryKind::PlainFiles, "*", [&](const std::string& 文件名) {
            // Overwriting the flag for each entry is fine because returning false ends the search
            // at the first match.
            有 = platform::matchesAny(类型, 文件名);
            return !有;
        });
        return 有 ? std::string() : "no MP3, WAV or MIDI file in this folder";
    }
    case 来源种类::列表文件: {
        platform::RecordFile 记录;
        // Opening is not enough: the file must also have the playlist's path field. Only the field
        // list is checked here, no record is read.
        const bool 是列表 = 记录.open(路径) && std::any_of(记录.fields().begin(), 记录.fields().end(),
                                                           [](const auto& f) { return f.name == kPathField; });
        记录.close();
        return 是列表 ? std::string() : "not a playlist that can be read";
    }
    }
    return {};
}

// A folder of a million files takes seconds to list, a list of a million
// items a second to read: the caller runs this beside the window.
展开结果 展开来源(const std::vector<std::string>& 路径, std::stop_token 停止) {
    展开结果 结果;
    const auto 类型 = 音频类型();
    for (const std::string& 一个 : 路径) {
        if (停止.stop_requested()) break;
        const size_t 之前 = 结果.项.size();
        switch (判断来源(一个)) {
        case 来源种类::音频文件: 结果.项.push_back(一个); break;
        case 来源种类::文件夹: {
            auto 文件 = platform::plainFilePathsOf(一个, 类型, 停止);
            // The first batch is taken over whole, which spares moving each path singly; later
            // batches are appended to keep the order of the sources.
            if (结果.项.empty()) {
                结果.项 = std::move(文件);
            } else {
                结果.项.insert(结果.项.end(), std::make_move_iterator(文件.begin()),
                               std::make_move_iterator(文件.end()));
            }
            break;
        }
        case 来源种类::列表文件: {
            // A list of its own: the player's current list file may be in use
            // by a save the user started.
            platform::RecordFile 记录;
            // An unreadable list yields no value and adds nothing, so the size check below reports
            // it just like an empty one.
            if (auto 项 = 读列表文件(记录, 一个, 停止))
                结果.项.insert(结果.项.end(), std::make_move_iterator(项->begin()), std::make_move_iterator(项->end()));
            break;
        }
        case 来源种类::不存在:
        case 来源种类::不可播放: break;
        }
        // An unchanged size means this path gave nothing. After a stop request that proves
        // nothing, since the listing may have been cut short, so the path is not reported.
        if (结果.项.size() == 之前 && !停止.stop_requested()) 结果.落空.push_back(一个);
    }
    return 结果;
}

std::vector<std::string> 列表操作::添加来源(const std::vector<std::string>& 路径) {
    auto 结果 = ui::whileWorking([&](std::stop_token 停止) { return 展开来源(路径, 停止); });
    // When the program is ending the result may be partial, so it is dropped: nothing is added or
    // reported.
    if (ui::ending()) return {};
    w_.列表框1.addItems(std::move(结果.项));
    return std::move(结果.落空);
}

void 列表操作::添加拖入文件() { 添加来源(w_.列表框1.takeDropped()); }

void 列表操作::添加音频文件() {
    添加文件窗口 窗口(w_.列表框1);
    窗口.运行();
}

}  // namespace playlist
