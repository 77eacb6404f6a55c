// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The length of a file in bytes, 64-bit so that files over 2 GiB measure
// right. A file that cannot be opened, or is not a plain file, has length 0.
// The file is opened for reading only and without locks, since the audio
// player holds the same file open.
std::int64_t fileLength(const std::string& path);

// Whether `path` names a regular file (or a link to one). A named pipe is
// looked at without blocking, as it would block an open until something
// wrote to it.
bool isRegularFile(const std::string& path);

// Whether `path` names a folder (or a link to one).
bool isFolder(const std::string& path);

}  // namespace platform
