// SPDX-License-Identifier: GPL-3.0-or-later
// What the SDL2_mixer adapter really sends to the sound card. SDL's disk driver
// writes the mixed output to a file at the pace of a sound card (44100 Hz, s16 native, stereo,
// as the adapter opens it); sox decodes the same inputs independently, and the
// two are compared by cross-correlation.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/audio.h"
#include "tests/support/midi.h"
#include "tests/support/pcm.h"
#include "tests/support/sound_shapes.h"
#include "tests/support/temp_files.h"

namespace {

namespace pcm = testing_support::pcm;
using pcm::kRate;
using pcm::Stereo;

std::string quoted(const std::string& path) { return "'" + path + "'"; }

bool haveSox() { return std::system("sox --version >/dev/null 2>&1") == 0; }

#define REQUIRE_SOX() \
    if (!haveSox()) FAIL() << "sox is not installed; scripts/deps installs it (with libsox-fmt-mp3)"

void sox(const std::string& arguments) {
    const std::string command = "sox " + arguments;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Left sweeps up, right sweeps down: a lag has one clear best match, and a
// swapped or merged channel shows up as a poor correlation.
std::string makeSweep(const testing_support::TempDir& dir, const std::string& name, double seconds) {
    const std::string path = (dir.path() / name).string();
    sox("-n -r 44100 -c 2 -b 16 " + quoted(path) + " synth " + std::to_string(seconds) +
        " sine 300-3000 sine 3000-300 gain -6");
    return path;
}

// The disk driver's file, or nothing heard when it is missing.
Stereo readRaw(const std::string& path) { return pcm::readRaw(path).value_or(Stereo{}); }

Stereo decodeWithSox(const std::string& path) {
    const std::string raw = path + ".raw";
    sox(quoted(path) + " -t raw -r 44100 -e signed -b 16 -c 2 " + quoted(raw));
    return readRaw(raw);
}

double seconds(size_t frames) { return static_cast<double>(frames) / kRate; }
size_t frames(double seconds) { return static_cast<size_t>(seconds * kRate); }

// First and one-past-last audible frame; {0, 0} when all is silence.
std::pair<size_t, size_t> audibleSpan(const Stereo& s) {
    const size_t first = pcm::firstLoud(s);
    if (first == s.frames()) return {0, 0};
    size_t last = s.frames();
    while (!s.loud(last - 1)) --last;
    return {first, last};
}

double rms(const Stereo& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += s.left[i] * s.left[i] + s.right[i] * s.right[i];
    return to > from ? std::sqrt(sum / (2.0 * (to - from))) : 0.0;
}

// Polls `condition` until it holds or a generous deadline passes.
template <class Condition>
bool waitFor(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Frames the disk driver has written to `file` so far.
size_t framesWritten(const std::string& file) {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(file, error);
    return error ? 0 : static_cast<size_t>(bytes / (2 * sizeof(int16_t)));
}

// Lets a script wait on the sound's own time. The disk driver writes at most
// as fast as a sound card plays and slower when the machine is busy, so a
// wait on the clock would hear a different stretch on every machine.
class Listener {
public:
    explicit Listener(std::string file) : file_(std::move(file)) {}

    // Returns once the device has written `secs` more seconds than it had at
    // the call; fails the test when a generous deadline passes first.
    void listen(double secs) {
        const size_t target = framesWritten(file_) + frames(secs);
        if (!waitFor([&] { return framesWritten(file_) >= target; }))
            ADD_FAILURE() << "the disk driver wrote " << seconds(framesWritten(file_)) << " s in all and not " << secs
                          << " s more within 60 s";
    }

    // Returns once the device has written `secs` seconds past the first
    // sound after the call. A start is carried out on the output's own
    // thread, so its sound begins a moment after the call, and later on a
    // busy machine; a wait from the call would hear less of it.
    void hear(double secs) {
        const size_t from = framesWritten(file_);
        size_t first = 0;
        const bool heard = waitFor([&] {
            const Stereo sound = readRaw(file_);
            for (first = from; first < sound.frames(); ++first)
                if (sound.loud(first)) return true;
            return false;
        });
        if (!heard) {
            ADD_FAILURE() << "nothing was heard within 60 s";
            return;
        }
        const size_t target = first + frames(secs);
        if (!waitFor([&] { return framesWritten(file_) >= target; }))
            ADD_FAILURE() << "the disk driver wrote " << seconds(framesWritten(file_)) << " s in all and not " << secs
                          << " s past the first sound within 60 s";
    }

private:
    std::string file_;
};

// Runs `script` against a fresh adapter playing into SDL's disk driver and
// returns what it wrote. Destroying the adapter closes the device, which
// flushes and closes the file.
Stereo capture(const testing_support::TempDir& dir,
               const std::function<void(platform::AudioOutput&, Listener&)>& script) {
    const std::string file = (dir.path() / "heard.raw").string();
    std::filesystem::remove(file);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    Listener listener(file);
    {
        auto audio = platform::openSdlAudio();
        script(*audio, listener);
        // The adapter falls back to the silent driver when a device fails to
        // open; then the file would hold nothing we played.
        EXPECT_TRUE(waitFor([&] { return audio->driver() == "disk"; })) << "driver: " << audio->driver();
    }
    return readRaw(file);
}

TEST(sound, PlaysMp3AndWavAsSoxDecodesThem) {
    REQUIRE_SOX();
    testing_support::TempDir dir;
    const std::string wav = makeSweep(dir, "sweep.wav", 1.0);
    const std::string mp3 = (dir.path() / "sweep.mp3").string();
    sox(quoted(wav) + " " + quoted(mp3));

    struct Case {
        const char* name;
        std::string path;
        std::function<void(platform::AudioOutput&, const std::string&)> start;
    };
    const Case cases[] = {
        {"mp3", mp3, [](platform::AudioOutput& a, const std::string& p) { a.playMp3(p, 1); }},
        {"wav", wav, [](platform::AudioOutput& a, const std::string& p) { a.playMusic(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Stereo heard = capture(dir, [&](platform::AudioOutput& audio, Listener& ears) {
            c.start(audio, c.path);
            ears.hear(1.3);
        });
        const Stereo reference = decodeWithSox(c.path);
        const pcm::Match match = pcm::bestMatch(heard, pcm::firstLoud(heard), reference, frames(0.8));
        std::printf("%s: correlation left %.5f right %.5f at lag %ld frames\n", c.name, match.left, match.right,
                    match.lag);
        EXPECT_GT(match.left, 0.99);
        EXPECT_GT(match.right, 0.99);
    }
}

// The decoders are given the sound between the tags the checks stepped
// over: tags before and after an MP3, and a WAV's metadata chunks and bytes
// after its RIFF chunk, change nothing of what is heard.
TEST(sound, TagsAndMetadataAroundTheSoundChangeNothingHeard) {
    REQUIRE_SOX();
    namespace shapes = sound_shapes;
    testing_support::TempDir dir;
    const std::string wav = makeSweep(dir, "sweep.wav", 1.0);
    const std::string mp3 = (dir.path() / "sweep.mp3").string();
    sox(quoted(wav) + " " + quoted(mp3));
    const auto contents = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const auto write = [&](const std::string& name, const std::string& bytes) {
        const std::string path = (dir.path() / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    };
    // A title in UTF-8 with no terminating zero, which SDL_mixer's own tag
    // reader would read past.
    const std::string tagged = write(
        "tagged.mp3", shapes::id3Tag(4, shapes::title(4, "a title", 3), 0x10) + std::string(40, '\0') + contents(mp3) +
                          shapes::apeTag({shapes::apeItem("Title", "t")}) + shapes::lyrics3v2("la") + shapes::id3v1());
    std::string riff = contents(wav);
    riff += shapes::chunk("LIST", "INFOINAM" + shapes::le(6, 4) + std::string("title\0", 6));
    riff.replace(4, 4, shapes::le(riff.size() - 8, 4));
    const std::string meta = write("meta.wav", riff + "junk after the RIFF chunk");

    for (const auto& [played, original] : {std::pair{tagged, mp3}, std::pair{meta, wav}}) {
        SCOPED_TRACE(played);
        const Stereo heard = capture(dir, [&](platform::AudioOutput& audio, Listener& ears) {
            played == tagged ? audio.playMp3(played, 1) : audio.playMusic(played);
            ears.hear(1.3);
        });
        const Stereo reference = decodeWithSox(original);
        const pcm::Match match = pcm::bestMatch(heard, pcm::firstLoud(heard), reference, frames(0.8));
        EXPECT_GT(match.left, 0.99);
        EXPECT_GT(match.right, 0.99);
    }
}

// Prepared, the output opens its device on its own thread, before any start.
TEST(sound, PreparedOutputOpensItsDeviceBeforeTheFirstStart) {
    testing_support::TempDir dir;
    const std::string file = (dir.path() / "heard.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    auto audio = platform::openSdlAudio();
    EXPECT_EQ(audio->driver(), "") << "nothing is opened before it is asked for";
    audio->prepare();
    EXPECT_TRUE(waitFor([&] { return audio->driver() == "disk"; })) << "the device never opened";
    EXPECT_TRUE(waitFor([&] { return framesWritten(file) > 0; })) << "the opened device writes nothing";
}

TEST(sound, PlaysMp3AsManyTimesAsAsked) {
    REQUIRE_SOX();
    testing_support::TempDir dir;
    const std::string mp3 = (dir.path() / "short.mp3").string();
    sox(quoted(makeSweep(dir, "short.wav", 0.4)) + " " + quoted(mp3));

    for (int times : {1, 2}) {
        SCOPED_TRACE("times " + std::to_string(times));
        const Stereo heard = capture(dir, [&](platform::AudioOutput& audio, Listener& ears) {
            audio.playMp3(mp3, times);
            ears.hear(1.5);
        });
        const auto [first, last] = audibleSpan(heard);
        // Each round lasts 0.4 s plus at most the encoder's padding.
        EXPECT_GT(seconds(last - first), 0.4 * times - 0.05);
        EXPECT_LT(seconds(last - first), 0.4 * times + 0.12);
        EXPECT_LT(seconds(last), seconds(heard.frames()) - 0.2) << "still playing at the end";
    }
}

std::string writeMidi(const testing_support::TempDir& dir) {
    const std::string path = (dir.path() / "tune.mid").string();
    testing_support::writeMidi(path);
    return path;
}

TEST(sound, MidiSoundsThroughTheSoundBank) {
    testing_support::TempDir dir;
    const std::string midi = writeMidi(dir);
    const Stereo heard = capture(dir, [&](platform::AudioOutput& audio, Listener& ears) {
        audio.playMusic(midi);
        ears.hear(1.5);
    });
    const auto [first, last] = audibleSpan(heard);
    ASSERT_GT(last, first) << "MIDI played silently";
    const double level = rms(heard, first, std::min(last, first + frames(1.0)));
    std::printf("midi: %.2f s audible, rms %.0f\n", seconds(last - first), level);
    // About -40 dBFS: a quiet piano is far louder, a synth without a bank is 0.
    EXPECT_GT(level, 300.0);
}

TEST(sound, StopSilencesTheOutputAtOnce) {
    REQUIRE_SOX();
    testing_support::TempDir dir;
    const std::string mp3 = (dir.path() / "sweep.mp3").string();
    sox(quoted(makeSweep(dir, "sweep.wav", 1.0)) + " " + quoted(mp3));
    // Three rounds would run 3 s; stopping must end the current round and the
    // ones still to come.
    const Stereo heard = capture(dir, [&](platform::AudioOutput& audio, Listener& ears) {
        audio.playMp3(mp3, 3);
        ears.hear(0.6);
        audio.stop();
        ears.listen(0.7);
    });
    const auto [first, last] = audibleSpan(heard);
    ASSERT_GT(last, first) << "nothing played before the stop";
    // What the device had buffered may still come out; 0.35 s is far more.
    EXPECT_LT(seconds(last), seconds(heard.frames()) - 0.35);
    EXPECT_EQ(rms(heard, heard.frames() - frames(0.35), heard.frames()), 0.0);
}

TEST(sound, FileThatIsNotAudioPlaysNothing) {
    testing_support::TempDir dir;
    std::mt19937 random(7);
    std::vector<char> noise(20000);
    for (char& byte : noise) byte = static_cast<char>(random());
    const std::string bogus = (dir.path() / "x.mp3").string();
    std::ofstream(bogus, std::ios::binary).write(noise.data(), noise.size());

    const Stereo heard = capture(dir, [&](platform::AudioOutput& audio, Listener& ears) {
        audio.playMp3(bogus, 2);
        ears.listen(0.4);
        audio.playMusic(bogus);
        ears.listen(0.4);
        audio.stop();
    });
    EXPECT_EQ(audibleSpan(heard), (std::pair<size_t, size_t>{0, 0}));
}

// A WAV file whose format chunk says what the arguments say, holding half a
// second of a loud square wave, so that anything it played would be heard.
std::string writeWav(const testing_support::TempDir& dir, const std::string& name, uint16_t channels, uint32_t rate,
                     uint16_t blockAlign, uint16_t bits) {
    std::vector<uint8_t> data(44100, 0);
    for (size_t i = 0; i < data.size(); i += 2) data[i + 1] = (i / 200) % 2 ? 0x40 : 0xC0;
    std::vector<uint8_t> file;
    auto bytes = [&](const char* text) { file.insert(file.end(), text, text + 4); };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        for (int i = 0; i < 2; ++i) file.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    bytes("RIFF"), u32(static_cast<uint32_t>(36 + data.size())), bytes("WAVE");
    bytes("fmt "), u32(16), u16(1), u16(channels), u32(rate), u32(rate * blockAlign), u16(blockAlign), u16(bits);
    bytes("data"), u32(static_cast<uint32_t>(data.size()));
    file.insert(file.end(), data.begin(), data.end());
    const std::string path = (dir.path() / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    return path;
}

// The shape of file the format checks' tests call `what`, written to a file.
std::string writeShape(const testing_support::TempDir& dir, const std::string& what) {
    int n = 0;
    for (const sound_shapes::Shape& shape : sound_shapes::allShapes()) {
        ++n;
        if (shape.what != what) continue;
        const std::string path =
            (dir.path() / ("shape" + std::to_string(n) + shape.name.substr(shape.name.rfind('.')))).string();
        std::ofstream(path, std::ios::binary) << shape.bytes;
        return path;
    }
    ADD_FAILURE() << "no shape called " << what;
    return {};
}

// Files that would kill the player inside the decoders, or block the sound
// until something wrote to them, play nothing, and a good file asked for
// next plays as ever.
TEST(sound, FilesThatWouldCrashOrBlockPlayNothing) {
    testing_support::TempDir dir;
    struct Case {
        const char* what;
        std::string path;
        bool mp3;
    };
    const std::string pipeWav = (dir.path() / "pipe.wav").string(), pipeMp3 = (dir.path() / "pipe.mp3").string();
    ASSERT_EQ(::mkfifo(pipeWav.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(pipeMp3.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.path() / "folder.mp3");
    const std::string good = writeWav(dir, "good.wav", 2, 44100, 4, 16);
    // A MIDI header, then a chunk whose length runs far past the end: the
    // synthesizer's reader once spun on it for good, holding the device.
    const std::string runaway = (dir.path() / "runaway.mid").string();
    {
        const unsigned char head[] = {'M', 'T',  'h',  'd',  0,    0,    0,    6,    0,    0,    0, 1,
                                      1,   0xE0, 0,    0,    0,    0,    0,    0,    0,    0x2F, 0, 0xC0,
                                      0,   0,    0x90, 0x3C, 0x64, 0x81, 0x70, 0x80, 0x3C, 0x40, 0};
        const unsigned char tail[] = {0x90, 0x40, 0x64, 0x60, 0x80, 0x40, 0x40, 0, 0xFF, 0x2F, 0};
        std::ofstream out(runaway, std::ios::binary);
        out.write(reinterpret_cast<const char*>(head), sizeof head);
        out << std::string(115, '\xFF');
        out.write(reinterpret_cast<const char*>(tail), sizeof tail);
    }
    const Case cases[] = {
        {"a WAV of 0 channels", writeWav(dir, "zero channels.wav", 0, 44100, 4, 16), false},
        {"a WAV of rate 0", writeWav(dir, "zero rate.wav", 2, 0, 4, 16), false},
        {"a WAV of block align 0", writeWav(dir, "zero align.wav", 2, 44100, 0, 16), false},
        {"a WAV whose block align lies", writeWav(dir, "lying align.wav", 2, 44100, 3, 16), false},
        {"a WAV of 0 bits a sample", writeWav(dir, "zero bits.wav", 2, 44100, 4, 0), false},
        {"a named pipe called .wav", pipeWav, false},
        {"a named pipe called .mp3", pipeMp3, true},
        {"a folder called .mp3", (dir.path() / "folder.mp3").string(), true},
        {"a MIDI file whose chunks run past its end", runaway, false},
        // Through the format checks: one that sent the synthesizer's reader
        // in circles in the sound callback, and one that divided by zero.
        {"a MIDI file with a chunk before its track",
         writeShape(dir, "another chunk before a track, sending the reader in circles"), false},
        {"an AIFF file called .wav", writeShape(dir, "AIFF behind .wav"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Stereo heard = capture(dir, [&](platform::AudioOutput& audio, Listener& ears) {
            c.mp3 ? audio.playMp3(c.path, 1) : audio.playMusic(c.path);
            ears.listen(0.5);
            audio.playMusic(good);
            ears.hear(0.2);
            // A reader stuck on a pipe goes on once a writer comes and goes,
            // so that a failure ends here rather than hang the run.
            if (c.path.find("pipe") != std::string::npos) ::close(::open(c.path.c_str(), O_WRONLY | O_NONBLOCK));
            audio.stop();
        });
        const auto [first, last] = audibleSpan(heard);
        EXPECT_GT(last, first) << "the good file after it did not play";
        EXPECT_GE(seconds(first), 0.45) << "the bad file made a sound";
    }
}

// WAVs that are right play, so the check above refuses only what lies.
TEST(sound, WavsOfTheCommonShapesPlay) {
    testing_support::TempDir dir;
    struct Case {
        const char* what;
        uint16_t channels;
        uint32_t rate;
        uint16_t blockAlign, bits;
    };
    const Case cases[] = {
        {"mono 16-bit", 1, 22050, 2, 16},
        {"stereo 16-bit", 2, 44100, 4, 16},
        {"stereo 8-bit", 2, 44100, 2, 8},
        {"mono 24-bit", 1, 48000, 3, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string wav = writeWav(dir, "square.wav", c.channels, c.rate, c.blockAlign, c.bits);
        const Stereo heard = capture(dir, [&](platform::AudioOutput& audio, Listener& ears) {
            audio.playMusic(wav);
            ears.hear(0.3);
        });
        const auto [first, last] = audibleSpan(heard);
        EXPECT_GT(last, first) << "played silently";
    }
}

// The volume holds for what plays next (set before the output has even
// opened): half the volume is half the amplitude, none is silence.
TEST(sound, VolumeScalesTheMusic) {
    testing_support::TempDir dir;
    const std::string wav = writeWav(dir, "square.wav", 2, 44100, 4, 16);
    auto levelAt = [&](double volume) {
        const Stereo heard = capture(dir, [&](platform::AudioOutput& audio, Listener& ears) {
            audio.setVolume(volume);
            audio.playMusic(wav);
            if (volume > 0) {
                ears.hear(0.3);
            } else {
                ears.listen(0.6);
            }
        });
        const auto [first, last] = audibleSpan(heard);
        return last > first ? rms(heard, first, std::min(last, first + frames(0.2))) : 0.0;
    };
    const double full = levelAt(1.0), half = levelAt(0.5), none = levelAt(0.0);
    ASSERT_GT(full, 1000.0);
    EXPECT_NEAR(half / full, 0.5, 0.03);
    EXPECT_EQ(none, 0.0);
}

}  // namespace
