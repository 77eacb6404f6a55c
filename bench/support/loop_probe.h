// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the benchmarks that drive the window share: how long the event loop
// stalls while the player works, and how much memory a list holds.

#include <malloc.h>

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "bench/support/bench_support.h"

namespace bench {

// A 10 ms timer notes when each of its ticks arrives: the gaps between them
// are how long a user's input would have waited. elapsedMs is from the start
// until `done` first held, -1 when it never did.
struct LoopProbe {
    double elapsedMs = -1;
    std::vector<double> gapsMs;
    double worstGapMs() const { return gapsMs.empty() ? 0 : *std::max_element(gapsMs.begin(), gapsMs.end()); }
};

// Starts the timer, calls `begin` (which may itself run the event loop for a
// while, as a modal window or a wait does: the ticks it lets through count),
// and runs the event loop until `done` holds, then for `tailMs` more, or
// until the time is up.
template <typename Done, typename Begin>
LoopProbe runUntil(Done done, Begin begin, int timeoutMs, int tailMs) {
    LoopProbe probe;
    QEventLoop loop;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    const auto start = Clock::now();
    auto last = start;
    bool reached = false;
    Clock::time_point reachedAt;
    const auto check = [&](Clock::time_point now) {
        if (!reached && done()) {
            reached = true;
            reachedAt = now;
            probe.elapsedMs = std::chrono::duration<double, std::milli>(now - start).count();
        }
    };
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        probe.gapsMs.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        check(now);
        if (reached && std::chrono::duration<double, std::milli>(now - reachedAt).count() >= tailMs) loop.quit();
        if (!reached && std::chrono::duration<double, std::milli>(now - start).count() > timeoutMs) loop.quit();
    });
    ticker.start();
    begin();
    check(Clock::now());
    loop.exec();
    ticker.stop();
    // The gap that ends when the loop is given back counts too.
    probe.gapsMs.push_back(msSince(last));
    return probe;
}

// The bytes the heap has handed out and not yet been given back, in every
// arena and in blocks of their own: what live data costs, headers included.
// Unlike the resident size it does not depend on which freed pages the
// allocator has returned to the system (lists read on another thread live in
// another arena, and a freed arena page may stay resident).
// The player frees big lists on a thread of its own: this waits until the
// figure has held still for a while (at most a few seconds).
inline double heapInUseBytes() {
    const auto now = [] {
        const struct mallinfo2 info = ::mallinfo2();
        return static_cast<double>(info.uordblks + info.hblkhd);
    };
    double last = now();
    int still = 0;
    for (int i = 0; i < 1000 && still < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const double current = now();
        still = current == last ? still + 1 : 0;
        last = current;
    }
    return last;
}

}  // namespace bench
