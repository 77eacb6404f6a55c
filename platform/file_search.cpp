/*
 * Lists a folder's entries by kind and wildcard, and offers its plain files as a search taken one
 * name at a time. findFirst reads the whole folder through forEachEntry and keeps the sorted
 * matches; findNext only steps through that list, so files made or deleted meanwhile do not change
 * it.
 */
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

// The pattern is applied to plain files only. False means the folder could not be opened; a visit
// that stops the walk early still gives true.
bool forEachEntry(const std::string& folder, EntryKind kind, const std::string& pattern,
                  const std::function<bool(const std::string&)>& visit) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    const int dirFd = ::dirfd(dir);
    const bool folders = kind == EntryKind::Folders;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (!folders && !matchesWildcard(pattern, name)) continue;
        bool wanted = entry->d_type == (folders ? DT_DIR : DT_REG);
        // Links, and file systems that do not say, are asked; a link counts
        // as what it leads to.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            wanted = ::fstatat(dirFd, entry->d_name, &info, 0) == 0 &&
                     (folders ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode));
        }
        if (wanted && !visit(name)) break;
    }
    ::closedir(dir);
    return true;
}

std::string FileSearch::findFirst(const std::string& spec) {
    end();
    const size_t slash = spec.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : spec.substr(0, slash + 1);
    const std::string pattern = slash == std::string::npos ? spec : spec.substr(slash + 1);
    if (pattern.empty()) return {};
    forEachEntry(directory, EntryKind::PlainFiles, pattern, [this](const std::string& name) {
        names_.push_back(name);
        return true;
    });
    // readdir promises no order; this one goes by bytes, so "B.mp3" comes before "a.mp3".
    std::sort(names_.begin(), names_.end());
    return findNext();
}

std::string FileSearch::findNext() {
    // No entry has an empty name, so an empty result can only mean the end.
    if (next_ >= names_.size()) return {};
    return names_[next_++];
}

void FileSearch::end() {
    names_.clear();
    names_.shrink_to_fit();
    next_ = 0;
}

}  // namespace platform
