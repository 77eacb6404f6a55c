// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sound output: the player only ever starts a file or stops. Every call returns
// at once while the sound plays on; nothing reports the length or the end.

#include <functional>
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
    // Whether MIDI files are likely to be played: while they are, the General
    // MIDI bank is kept in memory, read in the background as soon as this
    // turns true, so that a MIDI file starts at once; while they are not, the
    // megabytes of its samples are given back. Holds for the rest of the run
    // until changed; false at first.
    virtual void keepMidiReady(bool ready) { (void)ready; }
    // Readies the output in the background (the sound module loaded, the
    // device open), so that the first start need not wait for it. Harmless
    // to call again; a start before it is done sounds once it is.
    virtual void prepare() {}
    // The sound driver in use ("pipewire", "pulseaudio", "alsa", "dummy", ...),
    // or "" while no device is open: before the first start, or with no output
    // at all.
    virtual std::string driver() const { return {}; }
    // False from the moment the sound device is found gone or unusable (its
    // server quit, crashed or froze, or there was none to open) until the
    // next start finds one again: what plays is then heard by nobody.
    virtual bool heard() const { return true; }

    // How a device that is open fares, asked by the thread that drives the
    // output while a track plays.
    enum class Health { Idle, Playing, Lost };
    virtual Health health() { return Health::Idle; }
};

// Sound through SDL2_mixer, opened when prepared or when the first track
// starts, whichever comes first. Opening the output and each file happen on
// a thread of the output's own, in the order asked; a request still waiting
// there is dropped for a newer one. Never fails: without a sound device it
// plays into SDL's silent driver and says so once on stderr. The sound server
// is told the stream is music, played by `programName` (if any). A device
// that goes away is noticed while a track plays, said once on stderr, and
// opened anew by the next start. `heardChanged`, if given, is called from the
// output's thread whenever heard() changes.
//
// Destroying the output never waits long on the sound device: a thread stuck
// in a sound server that stopped answering is left behind (see below).
std::unique_ptr<AudioOutput> openSdlAudio(const std::string& programName = {}, std::function<void()> heardChanged = {});

// Tells the sound servers what the player's streams are, for their mixers and
// their rules (ducking music under a call): music, shown with the icon
// `iconName`. Their client libraries read it from the environment, so call it
// before any thread runs; a user's own setting of it stays as it is.
void describeSoundStreams(const std::string& iconName);

// True once an output was destroyed while its thread was stuck in the sound
// device. The process should then end without running the libraries' exit
// code, which that thread may still be inside: flush, then _Exit.
bool soundThreadLeftBehind();

}  // namespace platform
