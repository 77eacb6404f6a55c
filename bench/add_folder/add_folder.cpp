// SPDX-License-Identifier: GPL-3.0-or-later
// Adding a folder of audio files to the playlist, beside merely listing that
// folder, on Qt's offscreen platform with the real main window.
//
// For each folder size, and each round:
//   floor   std::filesystem::directory_iterator collecting the names: the
//           least any way of adding the folder has to do.
//   fill    the add-files window opened (shown) on the folder, until its file
//           box lists every name; meanwhile a 10 ms timer records the gaps
//           between its ticks, which is how long a user's input would wait.
//   add     按钮1 ("确定") clicked, until 列表框1 holds every file: the click
//           returns with the list filled. "to idle" goes on until the window
//           is destroyed and one pass of the event loop has run (the list's
//           layout, the repaint): when the player answers the user again.
//           The same timer's worst gap meanwhile, and the memory the list
//           holds per file once the window is gone.
//   drop    the folder dropped on 列表框1 from a file manager, until the list
//           holds every file, and the same timer's worst gap meanwhile: the
//           folder is listed beside the window as for 确定.
//
// The floor and the window alternate round by round, so that they share
// whatever the machine is doing. This prints figures; it never fails on them.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/player.h"
#include "bench/support/bench_support.h"
#include "bench/support/loop_probe.h"
#include "platform/ui/fonts.h"
#include "playlist/add_files.h"
#include "playlist/operations.h"
#include "tests/support/fakes.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::fail;
using bench::median;
using bench::minimum;
using bench::msSince;
using bench::percentile;

struct Options : bench::SizeOptions {
    int fillTimeoutMs = 300'000;
    // After the box lists every name the model still sorts and the view lays
    // out; the probe keeps running this long so that those stalls count too.
    int tailMs = 500;
};

Options parse(int argc, char** argv) {
    Options o;
    static_cast<bench::SizeOptions&>(o) =
        bench::parseSizeOptions(argc, argv, " [--tail-ms MS]", [&](const std::string& a, const auto& value) {
            if (a != "--tail-ms") return false;
            o.tailMs = std::stoi(value());
            return true;
        });
    return o;
}

// Names as a user's folder has them: not ASCII, with blanks, and not in the
// order the file system yields them.
std::string trackName(int i) {
    char name[64];
    // In 64 bits: 7919 times a million is past what an int holds, and the
    // names of a million-file folder would repeat.
    std::snprintf(name, sizeof name, "第 %06lld 首 歌.mp3", static_cast<long long>(i) * 7919 % 1'000'003);
    return name;
}

// Empty files: only the names matter to the add.
std::vector<std::string> makeFolder(const std::string& folder, int count) {
    fs::create_directories(folder);
    std::vector<std::string> paths;
    paths.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string path = folder + "/" + trackName(i);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) fail("cannot create " + path);
        ::close(fd);
        paths.push_back(path);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

size_t listFolder(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names.size();
}

using bench::LoopProbe;
using bench::runUntil;

struct Round {
    double floorMs = 0;
    double fillMs = 0, fillMaxGapMs = 0, fillP99GapMs = 0;
    double addMs = 0, toIdleMs = 0, addWorstGapMs = 0, bytesPerItem = 0;
    double dropMs = 0, dropWorstGapMs = 0;
};

class Bench {
public:
    explicit Bench(const Options& options)
        : options_(options), player_(std::make_unique<app::播放器>(app::服务{audio_, clock_, recordFile_, dialogs_})) {
        player_->结束 = [] {};
        player_->启动();
        QCoreApplication::processEvents();
    }

    Round round(const std::string& folder, const std::vector<std::string>& expected, bool checkItems) {
        Round r;
        const auto floorStart = Clock::now();
        const size_t listed = listFolder(folder);
        r.floorMs = msSince(floorStart);
        if (listed != expected.size()) fail("the folder lists " + std::to_string(listed) + " names");

        auto& list = player_->窗体().列表框1;
        list.clear();
        QCoreApplication::processEvents();
        // With the list empty and no window open: what the heap has grown by
        // once the window is gone again is the list's.
        const double heapBefore = bench::heapInUseBytes();
        auto window = std::make_unique<playlist::添加文件窗口>(list);
        auto& f = window->窗体();
        f.窗口.show();
        auto* view = static_cast<QAbstractItemView*>(f.文件框1.widget());
        const int want = static_cast<int>(expected.size());
        // The probe starts before the box is pointed at the folder, so the
        // reading it sets off is timed from its beginning.
        const LoopProbe probe = runUntil([&] { return view->model()->rowCount(view->rootIndex()) == want; },
                                         [&] { f.目录框1.setDirectory(folder); }, options_.fillTimeoutMs,
                                         options_.tailMs);
        if (probe.elapsedMs < 0) fail("the file box did not list the folder within the time-out");
        r.fillMs = probe.elapsedMs;
        r.fillMaxGapMs = *std::max_element(probe.gapsMs.begin(), probe.gapsMs.end());
        r.fillP99GapMs = percentile(probe.gapsMs, 99);
        if (f.文件框1.names().size() != expected.size()) fail("the file box names differ from the folder");

        const auto addStart = Clock::now();
        bool stayedOpen = false;
        const LoopProbe added = runUntil([&] { return list.count() == want; },
                                         [&] {
                                             f.按钮1.click();
                                             r.addMs = msSince(addStart);
                                             stayedOpen = f.窗口.widget()->isVisible();
                                             // As 列表操作::添加音频文件 does once the modal
                                             // window has closed: the window goes, then the
                                             // event loop takes over again.
                                             window.reset();
                                             QCoreApplication::processEvents();
                                             r.toIdleMs = msSince(addStart);
                                         },
                                         options_.fillTimeoutMs, 0);
        if (stayedOpen) fail("the window stayed open after 确定");
        r.addWorstGapMs = added.worstGapMs();
        r.bytesPerItem = (bench::heapInUseBytes() - heapBefore) / want;
        if (list.count() != static_cast<int>(expected.size()))
            fail("the list holds " + std::to_string(list.count()) + " items, not " + std::to_string(expected.size()));
        if (checkItems && list.items() != expected)
            fail("the list holds other paths than the folder's, or in another order");
        list.clear();
        QCoreApplication::processEvents();

        QMimeData data;
        data.setData(
            QStringLiteral("text/uri-list"),
            QUrl::fromLocalFile(QString::fromStdString(folder)).toString(QUrl::FullyEncoded).toLatin1() + "\r\n");
        QWidget* target = static_cast<QAbstractScrollArea*>(list.widget())->viewport();
        const LoopProbe dropped = runUntil([&] { return list.count() == want; },
                                           [&] {
                                               QDragEnterEvent enter(target->rect().center(), Qt::CopyAction, &data,
                                                                     Qt::LeftButton, Qt::NoModifier);
                                               QApplication::sendEvent(target, &enter);
                                               QDropEvent drop(QPointF(target->rect().center()), Qt::CopyAction, &data,
                                                               Qt::LeftButton, Qt::NoModifier);
                                               QApplication::sendEvent(target, &drop);
                                           },
                                           options_.fillTimeoutMs, 0);
        if (dropped.elapsedMs < 0) fail("the dropped folder did not reach the list within the time-out");
        r.dropMs = dropped.elapsedMs;
        r.dropWorstGapMs = dropped.worstGapMs();
        if (checkItems && list.items() != expected)
            fail("the drop added other paths than the folder's, or in another order");
        list.clear();
        QCoreApplication::processEvents();
        return r;
    }

private:
    const Options& options_;
    testing_support::FakeAudio audio_;
    testing_support::FakeClock clock_;
    platform::RecordFile recordFile_;
    testing_support::FakeDialogs dialogs_;
    std::unique_ptr<app::播放器> player_;
};

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

int main(int argc, char** argv) try {
    const Options options = parse(argc, argv);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    ui::applyDefaultFont();

    bench::TempDir root("bench-add-folder");
    // The add-files window opens where the process stands: somewhere small.
    fs::current_path(root.str());

    struct Folder {
        int size;
        std::string path;
        std::vector<std::string> expected;
    };
    std::vector<Folder> folders;
    for (int size : options.sizes) {
        const auto start = Clock::now();
        const std::string path = root.str() + "/" + std::to_string(size);
        folders.push_back({size, path, makeFolder(path, size)});
        std::printf("add_folder: made %d empty *.mp3 files in %.1f s\n", size, msSince(start) / 1000);
    }

    Bench bench(options);
    std::vector<std::vector<Round>> rounds(folders.size());
    for (size_t k = 0; k < folders.size(); ++k) {
        // One unrecorded round: the first pays for cold caches and Qt's
        // first use of the file system model.
        bench.round(folders[k].path, folders[k].expected, true);
        for (int run = 0; run < options.runs; ++run)
            rounds[k].push_back(bench.round(folders[k].path, folders[k].expected, false));
    }

    // Medians decide; the minimum beside each shows how much of a median is
    // the machine's other load.
    std::printf("\nadd_folder: %d rounds per size; offscreen platform, main window shown\n", options.runs);
    std::printf("%-8s %19s %19s %19s %10s   %s\n", "", "floor ms", "add ms", "to idle ms", "", "");
    std::printf("%-8s %9s %9s %9s %9s %9s %9s %10s   %s\n", "files", "median", "min", "median", "min", "median", "min",
                "add/floor", "bar: 100,000 files added within 3x the floor");
    const char* bar = "not measured (no folder of 100,000 files)";
    for (size_t k = 0; k < folders.size(); ++k) {
        std::vector<double> floor, add, toIdle;
        for (const Round& r : rounds[k]) {
            floor.push_back(r.floorMs);
            add.push_back(r.addMs);
            toIdle.push_back(r.toIdleMs);
        }
        const double ratio = median(add) / median(floor);
        const bool barred = folders[k].size == 100'000;
        if (barred) bar = verdict(ratio <= 3.0);
        std::printf("%-8d %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f %9.2fx   %s\n", folders[k].size, median(floor),
                    minimum(floor), median(add), minimum(add), median(toIdle), minimum(toIdle), ratio,
                    barred ? bar : "(no bar)");
    }

    std::printf("\nwhile the file box fills: a 10 ms timer's gaps between ticks, from pointing the window at the\n"
                "folder until %d ms after the box lists every name (no bar)\n",
                options.tailMs);
    std::printf("%-8s %12s %14s %14s %14s\n", "files", "fill ms", "p99 gap ms", "max gap ms", "worst max ms");
    for (size_t k = 0; k < folders.size(); ++k) {
        std::vector<double> fill, p99, maxGap;
        for (const Round& r : rounds[k]) {
            fill.push_back(r.fillMs);
            p99.push_back(r.fillP99GapMs);
            maxGap.push_back(r.fillMaxGapMs);
        }
        std::printf("%-8d %12.1f %14.1f %14.1f %14.1f\n", folders[k].size, median(fill), median(p99), median(maxGap),
                    *std::max_element(maxGap.begin(), maxGap.end()));
    }
    std::printf("\nwhile adding: the same timer's worst gap, from the click on 确定 until the list shows every file,\n"
                "and what the list holds in memory per file once the window is gone\n");
    std::printf("%-8s %12s %14s %12s %12s   %s\n", "files", "path bytes", "worst gap ms", "bytes/file", "bar bytes",
                "bars: worst gap under 100 ms, bytes under 4 x path + 64");
    bool largeMet = true;
    for (size_t k = 0; k < folders.size(); ++k) {
        std::vector<double> gaps, bytes;
        for (const Round& r : rounds[k]) {
            gaps.push_back(r.addWorstGapMs);
            bytes.push_back(r.bytesPerItem);
        }
        double pathBytes = 0;
        for (const std::string& path : folders[k].expected) pathBytes += static_cast<double>(path.size());
        pathBytes /= static_cast<double>(folders[k].expected.size());
        const double worst = *std::max_element(gaps.begin(), gaps.end()), perFile = median(bytes);
        const bool met = worst < 100 && perFile < 4 * pathBytes + 64;
        largeMet = largeMet && met;
        std::printf("%-8d %12.1f %14.1f %12.1f %12.1f   %s\n", folders[k].size, pathBytes, worst, perFile,
                    4 * pathBytes + 64, verdict(met));
    }
    std::printf("\nthe folder dropped on the list instead: from the drop until the list shows every file, and the\n"
                "same timer's worst gap meanwhile, beside the worst gap of adding it through the window\n");
    std::printf("%-8s %12s %12s %16s %16s   %s\n", "files", "drop ms", "add ms", "drop worst gap", "add worst gap",
                "bar: the drop's worst gap under 100 ms");
    bool dropMet = true;
    for (size_t k = 0; k < folders.size(); ++k) {
        std::vector<double> drop, add, dropGaps, addGaps;
        for (const Round& r : rounds[k]) {
            drop.push_back(r.dropMs);
            add.push_back(r.addMs);
            dropGaps.push_back(r.dropWorstGapMs);
            addGaps.push_back(r.addWorstGapMs);
        }
        const double worstDrop = *std::max_element(dropGaps.begin(), dropGaps.end());
        dropMet = dropMet && worstDrop < 100;
        std::printf("%-8d %12.1f %12.1f %16.1f %16.1f   %s\n", folders[k].size, median(drop), median(add), worstDrop,
                    *std::max_element(addGaps.begin(), addGaps.end()), verdict(worstDrop < 100));
    }

    std::printf("\nbar, on medians: 100,000 files added within 3x the floor: %s\n", bar);
    std::printf("bar, every size: worst gap while a dropped folder is added under 100 ms: %s\n", verdict(dropMet));
    std::printf("bars, every size: worst gap while adding under 100 ms, memory per file under 4 x path + 64: %s\n",
                verdict(largeMet));
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "add_folder: %s\n", e.what());
    return 1;
}
