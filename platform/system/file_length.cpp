// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/file_length.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
// The file's status, if it is a regular file. O_NONBLOCK: a named pipe in the
// playlist must not hang the window.
bool regularFileStatus(const std::string& path, struct stat& info) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return ok;
}
}  // namespace

std::int64_t fileLength(const std::string& path) {
    struct stat info {};
    return regularFileStatus(path, info) ? static_cast<std::int64_t>(info.st_size) : 0;
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return regularFileStatus(path, info);
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace platform
