// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The first sound out of SDL's disk driver, as the benchmarks that time a
// start see it: a thread reads the driver's file every millisecond.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/bench_support.h"
#include "tests/support/pcm.h"

namespace bench {

// Watches the disk driver's file from its length at `start` on, and notes when
// the first frame above silence arrives.
class FirstSound {
public:
    FirstSound(std::string file, Clock::time_point start) : file_(std::move(file)), start_(start) {
        std::ifstream in(file_, std::ios::binary | std::ios::ate);
        offset_ = in ? static_cast<std::streamoff>(in.tellg()) / 4 * 4 : 0;
        watcher_ = std::thread([this] { watch(); });
    }
    ~FirstSound() {
        stop_ = true;
        watcher_.join();
    }
    bool heard() const { return heardMs_ >= 0; }
    // Milliseconds from the start, -1 while nothing was heard.
    double ms() const { return heardMs_; }
    // Waits for it, up to `timeoutMs`.
    bool wait(int timeoutMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!heard() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return heard();
    }

private:
    void watch() {
        std::vector<char> buffer(1 << 16);
        while (!stop_ && !heard()) {
            std::ifstream in(file_, std::ios::binary);
            if (in) {
                in.seekg(offset_);
                in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                const auto got = static_cast<size_t>(in.gcount()) / 4 * 4;
                for (size_t at = 0; at < got; at += 2) {
                    int16_t sample;
                    std::memcpy(&sample, buffer.data() + at, sizeof sample);
                    if (std::abs(sample) > testing_support::pcm::kSilence) {
                        heardMs_ = bench::msSince(start_);
                        return;
                    }
                }
                offset_ += static_cast<std::streamoff>(got);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::string file_;
    Clock::time_point start_;
    std::streamoff offset_ = 0;
    std::atomic<double> heardMs_ = -1;
    std::atomic<bool> stop_ = false;
    std::thread watcher_;
};

}  // namespace bench
