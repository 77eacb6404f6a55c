// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A timer of a window.
#include <string>

#include "platform/ui/control.h"

class QObject;
class QTimer;

namespace ui {

// A window timer. Interval 0 means stopped: a Qt timer with interval 0 would
// fire on every pass of the event loop instead.
class Timer : public Element {
public:
    Timer(std::string name, QObject* parent);
    ~Timer() override;

    int interval() const { return interval_; }
    void setInterval(int milliseconds);
    bool setHook(Event event, Hook hook) override;
    // One tick, as the event loop would deliver it.
    void tick();

private:
    QTimer* timer_;
    int interval_ = 0;
    Hook tick_;
};

}  // namespace ui
