#pragma once
// The desktop's media keys and media controls: the player on the session bus
// as org.mpris.MediaPlayer2.ruvomp3. Without a session bus the player simply
// goes on without it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// What the display shows, as the desktop's media controls see it.
struct MediaState {
    bool playing = false;
    std::string path;              // the item playing; empty when stopped
    std::int64_t lengthSeconds = 0;
    std::int64_t elapsedSeconds = 0;
    bool operator==(const MediaState&) const = default;
};

// What a media key may do: exactly what the window's own controls do.
struct MediaControls {
    std::function<void()> play, stop, next, previous, raise, quit;
    std::function<MediaState()> state;
};

class MediaBus {
public:
    virtual ~MediaBus() = default;
    // Tells the desktop what changed since the last call, if anything.
    virtual void refresh() = 0;
};

inline constexpr const char* kMediaBusName = "org.mpris.MediaPlayer2.ruvomp3";

// Null when there is no session bus or the name is taken.
std::unique_ptr<MediaBus> connectMediaBus(MediaControls controls);

}  // namespace platform
