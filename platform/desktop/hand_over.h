// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One player per session: the first player owns its desktop entry's name on
// the session bus and offers the desktop's application interface there
// (org.freedesktop.Application, at the entry's name as a path); a later
// launch with files hands them to it and ends. The launching side needs no
// window system and no application object, so it speaks to the bus itself.

#include <chrono>
#include <string>
#include <vector>

namespace platform {

enum class HandOver {
    Handed,    // the running player took them
    NoPlayer,  // no player owns the name, or there is no session bus
    NoAnswer,  // a player owns it but said nothing in time
    Refused,   // the running player answered that it can open none of them
};

// The object path the application interface lives at for a desktop entry
// id: "org.example.app" is served at /org/example/app.
std::string applicationObjectPath(const std::string& desktopEntry);

// Asks the player owning `desktopEntry` on the session bus to open these
// file: URIs, waiting at most `wait` in all, bus connection included. A
// request that outlives the wait is left to finish on its own.
// `why` is given the player's reason when it refused.
HandOver handOver(const std::string& desktopEntry, const std::vector<std::string>& uris, std::chrono::milliseconds wait,
                  std::string* why = nullptr);

}  // namespace platform
