// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/file_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <langinfo.h>
#include <sys/stat.h>

#include <QChar>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <memory>
#include <optional>
#include <string_view>

namespace platform {

namespace {

// The character of `text` at `at`, moving past it; a byte that does not start
// a well-formed UTF-8 sequence stands for itself as 0x110000 plus the byte,
// above every character.
char32_t nextCode(std::string_view text, size_t& at) {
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
    return code;
}

// The next character of `text` from `at` on, folded to lower case; a byte
// that is not UTF-8 stands for itself above every character.
char32_t nextFolded(std::string_view text, size_t& at) {
    const char32_t code = nextCode(text, at);
    return code < 0x110000 ? QChar::toCaseFolded(code) : code;
}

bool isUtf8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
        } else if (nextCode(text, at) >= 0x110000) {
            return false;
        }
    }
    return true;
}

// Writes `code` as UTF-8, whose byte order is the order of code points, and
// gives the number of bytes. The stand-ins for bytes that are not UTF-8
// (above every code point) become F5 and the byte: above every lead byte of
// UTF-8, and in the order of the byte.
size_t putKey(unsigned char* out, char32_t code) {
    if (code >= 0x110000) {
        out[0] = 0xF5;
        out[1] = static_cast<unsigned char>(code - 0x110000);
        return 2;
    }
    if (code < 0x80) {
        out[0] = static_cast<unsigned char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | code >> 6);
        out[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | code >> 12);
        out[1] = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | code >> 18);
    out[1] = static_cast<unsigned char>(0x80 | (code >> 12 & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    return 4;
}

bool inNameOrder(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = nextFolded(a, i);
        const char32_t y = nextFolded(b, j);
        if (x != y) return x < y;
    }
    if (i < a.size() || j < b.size()) return j < b.size();
    return a < b;
}

// The first sixteen bytes of a name folded (its characters' folded code
// points, put as above), as two numbers that compare as those bytes do:
// big-endian, and a short name's padded with zero bytes, which no folded
// name holds. Names whose heads differ are in the order of their heads.
struct Head {
    std::uint64_t first = 0, second = 0;
    bool operator==(const Head&) const = default;
    bool operator<(const Head& other) const {
        return first != other.first ? first < other.first : second < other.second;
    }
};

Head headOf(std::string_view name) {
    unsigned char bytes[16 + 4] = {};  // room for the last character's bytes
    size_t filled = 0;
    for (size_t at = 0; at < name.size() && filled < 16;) {
        const auto c = static_cast<unsigned char>(name[at]);
        // ASCII folds to itself but for the capitals: no decoding.
        if (c < 0x80) {
            bytes[filled++] = c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
            ++at;
        } else {
            filled += putKey(bytes + filled, nextFolded(name, at));
        }
    }
    Head head;
    for (size_t i = 0; i < 8; ++i) head.first = head.first << 8 | bytes[i];
    for (size_t i = 8; i < 16; ++i) head.second = head.second << 8 | bytes[i];
    return head;
}

// A folder's names, one after another and each ending in a zero byte, in
// blocks that never move: a folder of a million names costs a few dozen
// allocations, not a million, and no copying as it grows.
class NameBlocks {
public:
    void add(const char* name, size_t length) {
        if (blocks_.empty() || blocks_.back().used + length + 1 > blocks_.back().size) {
            const size_t size = std::max(kBlock, length + 1);
            blocks_.push_back({std::unique_ptr<char[]>(new char[size]), size, 0});
        }
        Block& block = blocks_.back();
        std::memcpy(block.bytes.get() + block.used, name, length);
        block.bytes[block.used + length] = '\0';
        block.used += length + 1;
        ++count_;
    }
    size_t size() const { return count_; }

    // Each name, in the order added, with its head: what inNameOrder sorts.
    struct Entry {
        Head head;
        const char* name;
    };
    std::vector<Entry> entries() const {
        std::vector<Entry> all;
        all.reserve(count_);
        for (const Block& block : blocks_) {
            for (size_t at = 0; at < block.used;) {
                const char* name = block.bytes.get() + at;
                const size_t length = std::strlen(name);
                all.push_back({headOf({name, length}), name});
                at += length + 1;
            }
        }
        return all;
    }

private:
    static constexpr size_t kBlock = 1 << 20;
    struct Block {
        std::unique_ptr<char[]> bytes;
        size_t size, used;
    };
    std::vector<Block> blocks_;
    size_t count_ = 0;
};

// The entries of `names`, in name order. Sorting a million names by
// comparing the names themselves spends its time waiting for memory; the
// heads sit in the array being sorted, and the names are read only where two
// heads are the same.
std::vector<NameBlocks::Entry> inNameOrder(const NameBlocks& names) {
    std::vector<NameBlocks::Entry> entries = names.entries();
    std::sort(entries.begin(), entries.end(), [](const NameBlocks::Entry& a, const NameBlocks::Entry& b) {
        if (!(a.head == b.head)) return a.head < b.head;
        return inNameOrder(std::string_view(a.name), std::string_view(b.name));
    });
    return entries;
}

// Matches names against wildcards as fnmatch does, ignoring case. fnmatch
// takes the pattern and each name to wide characters first, which over a
// folder of a million names costs a good part of listing it; a pattern of
// the usual form, a star and an ASCII ending ("*.mp3"), is matched here on
// the name's last bytes instead, whenever that gives fnmatch's answer, and by
// fnmatch otherwise.
class Matcher {
public:
    explicit Matcher(const std::vector<std::string>& patterns) {
        singleByte_ = MB_CUR_MAX == 1;
        utf8_ = !singleByte_ && std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
        // Folded as fnmatch folds, in the locale at hand.
        for (int c = 0; c < 0x80; ++c)
            fold_[c] = singleByte_ ? static_cast<std::uint32_t>(std::tolower(c))
                                   : static_cast<std::uint32_t>(std::towlower(static_cast<wint_t>(c)));
        for (const std::string& text : patterns) {
            Pattern pattern{text, false, {}};
            const std::string_view ending = std::string_view(text).substr(std::min<size_t>(1, text.size()));
            pattern.ending = (singleByte_ || utf8_) && text.starts_with('*') &&
                             std::all_of(ending.begin(), ending.end(), [](char c) {
                                 return static_cast<unsigned char>(c) < 0x80 && c != '*' && c != '?' && c != '[';
                             });
            for (const char c : ending) pattern.folded.push_back(fold_[static_cast<unsigned char>(c)]);
            patterns_.push_back(std::move(pattern));
        }
    }

    bool operator()(const char* name, size_t length) const {
        // Whether the name is UTF-8 is asked at most once.
        std::optional<bool> utf8;
        for (const Pattern& pattern : patterns_) {
            if (pattern.ending) {
                if (!singleByte_ && !utf8) utf8 = isUtf8({name, length});
                // A name that is not UTF-8 is left to fnmatch, whatever it
                // makes of one.
                if (singleByte_ || *utf8) {
                    const std::optional<bool> matched = endsWith(pattern, name, length);
                    if (matched) {
                        if (*matched) return true;
                        continue;
                    }
                }
            }
            if (::fnmatch(pattern.text.c_str(), name, FNM_CASEFOLD | FNM_NOESCAPE) == 0) return true;
        }
        return false;
    }

private:
    struct Pattern {
        std::string text;
        bool ending;                        // a star, then ASCII without wildcards
        std::vector<std::uint32_t> folded;  // that ending, folded
    };

    // The star takes any characters, so the name matches when its last
    // characters are the ending's. Where the name ends in ASCII its last bytes
    // are those characters; where it does not, a character beyond ASCII may
    // fold to one in ASCII (the Kelvin sign to k), and fnmatch is asked.
    std::optional<bool> endsWith(const Pattern& pattern, const char* name, size_t length) const {
        const size_t count = pattern.folded.size();
        if (length < count) return false;
        const char* tail = name + length - count;
        for (size_t i = 0; i < count; ++i)
            if (static_cast<unsigned char>(tail[i]) >= 0x80) return std::nullopt;
        for (size_t i = 0; i < count; ++i)
            if (fold_[static_cast<unsigned char>(tail[i])] != pattern.folded[i]) return false;
        return true;
    }

    std::vector<Pattern> patterns_;
    std::uint32_t fold_[0x80] = {};
    bool singleByte_ = false;
    bool utf8_ = false;
};

// Visits the entries of `folder` of the kind asked whose names `match` takes,
// asked before anything is looked up about the entry; `visit` returns false
// to stop. False when the folder cannot be read.
template <class Match, class Visit>
bool readFolder(const std::string& folder, EntryKind kind, const Match& match, const Visit& visit) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    const int dirFd = ::dirfd(dir);
    const bool folders = kind == EntryKind::Folders;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        const size_t length = std::strlen(name);
        if (!match(name, length)) continue;
        bool wanted = entry->d_type == (folders ? DT_DIR : DT_REG);
        // Links, and file systems that do not say, are asked; a link counts
        // as what it leads to.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            wanted = ::fstatat(dirFd, name, &info, 0) == 0 && (folders ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode));
        }
        if (wanted && !visit(name, length)) break;
    }
    ::closedir(dir);
    return true;
}

// The names of `folder`'s plain files that match `patterns`, as the folder
// yields them; nothing once `stop` is requested.
NameBlocks listPlainFiles(const std::string& folder, const std::vector<std::string>& patterns, std::stop_token stop,
                          const std::function<void(const std::string&)>& found) {
    const Matcher matches(patterns);
    NameBlocks names;
    readFolder(folder, EntryKind::PlainFiles, matches, [&](const char* name, size_t length) {
        if (stop.stop_requested()) return false;
        names.add(name, length);
        if (found) found(std::string(name, length));
        return true;
    });
    if (stop.stop_requested()) return {};
    return names;
}

}  // namespace

bool nameOrder(const std::string& a, const std::string& b) { return inNameOrder(std::string_view(a), b); }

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
    const auto any = [](const char*, size_t) { return true; };
    const Matcher matches({pattern});
    const auto each = [&](const char* name, size_t length) { return visit(std::string(name, length)); };
    return kind == EntryKind::Folders ? readFolder(folder, kind, any, each) : readFolder(folder, kind, matches, each);
}

std::vector<std::string> plainFilesOf(const std::string& folder, const std::vector<std::string>& patterns,
                                      std::stop_token stop, const std::function<void(const std::string&)>& found) {
    const NameBlocks names = listPlainFiles(folder, patterns, std::move(stop), found);
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const NameBlocks::Entry& e : inNameOrder(names)) sorted.emplace_back(e.name);
    return sorted;
}

std::vector<std::string> plainFilePathsOf(const std::string& folder, const std::vector<std::string>& patterns,
                                          std::stop_token stop) {
    const NameBlocks names = listPlainFiles(folder, patterns, std::move(stop), {});
    const std::vector<NameBlocks::Entry> order = inNameOrder(names);
    const std::string prefix = joinPath(folder, "");
    std::vector<std::string> paths;
    paths.reserve(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        // The names are read in name order, all over the blocks: each is
        // asked for a few names ahead, so that the memory works meanwhile.
        if (i + 8 < order.size()) __builtin_prefetch(order[i + 8].name);
        const std::string_view name = order[i].name;
        std::string& path = paths.emplace_back();
        path.reserve(prefix.size() + name.size());
        path.append(prefix).append(name);
    }
    return paths;
}

}  // namespace platform
