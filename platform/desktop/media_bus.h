// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's media keys and media controls: the player on the session bus
// as org.mpris.MediaPlayer2.<application name> (a second player running
// beside it as ....<application name>.instance<pid>), with the application's
// desktop file name as its desktop entry. The first player also owns that
// desktop entry's name and takes the files later launches hand it
// (hand_over.h); a player started beside it waits in line for the name and
// takes it over when the first ends. Without a session bus the player simply
// goes on without it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// What the display shows, as the desktop's media controls see it.
struct MediaState {
    bool playing = false;
    std::string path;  // the item playing; empty when stopped
    std::int64_t lengthSeconds = 0;
    std::int64_t elapsedSeconds = 0;
    double volume = 1.0;  // 0 to 1
    bool operator==(const MediaState&) const = default;
};

// What a media key may do: exactly what the window's own controls do.
struct MediaControls {
    std::string identity;  // the player's name as the desktop shows it
    std::function<void()> play, stop, next, previous, raise, quit;
    std::function<void(double)> setVolume;  // given 0 to 1
    std::function<MediaState()> state;
    // Opens local files, folders or lists handed over from outside, as the
    // command line does; answers at once, with why none of them can be
    // opened, or empty when it took them.
    std::function<std::string(const std::vector<std::string>&)> open;
    // The file types it opens, for the desktop's media controls.
    std::vector<std::string> mimeTypes;
};

// The bus compares what state() shows with what it last told the desktop
// once on every turn of the event loop, just before the loop waits, and
// tells the desktop what changed: whatever changed it, a control, a tick, a
// media key or a modal window's loop.
class MediaBus {
public:
    virtual ~MediaBus() = default;
    // Tells the desktop what changed since it was last told, if anything.
    virtual void refresh() = 0;
};

// Gives the process the session bus address that the D-Bus library would
// use: the one it was given, else the user session's bus at
// $XDG_RUNTIME_DIR/bus, else one that connects nowhere. Left without one, the
// library (asked by Qt's accessibility as much as by the media bus) starts a
// bus of its own through X11's autolaunch, and that bus outlives the player.
// Call before the application object is made.
void settleSessionBusAddress();

// Null when there is no session bus or the name is taken.
std::unique_ptr<MediaBus> connectMediaBus(MediaControls controls);

}  // namespace platform
