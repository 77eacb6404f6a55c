#pragma once
// Freeing a million names takes the allocator tens of milliseconds: long
// enough for the window to miss a beat when a list is cleared or a box of a
// big folder closes. Such a list is freed on a thread of its own instead.

#include <string>
#include <thread>
#include <vector>

namespace ui {

inline void freeAside(std::vector<std::string>&& items) {
    constexpr size_t kWorthAThread = 20'000;
    if (items.size() < kWorthAThread) {
        std::vector<std::string>().swap(items);
        return;
    }
    std::thread([doomed = std::move(items)] {}).detach();
}

}  // namespace ui
