#pragma once
// Sound output: the player only ever starts a file or stops. Every call returns
// at once while the sound plays on; nothing reports the length or the end.

#include <memory>
#include <string>

namespace platform {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Plays an MP3 file through the MP3 player, `times` times in a row.
    virtual void playMp3(const std::string& path, int times) = 0;
    // Plays a WAV or MIDI file through the music player, once.
    virtual void playMusic(const std::string& path) = 0;
    // Stops whatever plays; harmless when nothing does.
    virtual void stop() = 0;
    // The loudness of what plays and of what starts later, from 0 (silent)
    // to 1 (as the file has it); for this run only.
    virtual void setVolume(double volume) { (void)volume; }
    // Readies the output in the background (the sound module loaded, the
    // device open), so that the first start need not wait for it. Harmless
    // to call again; a start before it is done sounds once it is.
    virtual void prepare() {}
    // The sound driver in use ("pulseaudio", "alsa", "dummy", ...), or "" while
    // no device is open: before the first start, or with no output at all.
    virtual std::string driver() const { return {}; }
};

// Sound through SDL2_mixer, opened when prepared or when the first track
// starts, whichever comes first. Opening the output and each file happen on
// a thread of the output's own, in the order asked; a request still waiting
// there is dropped for a newer one. Never fails: without a sound device it
// plays into SDL's silent driver and says so once on stderr. The sound server
// is told the stream is music, played by `programName` (if any).
std::unique_ptr<AudioOutput> openSdlAudio(const std::string& programName = {});

}  // namespace platform
