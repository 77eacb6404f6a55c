#pragma once
// Runs the event loop until a condition holds, for what happens on its own
// time (a background read, a real timer). Qt's QTRY macros report to QTest,
// not to GoogleTest, so a failure there would pass unseen.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace testing_support {

template <class Condition>
bool waitUntil(Condition condition, int milliseconds = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

}  // namespace testing_support
