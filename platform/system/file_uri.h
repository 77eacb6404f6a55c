// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// file: URIs, which the desktop names local files by: in drops, on the
// command line a file manager builds, over the session bus. Their paths are
// percent-encoded bytes and are taken as bytes, never through a text type, so
// that a name that is not UTF-8 still names the very file.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Whether `text` is a URI rather than a path: a scheme, then a colon, then
// "//" (or "file:" followed by anything). "a:b.mp3" is a file's name.
bool isUri(std::string_view text);

// The local path a file: URI names: file:///p, file://localhost/p or
// file:/p. Nothing for another machine's file, another scheme, an empty path
// or one holding a NUL byte.
std::optional<std::string> pathFromFileUri(std::string_view uri);

// The file: URI of an absolute path: every byte but the unreserved ones and
// the slashes percent-encoded.
std::string fileUriOf(std::string_view path);

// `path` as an absolute path: a relative one is taken from `folder`, with
// the "./" a shell adds dropped; the rest is left as given (a "..", which may
// climb out of a link, is not folded away).
std::string absolutePath(const std::string& path, const std::string& folder);

// The folder the process runs in, as its bytes; empty when it has none.
std::string workingFolder();

}  // namespace platform
