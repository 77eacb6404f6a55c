// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Freeing a million names takes the allocator tens of milliseconds: long
// enough for the window to miss a beat when a list is cleared or a box of a
// big folder closes. Such a list is freed beside the window instead.

#include <string>
#include <vector>

#include "platform/ui/event_loop.h"

namespace ui {

inline void freeAside(std::vector<std::string>&& items) {
    constexpr size_t kWorthAThread = 20'000;
    if (items.size() < kWorthAThread) {
        std::vector<std::string>().swap(items);
        return;
    }
    auto doomed = std::make_shared<std::vector<std::string>>(std::move(items));
    beside([doomed = std::move(doomed)](std::stop_token) mutable { doomed.reset(); });
}

}  // namespace ui
