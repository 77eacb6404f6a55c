// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line: ruvomp3 [PATH|file: URI]..., --help, --version, and
// the options Qt itself reads (-display, -platform, -session and the like),
// which are passed on to it untouched. Read before any window system is
// reached, so that --help works without one.

#include <string>
#include <vector>

namespace app {

struct 命令行 {
    enum class 动作 { 运行, 帮助, 版本, 用法错误 };
    动作 要做 = 动作::运行;
    std::vector<std::string> 来源;    // the paths and URIs, in order
    std::vector<std::string> qt参数;  // the program's name, then Qt's own options
    std::string 错误;                 // what was wrong, for 用法错误
};

命令行 读命令行(const std::vector<std::string>& 参数);

// The usage text, --help's answer.
std::string 用法();

// The local files the command line's paths and URIs name, as absolute paths
// taken from `当前文件夹`; each one that names nothing that can be added is
// said in `错误` (one line each, no newline), and left out.
std::vector<std::string> 解析来源(const std::vector<std::string>& 来源, const std::string& 当前文件夹,
                                  std::vector<std::string>& 错误);

}  // namespace app
