// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

namespace platform {

struct LocalTime {
    int hour = 0;    // 0 to 23
    int minute = 0;  // 0 to 59
    int second = 0;  // 0 to 59 (60 in a leap second)
};

// The local time of day; tests set their own.
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime now() const = 0;
};

std::unique_ptr<Clock> systemClock();

}  // namespace platform
