// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/system/file_uri.h"
#include "playlist/operations.h"

namespace app {

namespace {

// The options Qt's application object reads itself, without their dashes:
// the ones followed by a value, and the ones that stand alone. Qt takes them
// with one dash or two.
constexpr std::array<std::string_view, 15> kQtWithValue = {
    "platform",  "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry", "geometry", "qwindowicon",
    "icon",      "qwindowtitle",       "title",         "session", "display",         "name",     "style",
    "stylesheet"};
constexpr std::array<std::string_view, 6> kQtAlone = {"reverse", "widgetcount", "nograb",
                                                      "dograb",  "sync",        "testability"};

// Taking the list as auto& lets one function serve both arrays, whose different lengths make them
// different types.
bool among(auto& names, std::string_view name) { return std::find(names.begin(), names.end(), name) != names.end(); }

}  // namespace

// Goes through the arguments once, and help, version or an error ends the reading there. So
// "--help --bogus" asks for help, while "--bogus --help" is a usage error.
命令行 读命令行(const std::vector<std::string>& 参数) {
    命令行 结果;
    // Qt takes the first argument as the program's name, so that slot is filled even when the list
    // is empty.
    结果.qt参数.push_back(参数.empty() ? std::string("ruvomp3") : 参数.front());
    bool 只有路径 = false;
    for (size_t i = 1; i < 参数.size(); ++i) {
        const std::string& 一个 = 参数[i];
        // A lone "-" and an empty string are shorter than two characters, so both count as
        // sources.
        if (只有路径 || 一个.size() < 2 || 一个[0] != '-') {
            结果.来源.push_back(一个);
            continue;
        }
        if (一个 == "--") {
            只有路径 = true;
            continue;
        }
        if (一个 == "--help" || 一个 == "-h") {
            结果.要做 = 命令行::动作::帮助;
            return 结果;
        }
        if (一个 == "--version") {
            结果.要做 = 命令行::动作::版本;
            return 结果;
        }
        // Only this view loses its dashes; 一个 keeps them for Qt. "-platform=x" and "--platform=x"
        // both become "platform=x" here and are looked up as "platform".
        std::string_view 名 = 一个;
        名.remove_prefix(名.starts_with("--") ? 2 : 1);
        const size_t 等号 = 名.find('=');
        // The "=" form is accepted only for options that take a value: "--sync=1" matches neither
        // list and ends as an unknown option.
        if (等号 != std::string_view::npos && among(kQtWithValue, 名.substr(0, 等号))) {
            结果.qt参数.push_back(一个);
        } else if (among(kQtWithValue, 名)) {
            if (i + 1 == 参数.size()) {
                结果.要做 = 命令行::动作::用法错误;
                结果.错误 = "option " + 一个 + " needs a value";
                return 结果;
            }
            结果.qt参数.push_back(一个);
            // The next argument is the value whatever it looks like, so "-title --help" passes
            // both to Qt. Advancing i keeps the value from being read again as a source.
            结果.qt参数.push_back(参数[++i]);
        } else if (among(kQtAlone, 名)) {
            结果.qt参数.push_back(一个);
        } else {
            结果.要做 = 命令行::动作::用法错误;
            结果.错误 = "unknown option " + 一个;
            return 结果;
        }
    }
    return 结果;
}

std::string 用法() {
    return "Usage: ruvomp3 [OPTION]... [FILE|FOLDER|PLAYLIST|file: URI]...\n"
           "Plays MP3, WAV and MIDI files from a playlist.\n"
           "\n"
           "Each file is added to the playlist; a folder adds its MP3, WAV and MIDI files\n"
           "in name order, a playlist (*.qvl) its items. The first one added plays. When\n"
           "the player already runs, they are handed to it.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "      --         take every argument after it as a file\n"
           "\n"
           "Qt's own options, such as -display or -platform, are taken too.\n";
}

std::vector<std::string> 解析来源(const std::vector<std::string>& 来源, const std::string& 当前文件夹,
                                  std::vector<std::string>& 错误) {
    std::vector<std::string> 路径;
    for (const std::string& 一个 : 来源) {
        std::string 路;
        // Gets a message of its own, since there is no name to quote in front of the reason.
        if (一个.empty()) {
            错误.push_back("an empty name names no file");
            continue;
        }
        if (platform::isUri(一个)) {
            auto 本地 = platform::pathFromFileUri(一个);
            if (!本地) {
                错误.push_back(一个 + ": not a file of this machine");
                continue;
            }
            路 = std::move(*本地);
        } else if (一个.starts_with('/') || !当前文件夹.empty()) {
            // An absolute path needs no base, so it still resolves when 当前文件夹 is empty; only a
            // relative name fails then.
            路 = platform::absolutePath(一个, 当前文件夹);
        } else {
            错误.push_back(一个 + ": the current folder is gone");
            continue;
        }
        // An empty reason means the path can be added. The message quotes the name as it was
        // given, not the resolved path.
        if (std::string 原因 = playlist::不可添加的原因(路); !原因.empty()) {
            错误.push_back(一个 + ": " + 原因);
            continue;
        }
        路径.push_back(std::move(路));
    }
    return 路径;
}

}  // namespace app
