// Whether what the player sent to SDL's disk driver is the given tracks, one
// after another: the capture is cut into its audible stretches, and the n-th
// stretch is compared with the n-th reference by normalized cross-correlation
// of both channels at the best lag. A reference is an independent decode (by
// sox) of the file that should have played. All raw audio is 44100 Hz, signed
// 16-bit native, stereo.
//
// Usage: e2e_sound_match CAPTURE.raw REFERENCE.raw...
// Prints one line per reference; exits 0 only when every one matches.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr size_t kRate = 44100;
// Quieter counts as silence: well below the test tones, well above dither.
constexpr int kSilence = 64;
// A pause this long ends a stretch; the player leaves about a second between
// tracks, and an MP3 has no inner pauses this long.
constexpr size_t kPause = kRate / 5;
constexpr size_t kWindow = kRate / 2;
// Decoders disagree about an MP3's start delay by up to a few thousand frames.
constexpr long kMaxLag = 4096;
constexpr double kMatch = 0.99;

struct Stereo {
    std::vector<float> left, right;
    size_t frames() const { return left.size(); }
    bool loud(size_t i) const { return std::abs(left[i]) > kSilence || std::abs(right[i]) > kSilence; }
};

bool readRaw(const char* path, Stereo& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t frames = bytes.size() / 4;
    out.left.resize(frames);
    out.right.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        int16_t sample[2];
        std::memcpy(sample, bytes.data() + 4 * i, sizeof sample);
        out.left[i] = sample[0];
        out.right[i] = sample[1];
    }
    return true;
}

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

size_t firstLoud(const Stereo& s) {
    size_t i = 0;
    while (i < s.frames() && !s.loud(i)) ++i;
    return i;
}

double correlation(const std::vector<float>& a, size_t aFrom, const std::vector<float>& b, size_t bFrom) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < kWindow; ++i) {
        const double x = a[aFrom + i], y = b[bFrom + i];
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// The best sum of both channels' correlations over the lags.
std::pair<double, double> bestMatch(const Stereo& heard, size_t heardFrom, const Stereo& reference) {
    std::pair<double, double> best{-1, -1};
    if (heardFrom + kWindow > heard.frames()) return best;
    const long referenceFrom = static_cast<long>(firstLoud(reference));
    for (long lag = -kMaxLag; lag <= kMaxLag; ++lag) {
        const long from = referenceFrom + lag;
        if (from < 0 || static_cast<size_t>(from) + kWindow > reference.frames()) continue;
        const double left = correlation(heard.left, heardFrom, reference.left, static_cast<size_t>(from));
        const double right = correlation(heard.right, heardFrom, reference.right, static_cast<size_t>(from));
        if (left + right > best.first + best.second) best = {left, right};
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s CAPTURE.raw REFERENCE.raw...\n", argv[0]);
        return 2;
    }
    Stereo heard;
    if (!readRaw(argv[1], heard)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const std::vector<size_t> starts = stretchStarts(heard);
    std::printf("capture: %.2f s, %zu audible stretches\n", double(heard.frames()) / kRate, starts.size());
    bool all = true;
    for (int n = 2; n < argc; ++n) {
        const size_t index = static_cast<size_t>(n - 2);
        Stereo reference;
        if (!readRaw(argv[n], reference)) {
            std::fprintf(stderr, "cannot read %s\n", argv[n]);
            return 2;
        }
        if (index >= starts.size()) {
            std::printf("%s: no audible stretch %zu\n", argv[n], index + 1);
            all = false;
            continue;
        }
        const auto [left, right] = bestMatch(heard, starts[index], reference);
        const bool match = left > kMatch && right > kMatch;
        std::printf("%s: stretch %zu at %.2f s, correlation left %.4f right %.4f%s\n", argv[n], index + 1,
                    double(starts[index]) / kRate, left, right, match ? "" : " - no match");
        all = all && match;
    }
    return all ? 0 : 1;
}
