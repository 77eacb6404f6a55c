// SPDX-License-Identifier: GPL-3.0-or-later
// Whether what the player sent to SDL's disk driver is the given tracks, one
// after another: the capture is cut into its audible stretches, and the n-th
// stretch is compared with the n-th reference by normalized cross-correlation
// of both channels at the best lag. A reference is an independent decode (by
// sox) of the file that should have played. All raw audio is 44100 Hz, signed
// 16-bit native, stereo.
//
// Usage: e2e_sound_match CAPTURE.raw REFERENCE.raw...
// Prints one line per reference; exits 0 only when every one matches.
#include <cstdio>
#include <optional>
#include <vector>

#include "tests/support/pcm.h"

namespace {

using namespace testing_support::pcm;

// A pause this long ends a stretch; the player leaves about a second between
// tracks, and an MP3 has no inner pauses this long.
constexpr size_t kPause = kRate / 5;
constexpr size_t kWindow = kRate / 2;
constexpr double kMatch = 0.99;

// Start frames of the audible stretches, in order.
std::vector<size_t> stretchStarts(const Stereo& s) {
    std::vector<size_t> starts;
    size_t quiet = kPause;
    for (size_t i = 0; i < s.frames(); ++i) {
        if (!s.loud(i)) {
            ++quiet;
            continue;
        }
        if (quiet >= kPause) starts.push_back(i);
        quiet = 0;
    }
    return starts;
}

// Where in the whole reference the heard stretch fits best: a stretch that
// is the reference from further in says the start was missed, not that
// something else was heard.
void describeBestFit(const Stereo& heard, size_t heardFrom, const Stereo& reference) {
    const size_t window = kRate / 10;
    if (heardFrom + window > heard.frames() || reference.frames() < window) return;
    double best = -1;
    size_t bestAt = 0;
    for (size_t at = 0; at + window <= reference.frames(); at += 8) {
        const double both = correlation(heard.left, heardFrom, reference.left, at, window) +
                            correlation(heard.right, heardFrom, reference.right, at, window);
        if (both > best) best = both, bestAt = at;
    }
    std::printf("  it fits the reference best %.3f s after the reference's first sound (correlation %.4f)\n",
                (double(bestAt) - double(firstLoud(reference))) / kRate, best / 2);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s CAPTURE.raw REFERENCE.raw...\n", argv[0]);
        return 2;
    }
    const std::optional<Stereo> capture = readRaw(argv[1]);
    if (!capture) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const Stereo& heard = *capture;
    const std::vector<size_t> starts = stretchStarts(heard);
    std::printf("capture: %.2f s, %zu audible stretches\n", double(heard.frames()) / kRate, starts.size());
    bool all = true;
    for (int n = 2; n < argc; ++n) {
        const size_t index = static_cast<size_t>(n - 2);
        const std::optional<Stereo> reference = readRaw(argv[n]);
        if (!reference) {
            std::fprintf(stderr, "cannot read %s\n", argv[n]);
            return 2;
        }
        if (index >= starts.size()) {
            std::printf("%s: no audible stretch %zu\n", argv[n], index + 1);
            all = false;
            continue;
        }
        const auto [left, right, lag] = bestMatch(heard, starts[index], *reference, kWindow);
        const bool match = left > kMatch && right > kMatch;
        std::printf("%s: stretch %zu at %.2f s, correlation left %.4f right %.4f%s\n", argv[n], index + 1,
                    double(starts[index]) / kRate, left, right, match ? "" : " - no match");
        if (!match) describeBestFit(heard, starts[index], *reference);
        all = all && match;
    }
    return all ? 0 : 1;
}
