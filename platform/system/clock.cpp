// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/clock.h"

#include <ctime>

namespace platform {

namespace {
class SystemClock : public Clock {
public:
    LocalTime now() const override {
        const std::time_t t = std::time(nullptr);
        // localtime_r fills this local struct, where localtime would share one static buffer
        // between threads; zeroed, it reads as midnight should the conversion fail.
        std::tm local{};
        localtime_r(&t, &local);
        return {local.tm_hour, local.tm_min, local.tm_sec};
    }
};
}  // namespace

std::unique_ptr<Clock> systemClock() { return std::make_unique<SystemClock>(); }

}  // namespace platform
