// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/volumes.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace platform {

namespace {

// The kernel writes blanks, tabs and backslashes in mount points as octal escapes.
std::string unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // A full escape is a backslash and three octal digits, so "\040" becomes byte 32, a blank;
        // anything shorter or not octal is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool underSystemTree(const std::string& point) {
    for (const char* tree : {"/proc", "/sys", "/dev", "/run", "/snap", "/boot", "/var/lib", "/etc"}) {
        const std::string t = tree;
        // The added slash keeps a sibling such as "/devices" from counting as part of "/dev".
        if (point == t || point.rfind(t + "/", 0) == 0) {
            // Removable media are mounted below /run/media or /media.
            if (point.rfind("/run/media/", 0) == 0) return false;
            return true;
        }
    }
    return false;
}

bool holdsFiles(const std::string& device, const std::string& type) {
    static const std::set<std::string> network = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "9p"};
    // Network mounts are decided by type first, since a source such as "server:/share" would fail
    // the "/dev/" test below.
    if (network.count(type)) return true;
    // Squashfs images are usually mounted from loop devices, which the "/dev/" test would let
    // through.
    if (type == "squashfs") return false;
    return device.rfind("/dev/", 0) == 0;
}

}  // namespace

std::vector<std::string> volumesFromMountTable(const std::string& mounts) {
    std::vector<std::string> volumes = {"/"};
    std::istringstream lines(mounts);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, point, type;
        if (!(fields >> device >> point >> type)) continue;
        // Unescaping has to wait until the line is split, or a blank in a mount point would end
        // the field early.
        point = unescape(point);
        if (point == "/" || point.empty() || point[0] != '/' || underSystemTree(point)) continue;
        if (!holdsFiles(device, type)) continue;
        if (std::find(volumes.begin(), volumes.end(), point) == volumes.end()) volumes.push_back(point);
    }
    return volumes;
}

std::vector<std::string> mountedVolumes() {
    // If the table can't be opened the text stays empty, and the result is just "/".
    std::ifstream file("/proc/self/mounts");
    std::stringstream text;
    text << file.rdbuf();
    return volumesFromMountTable(text.str());
}

std::string volumeOf(const std::string& path, const std::vector<std::string>& volumes) {
    std::string best = "/";
    for (const std::string& root : volumes) {
        // With root "/mnt/a", "/mnt/a/x" is inside but "/mnt/ab" is not; "/" already ends in a
        // slash and gets no second one. Roots must not be empty, as back() needs a character.
        const bool inside = path == root || path.rfind(root.back() == '/' ? root : root + "/", 0) == 0;
        if (inside && root.size() > best.size()) best = root;
    }
    return best;
}

}  // namespace platform
