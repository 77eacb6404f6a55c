// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds the files of one directory whose names match wildcards. Only that
// directory is searched, never its subdirectories; only plain files (or links
// to them) are found; the wildcards ignore case; names come in name order
// (below).

#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace platform {

// Joins a directory and a name with one separator, never a doubled one.
std::string joinPath(const std::string& directory, const std::string& name);

// Whether a name matches a wildcard of * and ?, ignoring case.
bool matchesWildcard(const std::string& pattern, const std::string& name);
// Whether it matches any of them.
bool matchesAny(const std::vector<std::string>& patterns, const std::string& name);

// The order in which a folder's names are shown and added: letters compared
// without regard to case, as file managers list them ("apple" before "Zed");
// names equal but for case in byte order, so that no two names tie. Bytes
// that are not UTF-8 compare after every character.
bool nameOrder(const std::string& a, const std::string& b);

enum class EntryKind { PlainFiles, Folders };

// Visits the names of one folder's plain files (or links to them) that match
// `pattern`, or of its subfolders (any pattern), in the order the folder
// yields them; `visit` returns false to stop early. False when the folder
// cannot be read.
bool forEachEntry(const std::string& folder, EntryKind kind, const std::string& pattern,
                  const std::function<bool(const std::string&)>& visit);

// The names of the plain files (or links to them) in `folder` whose names
// match any of `patterns`, in name order: what the add-files window's file
// box shows and what a dropped folder gives. `found` sees each name as the
// folder yields it, before the sorting. Nothing when `stop` was requested
// meanwhile, or when the folder cannot be read.
std::vector<std::string> plainFilesOf(const std::string& folder, const std::vector<std::string>& patterns,
                                      std::stop_token stop = {},
                                      const std::function<void(const std::string&)>& found = {});

// The same files as full paths, `folder` and each name joined as joinPath
// joins them, each path made once: what the add-files window adds.
std::vector<std::string> plainFilePathsOf(const std::string& folder, const std::vector<std::string>& patterns,
                                          std::stop_token stop = {});

}  // namespace platform
