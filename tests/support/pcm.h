// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Raw audio as SDL's disk driver writes it and sox decodes it for comparison:
// 44100 Hz, signed 16-bit native, stereo. What was heard is matched with a
// reference by normalized cross-correlation of both channels at one lag.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace testing_support::pcm {

constexpr size_t kRate = 44100;
// Anything quieter counts as silence: well below any test tone, well above dither.
constexpr int kSilence = 64;

struct Stereo {
    std::vector<float> left, right;
    size_t frames() const { return left.size(); }
    bool loud(size_t i) const { return std::abs(left[i]) > kSilence || std::abs(right[i]) > kSilence; }
};

// Nothing when the file cannot be read.
inline std::optional<Stereo> readRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t frames = bytes.size() / 4;
    Stereo out;
    out.left.resize(frames);
    out.right.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        int16_t sample[2];
        std::memcpy(sample, bytes.data() + 4 * i, sizeof sample);
        out.left[i] = sample[0];
        out.right[i] = sample[1];
    }
    return out;
}

// The first audible frame; frames() when all is silence.
inline size_t firstLoud(const Stereo& s) {
    size_t i = 0;
    while (i < s.frames() && !s.loud(i)) ++i;
    return i;
}

inline double correlation(const std::vector<float>& a, size_t aFrom, const std::vector<float>& b, size_t bFrom,
                          size_t length) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < length; ++i) {
        const double x = a[aFrom + i], y = b[bFrom + i];
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

struct Match {
    double left = -1, right = -1;
    long lag = 0;
};

// The best correlation of `window` frames heard from `heardFrom` with the
// reference, both channels at one lag. Decoders disagree about an MP3's start
// delay by up to a few thousand frames, hence the search around the
// reference's own first audible frame. -1 when nothing fits.
inline Match bestMatch(const Stereo& heard, size_t heardFrom, const Stereo& reference, size_t window,
                       long maxLag = 4096) {
    Match best;
    if (heardFrom + window > heard.frames()) return best;
    const long referenceFrom = static_cast<long>(firstLoud(reference));
    for (long lag = -maxLag; lag <= maxLag; ++lag) {
        const long from = referenceFrom + lag;
        if (from < 0 || static_cast<size_t>(from) + window > reference.frames()) continue;
        const auto at = static_cast<size_t>(from);
        const double left = correlation(heard.left, heardFrom, reference.left, at, window);
        const double right = correlation(heard.right, heardFrom, reference.right, at, window);
        if (left + right > best.left + best.right) best = {left, right, lag};
    }
    return best;
}

}  // namespace testing_support::pcm
