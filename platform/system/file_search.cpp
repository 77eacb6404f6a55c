// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/file_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <QChar>

#include <algorithm>

namespace platform {

namespace {

// The next character of `text` from `at` on, folded to lower case; a byte
// that does not start a well-formed UTF-8 sequence stands for itself above
// every character.
char32_t nextFolded(const std::string& text, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    char32_t code = 0;
    if (lead < 0x80) {
        length = 1, code = lead;
    } else if (lead >= 0xC2 && lead < 0xE0) {
        length = 2, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        length = 4, code = lead & 0x07;
    }
    bool wellFormed = length > 0 && at + length <= text.size();
    for (size_t i = 1; wellFormed && i < length; ++i) {
        wellFormed = (byte(at + i) & 0xC0) == 0x80;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode are not UTF-8.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (wellFormed && (code < kLeast[length] || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF))
        wellFormed = false;
    if (!wellFormed) {
        at += 1;
        return 0x110000 + lead;
    }
    at += length;
    return QChar::toCaseFolded(code);
}

// Appends `code` as UTF-8, whose byte order is the order of code points. The
// stand-ins for bytes that are not UTF-8 (above every code point) become F5
// and the byte: above every lead byte of UTF-8, and in the order of the byte.
void appendKey(std::string& key, char32_t code) {
    if (code >= 0x110000) {
        key += '\xF5';
        key += static_cast<char>(code - 0x110000);
    } else if (code < 0x80) {
        key += static_cast<char>(code);
    } else if (code < 0x800) {
        key += static_cast<char>(0xC0 | code >> 6);
        key += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        key += static_cast<char>(0xE0 | code >> 12);
        key += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        key += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        key += static_cast<char>(0xF0 | code >> 18);
        key += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        key += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        key += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A name folded once into bytes that compare as nameOrder compares names
// (before its tie on the names' own bytes).
std::string foldedKey(const std::string& name) {
    std::string key;
    key.reserve(name.size());
    for (size_t at = 0; at < name.size();) appendKey(key, nextFolded(name, at));
    return key;
}

}  // namespace

void sortByName(std::vector<std::string>& names) {
    // Folding each name once, not in each of the twenty comparisons a name
    // takes part in, makes a folder of a million names sort in a fraction of
    // the time.
    std::vector<std::pair<std::string, size_t>> keyed;
    keyed.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) keyed.emplace_back(foldedKey(names[i]), i);
    std::sort(keyed.begin(), keyed.end(), [&names](const auto& a, const auto& b) {
        if (const int order = a.first.compare(b.first)) return order < 0;
        return names[a.second] < names[b.second];
    });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const auto& k : keyed) sorted.push_back(std::move(names[k.second]));
    names = std::move(sorted);
}

bool nameOrder(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = nextFolded(a, i);
        const char32_t y = nextFolded(b, j);
        if (x != y) return x < y;
    }
    if (i < a.size() || j < b.size()) return j < b.size();
    return a < b;
}

std::string joinPath(const std::string& directory, const std::string& name) {
    if (!directory.empty() && directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

bool matchesWildcard(const std::string& pattern, const std::string& name) {
    // No escapes and no special leading dot: * and ? are the only wildcards.
    return ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_NOESCAPE) == 0;
}

bool matchesAny(const std::vector<std::string>& patterns, const std::string& name) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return matchesWildcard(pattern, name); });
}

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

std::vector<std::string> plainFilesOf(const std::string& folder, const std::vector<std::string>& patterns,
                                      std::stop_token stop, const std::function<void(const std::string&)>& found) {
    std::vector<std::string> names;
    forEachEntry(folder, EntryKind::PlainFiles, "*", [&](const std::string& name) {
        if (stop.stop_requested()) return false;
        if (matchesAny(patterns, name)) {
            names.push_back(name);
            if (found) found(name);
        }
        return true;
    });
    if (stop.stop_requested()) return {};
    sortByName(names);
    return names;
}

std::string FileSearch::findFirst(const std::string& folder, const std::string& pattern, std::stop_token stop) {
    end();
    if (pattern.empty()) return {};
    names_ = plainFilesOf(folder, {pattern}, std::move(stop));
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
