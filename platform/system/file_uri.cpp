// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/file_uri.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <vector>

#include "platform/system/file_search.h"

namespace platform {

namespace {

// Gives -1 for anything but a hex digit, so that pathFromFileUri can test both digits before it
// decodes an escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only `text` is folded, so `start` has to be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) return false;
    for (size_t i = 0; i < start.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != start[i]) return false;
    return true;
}

}  // namespace

bool isUri(std::string_view text) {
    if (startsWithNoCase(text, "file:")) return true;
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
    size_t i = 1;
    while (i < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' || text[i] == '-' || text[i] == '.'))
        ++i;
    // The scan stops at the first character no scheme may hold: "a:b.mp3" stops at index 1, where
    // ":b." is not "://".
    return text.substr(i, 3) == "://";
}

std::optional<std::string> pathFromFileUri(std::string_view uri) {
    if (!startsWithNoCase(uri, "file:")) return std::nullopt;
    std::string_view rest = uri.substr(5);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        // The authority: none, or this machine by the name every machine has.
        const size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        const std::string_view host = rest.substr(0, slash);
        // The length is compared too, as the prefix test alone would also accept
        // "localhost.example".
        if (!host.empty() && !(host.size() == 9 && startsWithNoCase(host, "localhost"))) return std::nullopt;
        // The slash itself stays, as the first byte of the path.
        rest.remove_prefix(slash);
    }
    if (!rest.starts_with('/')) return std::nullopt;
    std::string path;
    path.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        // "%41" gives 4 * 16 + 1 = 65, "A"; a "%" without two hex digits after it, as in "100%",
        // is kept as it stands.
        if (rest[i] == '%' && i + 2 < rest.size() && hexValue(rest[i + 1]) >= 0 && hexValue(rest[i + 2]) >= 0) {
            path.push_back(static_cast<char>(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2])));
            i += 2;
        } else {
            path.push_back(rest[i]);
        }
    }
    // Looked for after decoding, since "%00" becomes a NUL only then; a C call would end the path
    // there and reach another file.
    if (path.find('\0') != std::string::npos) return std::nullopt;
    return path;
}

std::string fileUriOf(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : path) {
        // Unsigned, as a negative char would index before kHex: byte 0xC3 gives digits 12 and 3,
        // "%C3".
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri.push_back(c);
        } else {
            uri.push_back('%');
            uri.push_back(kHex[byte >> 4]);
            uri.push_back(kHex[byte & 15]);
        }
    }
    return uri;
}

std::string absolutePath(const std::string& path, const std::string& folder) {
    if (path.starts_with('/')) return path;
    std::string_view rest = path;
    // Slashes after each "./" go too, so ".//a.mp3" becomes "a.mp3" and not "/a.mp3".
    while (rest.starts_with("./")) {
        rest.remove_prefix(2);
        while (rest.starts_with('/')) rest.remove_prefix(1);
    }
    // An empty path, "." and "./" all mean the folder itself.
    if (rest.empty() || rest == ".") return folder;
    return joinPath(folder, std::string(rest));
}

std::string workingFolder() {
    std::vector<char> buffer(PATH_MAX);
    // PATH_MAX is only the first size tried: ERANGE doubles the buffer, and any other error gives
    // an empty string.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

}  // namespace platform
