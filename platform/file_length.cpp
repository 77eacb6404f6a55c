#include "platform/file_length.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::int64_t fileLength(const std::string& path) {
    // O_NONBLOCK: a named pipe in the playlist must not hang the window.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat info {};
    const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return ok ? static_cast<std::int64_t>(info.st_size) : 0;
}

}  // namespace platform
