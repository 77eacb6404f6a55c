#include "platform/file_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>

namespace platform {

std::string joinPath(const std::string& directory, const std::string& name) {
    if (!directory.empty() && directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

bool matchesWildcard(const std::string& pattern, const std::string& name) {
    // No escapes and no special leading dot: * and ? are the only wildcards.
    return ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_NOESCAPE) == 0;
}

std::string FileSearch::findFirst(const std::string& spec) {
    end();
    const size_t slash = spec.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : spec.substr(0, slash + 1);
    const std::string pattern = slash == std::string::npos ? spec : spec.substr(slash + 1);
    if (pattern.empty()) return {};

    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return {};
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || !matchesWildcard(pattern, name)) continue;
        bool plainFile = entry->d_type == DT_REG;
        // Links, and file systems that do not say, are asked; a link to a
        // file counts as the file.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            plainFile = ::fstatat(dirFd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
        }
        if (plainFile) names_.push_back(name);
    }
    ::closedir(dir);
    std::sort(names_.begin(), names_.end());
    return findNext();
}

std::string FileSearch::findNext() {
    if (next_ >= names_.size()) return {};
    return names_[next_++];
}

void FileSearch::end() {
    names_.clear();
    names_.shrink_to_fit();
    next_ = 0;
}

}  // namespace platform
