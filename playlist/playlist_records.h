// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Playlist files as record files, apart from any window, so that they can be
// written and read by code that has no Qt.

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/system/record_file.h"

namespace playlist {

// The one text field of a playlist file.
inline constexpr const char* kPathField = "MP3文件名";
inline constexpr int kPathWidth = 256;
// The names list files go by when handed in from outside, as in the file
// dialogs' filters.
inline constexpr const char* k列表文件类型 = "*.qvl";

// Writes these paths as a playlist file; false when it could not.
bool 写列表文件(platform::RecordFile& 记录, const std::string& 路径, const std::vector<std::string>& 项);

// Reads a playlist file whole; nothing when it is no playlist file, when any
// record of it cannot be read as text, or when `停止` was requested first.
std::optional<std::vector<std::string>> 读列表文件(platform::RecordFile& 记录, const std::string& 路径,
                                                   std::stop_token 停止 = {});

}  // namespace playlist
