// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace platform {

// The mounted volumes a user keeps files on, by their root paths, "/" first.
// Pseudo file systems (proc, sysfs, cgroups, tmpfs and the like) are left out.
std::vector<std::string> mountedVolumes();

// Parses the text of /proc/self/mounts; split out so that tests can feed it.
std::vector<std::string> volumesFromMountTable(const std::string& mounts);

// The volume of `volumes` that holds `path`: the longest root that is a prefix.
std::string volumeOf(const std::string& path, const std::vector<std::string>& volumes);

}  // namespace platform
