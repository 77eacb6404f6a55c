// SPDX-License-Identifier: GPL-3.0-or-later
// From a launch to the sound: how long `ruvomp3 a.mp3` takes until a.mp3
// sounds, and how long a launch that hands a.mp3 to a player already running
// takes until it sounds there, beside a plain start (`ruvomp3`, until its
// window is mapped) and SDL2_mixer alone started on the same file.
//
// Everything runs on one private Xvfb (no window manager) and one private
// session bus; sound goes to SDL's disk driver, one file per process, and
// "sounds" is the first frame above silence landing in it (first_sound.h).
//   plain      ruvomp3, no files: exec to the map of its window.
//   with file  ruvomp3 a.mp3, no player running: exec to the map, and to the
//              sound.
//   hand-over  a player started without files and left idle until its
//              window is up; then ruvomp3 a.mp3: exec to the launch's exit,
//              and to the sound out of the running player.
//   reference  bare_playback a.mp3: SDL2_mixer opening the device and the
//              file and playing it, with nothing else to do; exec to sound.
// The four alternate round by round, so that they share whatever the machine
// is doing. This prints figures; it never fails on them.

#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "bench/support/first_sound.h"
#include "bench/support/xvfb.h"

extern char** environ;

namespace {

using bench::Clock;
using bench::fail;
using bench::FirstSound;

constexpr int kTimeoutMs = 30000;

struct Options {
    int runs = 9;
    std::string player = PLAYER_PROGRAM;
    std::string bare = BARE_PROGRAM;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            o.runs = std::stoi(argv[++i]);
        } else {
            std::printf("usage: %s [--runs N]\n", argv[0]);
            std::exit(a == "--help" || a == "-h" ? 0 : 2);
        }
    }
    if (o.runs < 1) fail("--runs must be at least 1");
    return o;
}

// One child process, its output in a log; ended with SIGTERM when dropped.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log) {
        std::vector<char*> args, envp;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ < 0) fail("fork");
        if (pid_ == 0) {
            FILE* out = std::fopen(log.c_str(), "w");
            if (out) {
                dup2(fileno(out), 1);
                dup2(fileno(out), 2);
            }
            execve(args[0], args.data(), envp.data());
            _exit(127);
        }
    }
    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Whether it has ended, and with what status.
    bool ended(int* status = nullptr) {
        if (pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = -1;
        if (status) *status = status_;
        return pid_ < 0;
    }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 500 && !ended(); ++i) usleep(10000);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    int status_ = 0;
};

// The session bus the players meet on.
class SessionBus {
public:
    explicit SessionBus(const std::string& folder) {
        const std::string address = "unix:path=" + folder + "/bus";
        std::vector<std::string> argv = {"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                                         "--address=" + address};
        std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
        daemon_ = std::make_unique<Child>(argv, env, folder + "/bus.log");
        for (int i = 0; i < 3000 && !std::filesystem::exists(folder + "/bus"); ++i) usleep(1000);
        if (!std::filesystem::exists(folder + "/bus")) fail("dbus-daemon did not start (scripts/deps bench)");
        address_ = address;
    }
    const std::string& address() const { return address_; }

private:
    std::unique_ptr<Child> daemon_;
    std::string address_;
};

// Notes the map of each top-level window on the display.
class Screen {
public:
    explicit Screen(const std::string& display) {
        for (int attempt = 0; !dpy_ && attempt < 50; ++attempt) {
            dpy_ = XOpenDisplay(display.c_str());
            if (!dpy_) usleep(100000);
        }
        if (!dpy_) fail("cannot connect to Xvfb on " + display);
        XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
        XSync(dpy_, False);
    }
    ~Screen() { XCloseDisplay(dpy_); }

    void forget() {
        XSync(dpy_, False);
        while (XPending(dpy_)) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
        }
    }
    // Milliseconds from `start` to the next map; fails when `child` ends first.
    double awaitMap(Clock::time_point start, Child& child, const std::string& what) {
        while (bench::msSince(start) < kTimeoutMs) {
            while (XPending(dpy_)) {
                XEvent ev;
                XNextEvent(dpy_, &ev);
                if (ev.type == MapNotify) return bench::msSince(start);
            }
            if (child.ended()) fail(what + " ended before showing a window");
            pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
            poll(&p, 1, 5);
        }
        fail(what + " showed no window in time");
    }

private:
    Display* dpy_ = nullptr;
};

struct Figures {
    std::vector<double> plainMap, fileMap, fileSound, handExit, handSound, bareSound;
};

class Bench {
public:
    Bench(const Options& options, const std::string& folder, const std::string& display, const std::string& bus)
        : options_(options), folder_(folder), screen_(display) {
        static const char* const dropped[] = {"DISPLAY",         "WAYLAND_DISPLAY",   "QT_QPA_PLATFORM",
                                              "SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "DBUS_SESSION_BUS_ADDRESS",
                                              "XDG_RUNTIME_DIR", "XAUTHORITY"};
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (std::find(std::begin(dropped), std::end(dropped), name) == std::end(dropped)) env_.push_back(entry);
        }
        std::filesystem::create_directories(folder + "/run");
        for (const std::string& extra :
             {"DISPLAY=" + display, std::string("QT_QPA_PLATFORM=xcb"), "DBUS_SESSION_BUS_ADDRESS=" + bus,
              "XDG_RUNTIME_DIR=" + folder + "/run", std::string("SDL_AUDIODRIVER=disk")})
            env_.push_back(extra);
        mp3_ = folder + "/a.mp3";
        const std::string make = "sox -n -r 44100 -c 2 -b 16 '" + folder + "/a.wav' synth 3 sine 440 gain -6 && sox '" +
                                 folder + "/a.wav' '" + mp3_ + "'";
        if (std::system(make.c_str()) != 0) fail("sox could not make the MP3 (scripts/deps bench installs it)");
    }

    void round(Figures& f) {
        plain(f);
        withFile(f);
        handOver(f);
        bare(f);
    }

private:
    std::vector<std::string> envWith(const std::string& heard) {
        auto env = env_;
        env.push_back("SDL_DISKAUDIOFILE=" + heard);
        return env;
    }
    std::string fresh(const std::string& name) {
        const std::string path = folder_ + "/" + name;
        std::filesystem::remove(path);
        return path;
    }
    static void awaitSound(FirstSound& sound, Child& child, const std::string& what) {
        if (!sound.wait(kTimeoutMs) || child.ended()) fail(what + ": nothing sounded in time");
    }

    void plain(Figures& f) {
        screen_.forget();
        const auto start = Clock::now();
        Child player({options_.player}, envWith(fresh("plain.raw")), folder_ + "/plain.log");
        f.plainMap.push_back(screen_.awaitMap(start, player, "the plain start"));
    }

    void withFile(Figures& f) {
        screen_.forget();
        const std::string heard = fresh("file.raw");
        const auto start = Clock::now();
        FirstSound sound(heard, start);
        Child player({options_.player, mp3_}, envWith(heard), folder_ + "/file.log");
        f.fileMap.push_back(screen_.awaitMap(start, player, "ruvomp3 a.mp3"));
        awaitSound(sound, player, "ruvomp3 a.mp3");
        f.fileSound.push_back(sound.ms());
    }

    void handOver(Figures& f) {
        screen_.forget();
        const std::string heard = fresh("running.raw");
        Child running({options_.player}, envWith(heard), folder_ + "/running.log");
        screen_.awaitMap(Clock::now(), running, "the running player");
        // Settled as a player left open is: its bus names taken.
        usleep(500000);
        const auto start = Clock::now();
        FirstSound sound(heard, start);
        Child launch({options_.player, mp3_}, envWith(fresh("launch.raw")), folder_ + "/launch.log");
        int status = 0;
        while (!launch.ended(&status) && bench::msSince(start) < kTimeoutMs) usleep(500);
        if (!launch.ended() || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            fail("the hand-over launch did not end with status 0 (see " + folder_ + "/launch.log)");
        f.handExit.push_back(bench::msSince(start));
        awaitSound(sound, running, "the hand-over");
        f.handSound.push_back(sound.ms());
    }

    void bare(Figures& f) {
        const std::string heard = fresh("bare.raw");
        const auto start = Clock::now();
        FirstSound sound(heard, start);
        Child player({options_.bare, mp3_, "30"}, envWith(heard), folder_ + "/bare.log");
        awaitSound(sound, player, "SDL2_mixer alone");
        f.bareSound.push_back(sound.ms());
    }

    const Options& options_;
    std::string folder_;
    Screen screen_;
    std::vector<std::string> env_;
    std::string mp3_;
};

void row(const char* what, const std::vector<double>& ms, const std::vector<double>& reference) {
    std::printf("  %-44s %8.1f %8.1f %7.2fx\n", what, bench::median(ms), bench::minimum(ms),
                bench::median(ms) / bench::median(reference));
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Options options = parse(argc, argv);
        testing_support::ScratchFolder scratch("bench-open-files");
        const std::string folder = scratch.path().string();
        bench::Xvfb xvfb;
        SessionBus bus(folder);
        Bench bench(options, folder, xvfb.display(), bus.address());
        Figures f;
        for (int r = 0; r < options.runs; ++r) bench.round(f);

        std::printf("From a launch to the sound, %d rounds on Xvfb, SDL's disk driver (ms)\n", options.runs);
        std::printf("  %-44s %8s %8s %8s\n", "", "median", "min", "/plain");
        row("plain start (ruvomp3): window mapped", f.plainMap, f.plainMap);
        row("ruvomp3 a.mp3: window mapped", f.fileMap, f.plainMap);
        row("ruvomp3 a.mp3: sound", f.fileSound, f.plainMap);
        row("hand-over to a running player: launch ended", f.handExit, f.plainMap);
        row("hand-over to a running player: sound", f.handSound, f.plainMap);
        row("SDL2_mixer alone on a.mp3: sound", f.bareSound, f.plainMap);
        std::printf("  ruvomp3 a.mp3 sounds %.1f ms after SDL2_mixer alone would; a hand-over %.1f ms after.\n",
                    bench::median(f.fileSound) - bench::median(f.bareSound),
                    bench::median(f.handSound) - bench::median(f.bareSound));
        double load[3] = {};
        if (getloadavg(load, 3) == 3)
            std::printf("  load average at the end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_open_files: %s\n", e.what());
        return 1;
    }
    return 0;
}
