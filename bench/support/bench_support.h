// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the size-by-size benchmarks share: timing, a few order statistics, a
// scratch folder, and the --runs / --sizes options.

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] inline void fail(const std::string& what) { throw std::runtime_error(what); }

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

inline double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t rank = static_cast<size_t>(p / 100.0 * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(rank, v.size() - 1)];
}

// A fresh folder, removed with everything in it.
using TempDir = testing_support::ScratchFolder;

struct SizeOptions {
    int runs = 5;
    std::vector<int> sizes = {10'000, 100'000, 1'000'000};
};

// Reads --runs N and --sizes A,B,...; any other option goes to `more`
// (given the option and a way to take its value), which returns false for an
// option it does not know either. `usage` names those further options.
inline SizeOptions parseSizeOptions(
    int argc, char** argv, const std::string& usage,
    const std::function<bool(const std::string&, const std::function<std::string()>&)>& more = {}) {
    SizeOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const std::function<std::string()> value = [&]() -> std::string {
            if (i + 1 >= argc) fail(a + " needs a value");
            return argv[++i];
        };
        if (a == "--runs") {
            o.runs = std::stoi(value());
        } else if (a == "--sizes") {
            o.sizes.clear();
            const std::string list = value();
            for (size_t start = 0; start <= list.size();) {
                const size_t comma = std::min(list.find(',', start), list.size());
                o.sizes.push_back(std::stoi(list.substr(start, comma - start)));
                start = comma + 1;
            }
        } else if (!more || !more(a, value)) {
            std::printf("usage: %s [--runs N] [--sizes 10000,100000,1000000]%s\n", argv[0], usage.c_str());
            std::exit(a == "--help" || a == "-h" ? 0 : 2);
        }
    }
    if (o.runs < 1) fail("--runs must be at least 1");
    if (o.sizes.empty()) fail("--sizes needs at least one size");
    return o;
}

}  // namespace bench
