// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the player against a bare Qt window of the same size, on one
// private Xvfb with no window manager.
//
// For each run: stamp CLOCK_MONOTONIC, fork and exec the program, and watch
// the root window (SubstructureNotify for the map of the top-level window,
// and a Damage object for the first pixels drawn into it). After a short
// settle the child gets SIGTERM, and wait4() gives its peak RSS.
//
// The programs alternate, round after round, so that they share whatever
// the machine is doing. This prints figures; it never fails on them.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/xvfb.h"
#include "tests/support/scratch_folder.h"

// Each program start is turned into one set of timings and memory figures, and the programs are
// then compared by their medians. The main function parses the options, describes the programs as
// variants and hands them one at a time to a single Harness, which keeps one X connection for the
// whole session. Each run yields a Sample, stored by variant; summarise reduces these to one
// Summary per variant, and the ratios are taken against the first. The Harness must subscribe to
// the root window before a child starts, and runs must not overlap, because the events carry no
// mark of which child caused them. Errors are thrown and end the benchmark.
extern char** environ;

namespace {

using bench::Xvfb;

// The monotonic clock is not moved by changes to the system's date, so differences stay
// meaningful. A reading of 2 s and 500,000,000 ns gives 2500.0.
double nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The two program paths come from macros that the build must define as strings; the command line
// can replace them.
struct Options {
    int runs = 15;
    int settleMs = 500;
    int timeoutMs = 30000;
    std::string player = PLAYER_PROGRAM;
    std::string bare = BARE_PROGRAM;
    bool trace = false;
};

struct Variant {
    std::string label;
    std::string program;
    std::vector<std::string> extraEnv;  // NAME=value, on top of the common set
};

// Both times count from just before the fork, so process creation and loading are included.
struct Sample {
    double mapMs = 0;
    double paintMs = 0;
    double rssMiB = 0;
    double cpuMs = 0;  // user + system, to the end of the settle
};

// Throwing, rather than exiting, lets the destructors of the harness, the server and the scratch
// folder run before main prints the message.
[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

// The child's environment: ours, less whatever could point it at another
// display, platform or sound driver.
std::vector<std::string> childEnvironment(const std::string& display, const Variant& variant) {
    // Names are compared whole, so a variable that merely begins with one of these is kept.
    static const char* const dropped[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SDL_AUDIODRIVER",
                                          "XAUTHORITY"};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        // "DISPLAY=:0" gives "DISPLAY"; an entry with no equals sign is taken whole as the name.
        std::string name = entry.substr(0, entry.find('='));
        if (std::find(std::begin(dropped), std::end(dropped), name) == std::end(dropped)) env.push_back(entry);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("QT_QPA_PLATFORM=xcb");
    // Nothing here replaces an earlier entry: a variable set by a variant should also be in the
    // dropped list, as SDL_AUDIODRIVER is, or the child may receive it twice.
    for (const auto& extra : variant.extraEnv) env.push_back(extra);
    return env;
}

// A window can vanish between its MapNotify and our question about it.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// Right and bottom edges are exclusive, so rectangles that only touch do not count. For a window
// 295 wide at x = 0, damage starting at x = 295 misses and at x = 294 can hit.
bool intersects(const XRectangle& a, int x, int y, int w, int h) {
    return a.x < x + w && x < a.x + a.width && a.y < y + h && y < a.y + a.height;
}

// A file that cannot be opened gives an empty string, so building an error message from the log
// does not itself fail.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Holds the options by reference, so they must outlive it.
class Harness {
public:
    Harness(const Options& options, const std::string& display, const std::string& workDir)
        : options_(options), display_(display), workDir_(workDir) {
        // The server may not accept connections yet: up to 50 tries, 100 ms apart, allow it about
        // five seconds.
        for (int attempt = 0; !dpy_ && attempt < 50; ++attempt) {
            dpy_ = XOpenDisplay(display.c_str());
            if (!dpy_) usleep(100000);
        }
        if (!dpy_) fail("cannot connect to Xvfb on " + display);
        // Xlib's default handler would end the whole benchmark on such an error. The handler is
        // set for the process, not for this connection alone.
        XSetErrorHandler(ignoreXErrors);
        // Keeps the connection's socket from being inherited by the programs under test.
        fcntl(ConnectionNumber(dpy_), F_SETFD, FD_CLOEXEC);
        root_ = DefaultRootWindow(dpy_);
        int errorBase = 0;
        // The server assigns extension event numbers at run time, so damage events can only be
        // recognised relative to this base.
        if (!XDamageQueryExtension(dpy_, &damageEventBase_, &errorBase)) fail("Xvfb has no DAMAGE extension");
        // Watching before any child exists: nothing it maps or draws can be missed.
        XSelectInput(dpy_, root_, SubstructureNotifyMask);
        // Raw rectangles report every drawing operation, even over an area already damaged, so the
        // damage need not be cleared between runs.
        XDamageCreate(dpy_, root_, XDamageReportRawRectangles);
        // Waits until the server has handled both requests; merely queued, they could take effect
        // after the first child had drawn.
        XSync(dpy_, False);
    }
    ~Harness() {
        if (dpy_) XCloseDisplay(dpy_);
    }

    Sample run(const Variant& variant) {
        // Leftover events must go first, or an old map could be taken for this child's window.
        drain();
        std::vector<std::string> env = childEnvironment(display_, variant);
        std::vector<char*> envp;
        // These pointers refer into the strings of env, which must stay unchanged until execve;
        // the list ends with a null pointer.
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = variant.program;
        char* argv[] = {program.data(), nullptr};
        const std::string logPath = workDir_ + "/child.log";
        // Truncated for each run, so an error message quotes only the current child's output.
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        int null = open("/dev/null", O_RDONLY | O_CLOEXEC);

        const double start = nowMs();
        pid_t pid = fork();
        if (pid < 0) fail("fork");
        if (pid == 0) {
            // The copies made by dup2 do not inherit close-on-exec, so descriptors 0 to 2 survive
            // execve while the originals close.
            dup2(null, 0);
            dup2(log, 1);
            dup2(log, 2);
            if (chdir(workDir_.c_str()) != 0) _exit(126);
            execve(argv[0], argv, envp.data());
            // Reached only if execve fails. Using _exit avoids flushing the parent's copied stdio
            // buffers or running its exit handlers; 127 then shows up in the error message as the
            // exit code.
            _exit(127);
        }
        close(log);
        close(null);

        Sample sample;
        Window window = 0;
        int wx = 0, wy = 0, ww = 0, wh = 0;
        bool painted = false;
        rusage usage{};
        int status = 0;
        bool reaped = false;
        // Polls without blocking and remembers success, because a child can be waited for only
        // once. The successful call also fills status and usage, which are read later.
        auto childGone = [&] { return reaped = reaped || wait4(pid, &status, WNOHANG, &usage) == pid; };
        // For a child not yet reaped: kills it and waits, so none is left running, then throws and
        // does not return.
        auto abandon = [&](const std::string& why) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            fail(variant.label + ": " + why + "\n--- its output ---\n" + readFile(logPath));
        };

        while (!painted) {
            // Events already read into Xlib's queue do not make the socket readable, so the queue
            // must be emptied before poll, or they would sit until its time-out.
            while (XPending(dpy_)) {
                XEvent ev;
                XNextEvent(dpy_, &ev);
                const double t = nowMs() - start;
                // The first window mapped directly under the root is taken as the program's
                // window; later maps are only traced.
                if (ev.type == MapNotify && ev.xmap.event == root_ && !window) {
                    window = ev.xmap.window;
                    sample.mapMs = t;
                    XWindowAttributes a{};
                    // A top-level window's position is relative to the root, the same coordinates
                    // the damage areas use.
                    if (XGetWindowAttributes(dpy_, window, &a)) {
                        wx = a.x, wy = a.y, ww = a.width, wh = a.height;
                    }
                    if (options_.trace) std::printf("  %8.1f ms  map 0x%lx %dx%d%+d%+d\n", t, window, ww, wh, wx, wy);
                } else if (ev.type == damageEventBase_ + XDamageNotify) {
                    const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(ev);
                    if (options_.trace)
                        std::printf("  %8.1f ms  damage %dx%d%+d%+d\n", t, d.area.width, d.area.height, d.area.x,
                                    d.area.y);
                    // Damage before the map, or wholly outside the window, does not count as its
                    // first paint.
                    if (window && intersects(d.area, wx, wy, ww, wh)) {
                        sample.paintMs = t;
                        painted = true;
                    }
                } else if (options_.trace && ev.type == MapNotify) {
                    std::printf("  %8.1f ms  map 0x%lx (another)\n", t, ev.xmap.window);
                }
            }
            if (painted) break;
            if (childGone()) {
                std::string how = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                                      : "exit code " + std::to_string(WEXITSTATUS(status));
                fail(variant.label + ": ended before drawing its window (" + how + ")\n--- its output ---\n" +
                     readFile(logPath));
            }
            if (nowMs() - start > options_.timeoutMs) abandon("no window drawn within the time-out");
            // Wakes as soon as the server sends something; the 20 ms limit lets the loop notice an
            // ended child or the time-out when no events come.
            pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
            poll(&p, 1, 20);
        }

        // Whatever the program allocates just after its first frame (timers,
        // the sound thread) belongs to its start-up footprint too.
        usleep(options_.settleMs * 1000);
        if (childGone()) fail(variant.label + ": ended by itself after drawing\n" + readFile(logPath));
        kill(pid, SIGTERM);
        // Allows up to about five seconds, in 10 ms steps, for an orderly exit.
        for (int i = 0; i < 500 && !childGone(); ++i) usleep(10000);
        if (!reaped) abandon("ignored SIGTERM");
        // Linux gives ru_maxrss in KiB: 51200 becomes 50.0 MiB.
        sample.rssMiB = usage.ru_maxrss / 1024.0;
        sample.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        waitForDestroy(window);
        return sample;
    }

private:
    // XSync brings in the events of everything requested so far and, with False, keeps them queued
    // for the loop to discard.
    void drain() {
        XSync(dpy_, False);
        while (XPending(dpy_)) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
        }
    }

    // The next run must not see the repaint of the screen under this window.
    void waitForDestroy(Window window) {
        // Gives up quietly after two seconds, as the figures are already taken.
        const double until = nowMs() + 2000;
        while (nowMs() < until) {
            while (XPending(dpy_)) {
                XEvent ev;
                XNextEvent(dpy_, &ev);
                if (ev.type == DestroyNotify && ev.xdestroywindow.window == window) {
                    // Leaves time for the repaint's damage events to arrive before they are thrown
                    // away.
                    usleep(20000);
                    drain();
                    return;
                }
            }
            pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
            poll(&p, 1, 20);
        }
    }

    const Options& options_;
    std::string display_;
    std::string workDir_;
    Display* dpy_ = nullptr;
    Window root_ = 0;
    int damageEventBase_ = 0;
};

// Sorts its own copy and needs at least one value. 30, 10, 20 gives 20; 10, 20, 30, 40 gives 25,
// the mean of the middle two.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

struct Summary {
    double mapMedian, mapMin, paintMedian, paintMin, rssMedian, rssMax, cpuMedian;
};

// The result is filled by position, so its order must match the fields of Summary.
Summary summarise(const std::vector<Sample>& samples) {
    std::vector<double> map, paint, rss, cpu;
    for (const auto& s : samples) {
        map.push_back(s.mapMs);
        paint.push_back(s.paintMs);
        rss.push_back(s.rssMiB);
        cpu.push_back(s.cpuMs);
    }
    // clang-format off
    return {median(map),  minimum(map), median(paint), minimum(paint),
            median(rss),  *std::max_element(rss.begin(), rss.end()), median(cpu)};
    // clang-format on
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Advances the loop's own index, so the value is not then parsed as an option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) fail(a + " needs a value");
            return argv[++i];
        };
        // clang-format off
        if (a == "--runs") o.runs = std::stoi(value());
        else if (a == "--settle-ms") o.settleMs = std::stoi(value());
        else if (a == "--timeout-ms") o.timeoutMs = std::stoi(value());
        else if (a == "--player") o.player = value();
        else if (a == "--bare") o.bare = value();
        else if (a == "--trace") o.trace = true;
        else {
            std::printf(
                "usage: %s [--runs N] [--settle-ms MS] [--timeout-ms MS] [--player PATH] [--bare PATH] [--trace]\n"
                "  --trace prints every map and damage event of every run\n",
                argv[0]);
            std::exit(a == "--help" || a == "-h" ? 0 : 2);
        }
        // clang-format on
    }
    // Medians and extremes of an empty list are undefined, and the warm-up round adds no samples.
    if (o.runs < 1) fail("--runs must be at least 1");
    // The children start in a scratch folder, so a relative path would miss.
    o.player = std::filesystem::absolute(o.player);
    o.bare = std::filesystem::absolute(o.bare);
    return o;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

int main(int argc, char** argv) try {
    const Options options = parse(argc, argv);
    // Line buffering shows progress at once even when the output goes to a pipe or file.
    setvbuf(stdout, nullptr, _IOLBF, 0);

    const testing_support::ScratchFolder workDir("bench-startup");

    // The order matters: the report below reads index 0 as the baseline, 1 as the player and 2 as
    // the dummy-sound player.
    const std::vector<Variant> variants = {
        {"bare Qt window", options.bare, {}},
        {"ruvomp3", options.player, {}},
        {"ruvomp3, SDL_AUDIODRIVER=dummy", options.player, {"SDL_AUDIODRIVER=dummy"}},
    };
    std::vector<std::vector<Sample>> samples(variants.size());
    {
        // Declared before the harness, so at the end of the block the X connection closes before
        // the server goes.
        Xvfb server;
        Harness harness(options, server.display(), workDir.str());
        std::printf("startup: %d runs of each program on Xvfb %s, no window manager, settle %d ms\n", options.runs,
                    server.display().c_str(), options.settleMs);
        // One unrecorded round, so that no program pays alone for cold
        // caches and a server that has not drawn anything yet.
        if (options.trace) std::printf("warm-up round, not recorded\n");
        for (const auto& v : variants) {
            if (options.trace) std::printf("%s\n", v.label.c_str());
            harness.run(v);
        }
        for (int round = 0; round < options.runs; ++round) {
            for (size_t k = 0; k < variants.size(); ++k) {
                // Rotates who goes first, so no program always follows the same start of a round:
                // 0, 1, 2, then 1, 2, 0, then 2, 0, 1.
                const size_t which = (round + k) % variants.size();
                if (options.trace) std::printf("round %d, %s\n", round + 1, variants[which].label.c_str());
                samples[which].push_back(harness.run(variants[which]));
            }
        }
    }

    std::vector<Summary> s;
    for (const auto& v : samples) s.push_back(summarise(v));
    const Summary& bare = s[0];

    // CPU time is less shaken by other load than wall time, so it shows
    // whether a difference is the program's own work or waiting.
    std::printf("\n%-32s %21s %21s %18s %8s\n", "", "to window mapped, ms", "to first paint, ms", "peak RSS, MiB",
                "CPU ms");
    std::printf("%-32s %10s %10s %10s %10s %9s %8s %8s   %s\n", "program", "median", "min", "median", "min", "median",
                "max", "median", "vs bare: map, paint, RSS");
    for (size_t k = 0; k < variants.size(); ++k) {
        std::printf("%-32s %10.1f %10.1f %10.1f %10.1f %9.1f %8.1f %8.0f", variants[k].label.c_str(), s[k].mapMedian,
                    s[k].mapMin, s[k].paintMedian, s[k].paintMin, s[k].rssMedian, s[k].rssMax, s[k].cpuMedian);
        if (k > 0)
            std::printf("   %.2fx, %.2fx, %+.1f MiB", s[k].mapMedian / bare.mapMedian,
                        s[k].paintMedian / bare.paintMedian, s[k].rssMedian - bare.rssMedian);
        std::printf("\n");
    }

    const Summary& player = s[1];
    // With medians of 100 ms for the bare window and 140 ms for the player this is 1.40, within
    // the bar of 1.50.
    const double mapRatio = player.mapMedian / bare.mapMedian;
    const double paintRatio = player.paintMedian / bare.paintMedian;
    // Memory is judged by difference, not ratio; a negative value means the player used less.
    const double rssExtra = player.rssMedian - bare.rssMedian;
    std::printf("\nbars, for ruvomp3 as started by a user (SDL_AUDIODRIVER unset), on medians:\n");
    std::printf("  start-up to window mapped  %5.2fx bare  (at most 1.50x)     %s\n", mapRatio,
                verdict(mapRatio <= 1.5));
    std::printf("  start-up to first paint    %5.2fx bare  (at most 1.50x)     %s\n", paintRatio,
                verdict(paintRatio <= 1.5));
    std::printf("  peak RSS                   %+5.1f MiB over bare  (at most +15 MiB)  %s\n", rssExtra,
                verdict(rssExtra <= 15));
    // Both rows run the same program, so subtracting leaves the effect of the driver setting;
    // positive figures mean the run without it cost more.
    const Summary& dummy = s[2];
    std::printf("\nfailed sound-device probe (ruvomp3 minus its SDL_AUDIODRIVER=dummy row): %+.1f ms to map, %+.1f ms "
                "to paint, %+.1f MiB\n",
                player.mapMedian - dummy.mapMedian, player.paintMedian - dummy.paintMedian,
                player.rssMedian - dummy.rssMedian);
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "startup: %s\n", e.what());
    return 1;
}
