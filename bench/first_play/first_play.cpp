// SPDX-License-Identifier: GPL-3.0-or-later
// The first play of a run: from the double-click on a list item to the first
// sound out of SDL's disk driver, for an MP3 and a MIDI file, beside SDL_mixer
// alone playing the same file on a device it already holds open.
//
// Each round is a process of its own, since only a run's first play pays for
// the sound module, the device and the decoder's first use:
//   player     offscreen, the real main window and sound output; the list is
//              loaded with the 打开mp3列表 button (a dialog that answers at
//              once), the user then takes half a second to reach the item and
//              double-clicks it. A 10 ms timer meanwhile notes the event
//              loop's gaps, until 200 ms after the first sound.
//   reference  SDL_mixer opened on the same driver, with the same format and
//              sound bank, then timed from Mix_LoadMUS to the first sound: the
//              least any player on this device can take to start that file.
// "The first sound" is the moment the first frame above silence lands in the
// driver's file, seen by a thread that reads the file every millisecond; the
// driver writes 2048 frames (46 ms) at a time, on either side alike.
// The two alternate round by round, so that they share whatever the machine is
// doing. This prints figures; it never fails on them.

#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/player.h"
#include "bench/support/bench_support.h"
#include "bench/support/first_sound.h"
#include "bench/support/loop_probe.h"
#include "platform/desktop/audio.h"
#include "platform/ui/fonts.h"
#include "playlist/playlist_records.h"
#include "tests/support/fakes.h"
#include "tests/support/midi.h"
#include "tests/support/pcm.h"

namespace {

using bench::Clock;
using bench::fail;
using bench::FirstSound;
using bench::median;
using bench::minimum;

struct Options {
    int runs = 7;
    int userMoveMs = 500;
    // The bank the player picks first where there is one, so that both sides
    // read the same bank.
    std::string soundBank = std::filesystem::exists("/usr/share/sounds/sf2/default-GM.sf2")
                                ? "/usr/share/sounds/sf2/default-GM.sf2"
                                : "/usr/share/sounds/sf2/TimGM6mb.sf2";
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            o.runs = std::stoi(argv[++i]);
        } else if (a == "--move-ms" && i + 1 < argc) {
            o.userMoveMs = std::stoi(argv[++i]);
        } else {
            std::printf("usage: %s [--runs N] [--move-ms MS]\n", argv[0]);
            std::exit(a == "--help" || a == "-h" ? 0 : 2);
        }
    }
    if (o.runs < 1) fail("--runs must be at least 1");
    return o;
}

struct Outcome {
    double firstSoundMs = -1, worstGapMs = 0;
};

void useDiskDriver(const std::string& file) {
    std::remove(file.c_str());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
}

Outcome playerRound(const Options& options, const std::string& list, const std::string& heardFile) {
    useDiskDriver(heardFile);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "bench_first_play";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    ui::applyDefaultFont();

    auto audio = platform::openSdlAudio();
    testing_support::FakeClock clock;
    platform::RecordFile recordFile;
    testing_support::FakeDialogs dialogs;
    dialogs.answers.push_back(list);
    app::播放器 player(app::服务{*audio, clock, recordFile, dialogs});
    player.结束 = [] {};
    player.启动();
    auto& w = player.窗体();
    w.窗口.show();
    QCoreApplication::processEvents();

    QTest::mouseClick(w.打开mp3列表按钮.widget(), Qt::LeftButton);
    if (w.列表框1.count() != 1) fail("the list did not load");
    // The user's way from the button to the item.
    bench::runUntil([] { return false; }, [] {}, options.userMoveMs, 0);

    auto* view = static_cast<QAbstractItemView*>(w.列表框1.widget());
    const QPoint item = view->visualRect(view->model()->index(0, 0)).center();
    std::optional<FirstSound> sound;
    Outcome out;
    const bench::LoopProbe probe = bench::runUntil([&] { return sound && sound->heard(); },
                                                   [&] {
                                                       sound.emplace(heardFile, Clock::now());
                                                       // As the window system reports a double-click:
                                                       // a click, then a press that is the double-click.
                                                       QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item);
                                                       QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, item);
                                                   },
                                                   10'000, 200);
    if (!sound->heard())
        fail("the player made no sound within 10 s (current item " + std::to_string(w.列表框1.currentIndex()) +
             ", driver \"" + audio->driver() + "\")");
    out.firstSoundMs = sound->ms();
    out.worstGapMs = probe.worstGapMs();
    if (audio->driver() != "disk") fail("the player did not play into the disk driver");
    return out;
}

Outcome referenceRound(const Options& options, const std::string& track, const std::string& heardFile) {
    useDiskDriver(heardFile);
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 2048) != 0)
        fail(std::string("SDL_mixer: ") + SDL_GetError());
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_MID);
    Mix_SetSoundFonts(options.soundBank.c_str());
    // As long as the player's user takes, so that both find the device
    // running.
    std::this_thread::sleep_for(std::chrono::milliseconds(options.userMoveMs));
    Outcome out;
    {
        FirstSound sound(heardFile, Clock::now());
        Mix_Music* music = Mix_LoadMUS(track.c_str());
        if (!music || Mix_PlayMusic(music, 1) != 0) fail(std::string("SDL_mixer cannot play ") + track);
        if (!sound.wait(10'000)) fail("SDL_mixer made no sound within 10 s");
        out.firstSoundMs = sound.ms();
        Mix_HaltMusic();
        Mix_FreeMusic(music);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
    return out;
}

// Runs `round` in a child process and reads back what it measured.
template <typename Round>
Outcome inChild(Round round) {
    int channel[2];
    if (::pipe(channel) != 0) fail("pipe");
    const pid_t child = ::fork();
    if (child < 0) fail("fork");
    if (child == 0) {
        ::close(channel[0]);
        int status = 0;
        Outcome out;
        try {
            out = round();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "first_play: %s\n", e.what());
            status = 1;
        }
        if (::write(channel[1], &out, sizeof out) != sizeof out) status = 1;
        ::_exit(status);
    }
    ::close(channel[1]);
    Outcome out;
    const bool read = ::read(channel[0], &out, sizeof out) == sizeof out;
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("a round failed");
    return out;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

int main(int argc, char** argv) try {
    const Options options = parse(argc, argv);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::TempDir dir("bench-first-play");
    const std::string wav = dir.str() + "/sweep.wav", mp3 = dir.str() + "/tune.mp3", mid = dir.str() + "/tune.mid";
    // Sound from the very first frame, so that the file's own lead-in of
    // silence does not count.
    const std::string make =
        "sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth 3 sine 440 gain -6 && sox '" + wav + "' '" + mp3 + "'";
    if (std::system(make.c_str()) != 0) fail("sox could not make the MP3 (scripts/deps bench installs it)");
    testing_support::writeMidi(mid);

    struct Kind {
        const char* label;
        std::string track, list;
        std::vector<Outcome> player, reference;
    };
    std::vector<Kind> kinds = {{"MP3", mp3, dir.str() + "/mp3.qvl", {}, {}},
                               {"MIDI", mid, dir.str() + "/mid.qvl", {}, {}}};
    platform::RecordFile recordFile;
    for (Kind& kind : kinds) {
        if (!playlist::写列表文件(recordFile, kind.list, {kind.track})) fail("cannot write " + kind.list);
    }
    const std::string heard = dir.str() + "/heard.raw";
    for (Kind& kind : kinds) {
        // One unrecorded round each, for the page cache.
        for (int run = -1; run < options.runs; ++run) {
            const Outcome reference = inChild([&] { return referenceRound(options, kind.track, heard); });
            const Outcome player = inChild([&] { return playerRound(options, kind.list, heard); });
            if (run < 0) continue;
            kind.reference.push_back(reference);
            kind.player.push_back(player);
        }
    }

    std::printf("first_play: %d rounds each, a fresh process a round; the user double-clicks %d ms after the list\n"
                "has loaded; SDL's disk driver, 44100 Hz stereo, 2048-frame buffers\n\n",
                options.runs, options.userMoveMs);
    std::printf("%-6s %21s %21s %14s   %s\n", "", "reference ms", "player ms", "", "");
    std::printf("%-6s %10s %10s %10s %10s %14s   %s\n", "file", "median", "min", "median", "min", "worst gap ms",
                "bars: first sound within 150 ms, no gap over 50 ms");
    bool allMet = true;
    for (const Kind& kind : kinds) {
        std::vector<double> reference, player, gaps;
        for (const Outcome& o : kind.reference) reference.push_back(o.firstSoundMs);
        for (const Outcome& o : kind.player) {
            player.push_back(o.firstSoundMs);
            gaps.push_back(o.worstGapMs);
        }
        const double worst = *std::max_element(gaps.begin(), gaps.end());
        const bool met = median(player) <= 150 && worst <= 50;
        allMet = allMet && met;
        std::printf("%-6s %10.1f %10.1f %10.1f %10.1f %14.1f   %s\n", kind.label, median(reference), minimum(reference),
                    median(player), minimum(player), worst, verdict(met));
    }
    std::printf("\nbars, on medians (the gap: the worst of every round): %s\n", verdict(allMet));
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "first_play: %s\n", e.what());
    return 1;
}
