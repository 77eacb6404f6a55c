// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/timer.h"

#include <QTimer>

namespace ui {

// Repeats a hook at a set interval through a QTimer, whose timeout calls tick().
Timer::Timer(std::string name, QObject* parent) : Element(std::move(name)), timer_(new QTimer(parent)) {
    QObject::connect(timer_, &QTimer::timeout, [this] { tick(); });
}

Timer::~Timer() { delete timer_; }

void Timer::setInterval(int milliseconds) {
    if (milliseconds <= 0) {
        interval_ = 0;
        timer_->stop();
        return;
    }
    // Setting the running interval again keeps the current countdown: 1000 set again after 900 ms
    // still fires 100 ms later, where start() would begin anew.
    if (milliseconds == interval_ && timer_->isActive()) return;
    interval_ = milliseconds;
    timer_->start(milliseconds);
}

bool Timer::setHook(Event event, Hook hook) {
    if (event != Event::Tick) return false;
    tick_ = std::move(hook);
    return true;
}

void Timer::tick() {
    if (tick_) tick_();
}

}  // namespace ui
