// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the event loop until a condition holds, for what happens on its own
// time (a background read, a real timer). Qt's QTRY macros report to QTest,
// not to GoogleTest, so a failure there would pass unseen. The deadlines are
// far beyond a quiet machine's need: a busy one may be many times slower, and
// a wait that ends early costs nothing.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace testing_support {

constexpr int kGenerousWaitMs = 30'000;

template <class Condition>
bool waitUntil(Condition condition, int milliseconds = kGenerousWaitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop for at least `passes` passes and `milliseconds`, to
// show that something does not happen. A busy machine can make such a check
// pass too easily, never fail it.
inline void keepLoopRunning(int passes, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    for (int pass = 0; pass < passes || clock.elapsed() < milliseconds; ++pass) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

}  // namespace testing_support
