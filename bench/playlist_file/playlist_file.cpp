// SPDX-License-Identifier: GPL-3.0-or-later
// Saving and loading playlist files of 10,000 to 1,000,000 paths, beside the
// same paths written and read as a plain text file with the standard library.
//
//   floor save  the paths, one a line, written to a temporary file beside the
//               target, fsynced, renamed over the target, the folder fsynced:
//               the same steps that make the player's save safe.
//   floor load  that text file read back into a vector of strings.
//   save, load  playlist::写列表文件 and 读列表文件 on one platform::RecordFile.
//
// The four alternate round by round, so that they share whatever the machine
// is doing. A side run that is not timed then watches one save of the largest
// list: how many commits SQLite makes, how many rows change, the journal mode,
// and how many times anything in the process syncs a file.
// Then the same files are loaded through the window, as 载入播放列表 does
// once its dialog has closed (offscreen, the real main window): how long until
// the list shows them, the longest the event loop stalled meanwhile (a 10 ms
// timer's worst gap), and what the list holds in memory per item.
// This prints figures; it never fails on them.

#include <dlfcn.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>

#include "app/player.h"
#include "bench/support/bench_support.h"
#include "bench/support/loop_probe.h"
#include "platform/ui/fonts.h"
#include "playlist/playlist_file.h"
#include "tests/support/fakes.h"

// ---- What a save does, seen from outside the player's code
//
// The bench defines these C functions itself, so the player's code and the
// SQLite library call them instead of the real ones, which they then call.
// Counting costs an increment; the SQLite hooks are only set in the side run.

namespace watch {
std::atomic<int> fsyncs{0}, fdatasyncs{0};
bool sqlite = false;  // set hooks on the connections opened from now on
int opened = 0, commits = 0, begins = 0, commitStatements = 0, inserts = 0;
long long totalChanges = 0;
std::string journalMode;

template <typename F>
F real(const char* name) {
    void* f = dlsym(RTLD_NEXT, name);
    if (!f) std::abort();
    return reinterpret_cast<F>(f);
}

int onCommit(void*) {
    ++commits;
    return 0;  // let it commit
}

int onTrace(unsigned type, void*, void*, void* sql) {
    if (type != SQLITE_TRACE_STMT) return 0;
    const char* text = static_cast<const char*>(sql);
    // A trace of a statement run by sqlite3_exec shows the whole text, which
    // may hold several statements; count each.
    for (const char* at = text; (at = strcasestr(at, "BEGIN")); ++at) ++begins;
    for (const char* at = text; (at = strcasestr(at, "COMMIT")); ++at) ++commitStatements;
    if (strncasecmp(text, "INSERT INTO records", 19) == 0) ++inserts;
    return 0;
}

// Before a written file's connection closes: what it changed and how.
void beforeClose(sqlite3* db) {
    if (!sqlite || !db || sqlite3_db_readonly(db, "main") != 0) return;
    totalChanges = sqlite3_total_changes64(db);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        journalMode = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
}
}  // namespace watch

extern "C" {

int fsync(int fd) {
    static const auto next = watch::real<int (*)(int)>("fsync");
    ++watch::fsyncs;
    return next(fd);
}

int fdatasync(int fd) {
    static const auto next = watch::real<int (*)(int)>("fdatasync");
    ++watch::fdatasyncs;
    return next(fd);
}

int sqlite3_open_v2(const char* name, sqlite3** db, int flags, const char* vfs) {
    static const auto next = watch::real<int (*)(const char*, sqlite3**, int, const char*)>("sqlite3_open_v2");
    const int result = next(name, db, flags, vfs);
    if (watch::sqlite && result == SQLITE_OK && (flags & SQLITE_OPEN_READWRITE)) {
        ++watch::opened;
        sqlite3_commit_hook(*db, watch::onCommit, nullptr);
        sqlite3_trace_v2(*db, SQLITE_TRACE_STMT, watch::onTrace, nullptr);
    }
    return result;
}

int sqlite3_close(sqlite3* db) {
    static const auto next = watch::real<int (*)(sqlite3*)>("sqlite3_close");
    watch::beforeClose(db);
    return next(db);
}

int sqlite3_close_v2(sqlite3* db) {
    static const auto next = watch::real<int (*)(sqlite3*)>("sqlite3_close_v2");
    watch::beforeClose(db);
    return next(db);
}

}  // extern "C"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::fail;
using bench::median;
using bench::minimum;
using bench::msSince;

std::vector<std::string> playlistOf(int count) {
    std::vector<std::string> items;
    items.reserve(static_cast<size_t>(count));
    char path[128];
    for (int i = 0; i < count; ++i) {
        std::snprintf(path, sizeof path, "/home/user/音乐/专辑 %d/第 %d 首 song.mp3", i / 12 + 1, i % 12 + 1);
        items.push_back(path);
    }
    return items;
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) fail("cannot sync " + folder);
    ::close(fd);
}

void floorSave(const std::string& folder, const std::string& target, const std::vector<std::string>& items) {
    std::string temp = folder + "/.floor.XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) fail("mkstemp");
    FILE* out = ::fdopen(fd, "w");
    for (const std::string& item : items) {
        std::fwrite(item.data(), 1, item.size(), out);
        std::fputc('\n', out);
    }
    const bool ok = std::fflush(out) == 0 && ::fsync(fd) == 0;
    std::fclose(out);
    if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) fail("the plain save failed");
    syncFolder(folder);
}

std::vector<std::string> floorLoad(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> items;
    for (std::string line; std::getline(in, line);) items.push_back(std::move(line));
    return items;
}

struct Round {
    double floorSaveMs, saveMs, floorLoadMs, loadMs;
};

struct WindowRound {
    double loadMs, worstGapMs, bytesPerItem;
};

// Loads `file` into the main window's list `runs` times (and once more,
// unrecorded, which also checks what it shows).
std::vector<WindowRound> loadThroughWindow(app::播放器& player, const std::string& file,
                                           const std::vector<std::string>& items, int runs) {
    auto& list = player.窗体().列表框1;
    const int want = static_cast<int>(items.size());
    std::vector<WindowRound> rounds;
    for (int run = -1; run < runs; ++run) {
        list.clear();
        QCoreApplication::processEvents();
        const double before = bench::heapInUseBytes();
        WindowRound r{};
        bool loaded = false;
        const bench::LoopProbe probe = bench::runUntil([&] { return list.count() == want; },
                                                       [&] {
                                                           const auto start = Clock::now();
                                                           loaded = player.列表文件().载入自(file);
                                                           QCoreApplication::processEvents();
                                                           r.loadMs = msSince(start);
                                                       },
                                                       300'000, 0);
        if (!loaded || probe.elapsedMs < 0) fail("the window did not load " + file);
        r.worstGapMs = probe.worstGapMs();
        r.bytesPerItem = (bench::heapInUseBytes() - before) / want;
        if (run < 0) {
            if (list.items() != items) fail("the window shows other items than were saved");
        } else {
            rounds.push_back(r);
        }
    }
    list.clear();
    QCoreApplication::processEvents();
    return rounds;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

int main(int argc, char** argv) try {
    const bench::SizeOptions options = bench::parseSizeOptions(argc, argv, "");
    setvbuf(stdout, nullptr, _IOLBF, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    ui::applyDefaultFont();
    const bench::TempDir dir("bench-playlist-file");
    const std::string plain = dir.str() + "/list.txt";
    const std::string records = dir.str() + "/list.qvl";
    platform::RecordFile recordFile;

    std::vector<std::vector<Round>> rounds(options.sizes.size());
    std::vector<std::vector<WindowRound>> windowRounds(options.sizes.size());
    std::vector<double> pathBytes(options.sizes.size());
    testing_support::FakeAudio audio;
    testing_support::FakeClock clock;
    testing_support::FakeDialogs dialogs;
    app::播放器 player(app::服务{audio, clock, recordFile, dialogs});
    player.结束 = [] {};
    player.启动();
    QCoreApplication::processEvents();
    std::vector<uintmax_t> bytes(options.sizes.size() * 2);
    for (size_t k = 0; k < options.sizes.size(); ++k) {
        const std::vector<std::string> items = playlistOf(options.sizes[k]);
        // One unrecorded round, so that neither side pays alone for a first
        // file of that size.
        for (int run = -1; run < options.runs; ++run) {
            Round r{};
            auto start = Clock::now();
            floorSave(dir.str(), plain, items);
            r.floorSaveMs = msSince(start);

            start = Clock::now();
            if (!playlist::写列表文件(recordFile, records, items)) fail("写列表文件 failed");
            r.saveMs = msSince(start);

            // Each list read back is checked and freed before the next read,
            // so that neither read finds the heap grown by the other.
            {
                start = Clock::now();
                const std::vector<std::string> back = floorLoad(plain);
                r.floorLoadMs = msSince(start);
                if (back != items) fail("the plain file did not read back as written");
            }
            {
                start = Clock::now();
                const auto loaded = playlist::读列表文件(recordFile, records);
                r.loadMs = msSince(start);
                if (!loaded || *loaded != items) fail("读列表文件 did not give back what was saved");
            }
            if (run >= 0) rounds[k].push_back(r);
        }
        bytes[2 * k] = fs::file_size(plain);
        bytes[2 * k + 1] = fs::file_size(records);
        for (const std::string& item : items) pathBytes[k] += static_cast<double>(item.size());
        pathBytes[k] /= static_cast<double>(items.size());
        windowRounds[k] = loadThroughWindow(player, records, items, options.runs);
    }

    // Medians decide; the minimum beside each shows how much of a median is
    // the machine's other load.
    std::printf("playlist_file: %d rounds per size, in %s\n\n", options.runs, dir.str().c_str());
    std::printf("%-14s %19s %19s %8s %9s %9s\n", "", "floor ms", "player ms", "", "", "");
    std::printf("%-8s %-5s %9s %9s %9s %9s %8s %9s %9s   %s\n", "items", "", "median", "min", "median", "min", "ratio",
                "floor MB", "file MB", "bar: at most 5x floor");
    bool allMet = true;
    for (size_t k = 0; k < options.sizes.size(); ++k) {
        std::vector<double> floorSave, save, floorLoad, load;
        for (const Round& r : rounds[k]) {
            floorSave.push_back(r.floorSaveMs);
            save.push_back(r.saveMs);
            floorLoad.push_back(r.floorLoadMs);
            load.push_back(r.loadMs);
        }
        const double saveRatio = median(save) / median(floorSave), loadRatio = median(load) / median(floorLoad);
        allMet = allMet && saveRatio <= 5 && loadRatio <= 5;
        std::printf("%-8d %-5s %9.1f %9.1f %9.1f %9.1f %7.2fx %9.2f %9.2f   %s\n", options.sizes[k], "save",
                    median(floorSave), minimum(floorSave), median(save), minimum(save), saveRatio, bytes[2 * k] / 1e6,
                    bytes[2 * k + 1] / 1e6, verdict(saveRatio <= 5));
        std::printf("%-8s %-5s %9.1f %9.1f %9.1f %9.1f %7.2fx %9s %9s   %s\n", "", "load", median(floorLoad),
                    minimum(floorLoad), median(load), minimum(load), loadRatio, "", "", verdict(loadRatio <= 5));
    }

    std::printf("\nloaded through the window: from the load's start until the list shows every item; the event\n"
                "loop's worst gap meanwhile; the memory the list holds per item (beside the floor's load)\n");
    std::printf("%-8s %9s %9s %9s %8s %12s %10s %10s %10s   %s\n", "items", "floor ms", "load ms", "min", "ratio",
                "worst gap ms", "path B", "bytes/item", "bar B", "bars: gap under 100 ms, bytes under 4 x path + 64");
    bool windowMet = true;
    for (size_t k = 0; k < options.sizes.size(); ++k) {
        std::vector<double> floorLoad, load, gaps, perItem;
        for (const Round& r : rounds[k]) floorLoad.push_back(r.floorLoadMs);
        for (const WindowRound& r : windowRounds[k]) {
            load.push_back(r.loadMs);
            gaps.push_back(r.worstGapMs);
            perItem.push_back(r.bytesPerItem);
        }
        const double worst = *std::max_element(gaps.begin(), gaps.end());
        const double barBytes = 4 * pathBytes[k] + 64;
        const bool met = worst < 100 && median(perItem) < barBytes;
        windowMet = windowMet && met;
        std::printf("%-8d %9.1f %9.1f %9.1f %7.2fx %12.1f %10.1f %10.1f %10.1f   %s\n", options.sizes[k],
                    median(floorLoad), median(load), minimum(load), median(load) / median(floorLoad), worst,
                    pathBytes[k], median(perItem), barBytes, verdict(met));
    }

    // The side run: one save of the largest list, watched.
    const int largest = *std::max_element(options.sizes.begin(), options.sizes.end());
    const std::vector<std::string> items = playlistOf(largest);
    watch::fsyncs = watch::fdatasyncs = 0;
    floorSave(dir.str(), plain, items);
    const int floorSyncs = watch::fsyncs + watch::fdatasyncs;

    watch::sqlite = true;
    watch::fsyncs = watch::fdatasyncs = 0;
    const bool saved = playlist::写列表文件(recordFile, records, items);
    watch::sqlite = false;
    if (!saved) fail("写列表文件 failed in the watched save");

    std::printf("\none watched save of %d items (not timed):\n", largest);
    std::printf("  connections opened for writing   %d\n", watch::opened);
    std::printf("  BEGIN / COMMIT statements run     %d / %d\n", watch::begins, watch::commitStatements);
    std::printf("  commits made (commit hook)        %d\n", watch::commits);
    std::printf("  rows changed (total changes)      %lld  (%d records, %d inserts, and the field table)\n",
                watch::totalChanges, largest, watch::inserts);
    std::printf("  journal mode                      %s\n", watch::journalMode.c_str());
    std::printf("  fsync + fdatasync calls           %d + %d  (the plain save: %d)\n", watch::fsyncs.load(),
                watch::fdatasyncs.load(), floorSyncs);
    // The save's mark (the application id) goes to disk on its own first, so
    // that what a killed save leaves is known for ours; every record then goes
    // in one transaction.
    const bool oneTransaction = watch::opened == 1 && watch::commits == 2 && watch::begins == 1;
    std::printf("  the mark, then the records in one transaction   %s\n", oneTransaction ? "yes" : "NO");

    std::printf("\nbars, on medians: save and load each at most 5x the floor, every size: %s\n", verdict(allMet));
    std::printf("bars, every size: worst gap loading through the window under 100 ms, memory per item under\n"
                "4 x path + 64: %s\n",
                verdict(windowMet));
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "playlist_file: %s\n", e.what());
    return 1;
}
