// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/sound/sound_formats.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <vector>

namespace platform::sound {

namespace {

// Reads a source through a window of 64 KiB, so that walking a chunk or a
// tag byte by byte costs a memory read and not a system call.
class Reader {
public:
    explicit Reader(const ByteSource& source) : source_(source), size_(source.size()) {}

    std::uint64_t size() const { return size_; }

    // The `n` bytes at `at` (n at most 64), or false past the end.
    bool get(std::uint64_t at, std::uint8_t* into, std::size_t n) {
        if (at > size_ || n > size_ - at) {
            std::memset(into, 0, n);
            return false;
        }
        if (at < start_ || at + n > start_ + filled_) {
            const std::uint64_t want = std::min<std::uint64_t>(kWindow, size_ - at);
            window_.resize(kWindow);
            if (!source_.read(at, window_.data(), static_cast<std::size_t>(want))) {
                filled_ = 0;
                std::memset(into, 0, n);
                return false;
            }
            start_ = at;
            filled_ = static_cast<std::size_t>(want);
        }
        std::memcpy(into, window_.data() + (at - start_), n);
        return true;
    }

    // The byte at `at`, or -1 past the end.
    int byte(std::uint64_t at) {
        std::uint8_t b;
        return get(at, &b, 1) ? b : -1;
    }

    bool matches(std::uint64_t at, std::string_view text) {
        std::uint8_t buffer[64];
        return text.size() <= sizeof buffer && get(at, buffer, text.size()) &&
               std::memcmp(buffer, text.data(), text.size()) == 0;
    }

private:
    static constexpr std::size_t kWindow = 64 << 10;
    const ByteSource& source_;
    const std::uint64_t size_;
    std::vector<std::uint8_t> window_;
    std::uint64_t start_ = 0;
    std::size_t filled_ = 0;
};

std::uint32_t le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t be32(const std::uint8_t* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
std::uint32_t be24(const std::uint8_t* p) { return std::uint32_t(p[0]) << 16 | p[1] << 8 | p[2]; }
bool synchsafe(const std::uint8_t* p) { return ((p[0] | p[1] | p[2] | p[3]) & 0x80) == 0; }
std::uint32_t unsynch(const std::uint8_t* p) { return std::uint32_t(p[0]) << 21 | p[1] << 14 | p[2] << 7 | p[3]; }
// SDL_mixer's reading of a synchsafe number: it adds the bytes' shifted
// values, high bits or not.
std::uint32_t sdlSynchsafe(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 21) + (p[1] << 14) + (p[2] << 7) + p[3];
}

Verdict refused(std::string why) { return {Kind::Refused, 0, 0, std::move(why)}; }

bool endsWith(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - suffix.size() + i])) != suffix[i]) return false;
    return true;
}

// First zero byte at or after a position, for scans that ask with positions
// that only grow: each byte is looked at once however often it is asked.
class ZeroFinder {
public:
    ZeroFinder(Reader& reader, std::uint64_t end) : reader_(reader), end_(end) {}
    // Whether a zero lies in [from, end).
    bool after(std::uint64_t from) {
        if (found_ && from <= at_ && from >= asked_) return true;
        if (!found_ && from >= asked_ && scanned_ >= end_) return false;
        asked_ = from;
        for (std::uint64_t i = std::max(from, scanned_); i < end_; ++i) {
            if (reader_.byte(i) == 0) {
                found_ = true;
                at_ = i;
                scanned_ = i + 1;
                return true;
            }
        }
        found_ = false;
        scanned_ = end_;
        return false;
    }

private:
    Reader& reader_;
    const std::uint64_t end_;
    std::uint64_t asked_ = 0, scanned_ = 0, at_ = 0;
    bool found_ = false;
};

// ---------------------------------------------------------------------------
// SDL_mixer's ID3v2 reader, met inside a WAV file's "id3 " chunk. It copies
// each frame into a buffer of 1024 bytes and decodes the title, artist,
// album and copyright frames from it, taking the length the frame claims,
// not the length it read, and a UTF-8 text up to its terminating zero
// wherever that lies. Walked as it walks, a frame it would decode must lie
// within what it read, and a UTF-8 text must end within the frame.

bool sdlTextFits(Reader& r, std::uint64_t data, std::uint32_t claimed, std::uint64_t read) {
    if (claimed < 2) return true;  // decoded as nothing
    if (claimed > read) return false;
    const int encoding = r.byte(data);
    if (encoding == 3 && claimed > 2) {
        ZeroFinder zero(r, data + claimed);
        return zero.after(data + 1);
    }
    return true;
}

std::string sdlId3Chunk(Reader& r, std::uint64_t body, std::uint32_t length) {
    constexpr std::uint32_t kBuffer = 1024;
    std::uint8_t h[10];
    // Not a tag to it, or one larger than the chunk: nothing is decoded.
    if (length < 10 || !r.get(body, h, 10) || std::memcmp(h, "ID3", 3) != 0 || h[3] == 0xFF || h[4] == 0xFF ||
        !synchsafe(h + 6))
        return {};
    std::uint64_t declared = 10 + std::uint64_t(unsynch(h + 6)) + ((h[5] & 0x10) ? 10 : 0);
    while (declared < length && r.byte(body + declared) == 0) ++declared;
    if (declared > length) return {};
    const int version = h[3];
    if (version < 2 || version > 4) return {};
    const std::uint64_t tagLength = unsynch(h + 6);
    std::uint64_t total = 10, at = 10;
    if (version > 2 && (h[5] & 0x40)) {
        std::uint8_t e[4];
        if (length < 14 || !r.get(body + 10, e, 4)) return "an id3 chunk whose extended header is cut off";
        const std::uint64_t extended = sdlSynchsafe(e);
        if (extended) {
            total += extended + 4;
            at = std::min<std::uint64_t>(at + extended + 4, length);
        }
    }
    total += tagLength + ((h[5] & 0x10) ? 10 : 0);
    if (at + tagLength > length) return {};
    const bool v22 = version == 2;
    const std::uint64_t header = v22 ? 6 : 10;
    while (at < total) {
        std::uint8_t f[10];
        if (length - at < header || !r.get(body + at, f, header)) break;
        if (v22 ? (f[0] | f[1] | f[2]) == 0 : (f[0] | f[1] | f[2] | f[3]) == 0) break;
        const std::uint64_t begin = at;
        const std::uint32_t claimed = v22 ? be24(f + 3) : version == 4 ? sdlSynchsafe(f + 4) : be32(f + 4);
        at += header;
        const std::uint64_t read = std::min<std::uint64_t>(std::min(claimed, kBuffer), length - at);
        const std::uint64_t data = body + at;
        if (claimed < kBuffer) {
            at += read;
        } else {
            at = std::min<std::uint64_t>(begin + claimed, length);
        }
        bool decoded = false;
        for (const char* key : v22 ? std::array<const char*, 4>{"TT2", "TP1", "TAL", "TCR"}
                                   : std::array<const char*, 4>{"TIT2", "TPE1", "TALB", "TCOP"})
            decoded = decoded || std::memcmp(f, key, v22 ? 3 : 4) == 0;
        // Version 2.2 frames are decoded at the length read, later ones at
        // the length claimed.
        if (decoded && !sdlTextFits(r, data, v22 ? std::uint32_t(read) : claimed, read))
            return "an id3 chunk with a text frame longer than the reader holds, or without its end";
        if (!v22 && claimed + 10u == 0) break;
    }
    return {};
}

// ---------------------------------------------------------------------------
// WAV, as SDL_mixer 2.6 walks it: from byte 12, a chunk header after each
// chunk's data, no pad byte skipped, until a chunk of length 0 or the end of
// what it is given, which is the RIFF chunk and nothing after it.

struct WavFormat {
    unsigned channels = 0;
    unsigned bytesPerSample = 0;  // in the decoder's output, as its loops count
};

// The formats SDL_mixer decodes, by format code: PCM, IEEE float, A-law,
// mu-law. 64-bit float is left out: its converter reads 8 bytes past its
// buffer on every full buffer.
std::string wavFormat(Reader& r, std::uint64_t body, std::uint32_t length, WavFormat& out) {
    std::uint8_t f[40] = {};
    if (length < 16) return "a fmt chunk shorter than 16 bytes";
    if (!r.get(body, f, std::min<std::uint32_t>(length, 40))) return "a fmt chunk cut off";
    std::uint32_t code = le16(f);
    const unsigned channels = le16(f + 2), blockAlign = le16(f + 12), bits = le16(f + 14);
    const std::uint32_t rate = le32(f + 4);
    if (code == 0xFFFE) {
        // The subformat is a GUID whose first four bytes are the format code
        // and whose rest is fixed; the decoder looks at two bytes of it.
        static const std::uint8_t kTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                               0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        if (length < 40 || le16(f + 16) < 22) return "an extensible fmt chunk too short for its subformat";
        if (std::memcmp(f + 26, kTail, sizeof kTail) != 0)
            return "an extensible fmt chunk whose subformat is not a known one";
        code = le16(f + 24);
        const unsigned valid = le16(f + 18);
        if (valid > bits) return "an extensible fmt chunk with more valid bits than bits";
    }
    unsigned outBytes = 0;
    switch (code) {
    case 1:  // PCM
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return "PCM of a sample size the decoder lacks";
        outBytes = bits == 8 ? 1 : bits == 16 ? 2 : 4;
        break;
    case 3:  // IEEE float
        if (bits != 32) return "float samples of other than 32 bits";
        outBytes = 4;
        break;
    case 6:
    case 7:  // A-law, mu-law
        if (bits != 8) return "A-law or mu-law of other than 8 bits";
        outBytes = 2;
        break;
    default: return "a WAV format code the decoder lacks";
    }
    if (channels == 0 || channels > 8) return "a WAV of 0 or more than 8 channels";
    // Far outside these the resampler to the device's 44.1 kHz divides by
    // zero or blows a buffer up many thousand times.
    if (rate < 1000 || rate > 768000) return "a WAV sample rate outside 1 kHz to 768 kHz";
    if (blockAlign != channels * (bits / 8)) return "a WAV block align that disagrees with its channels and bits";
    out = {channels, outBytes};
    return {};
}

// SDL_mixer reads a LIST chunk whole and, if it starts "INFO", looks for
// four tags at every byte, reading a length after each and a text up to a
// zero byte, however far that lies.
std::string wavList(Reader& r, std::uint64_t body, std::uint32_t length) {
    if (length < 4) return "a LIST chunk shorter than its type";
    if (!r.matches(body, "INFO")) return {};
    ZeroFinder zero(r, body + length);
    for (std::uint64_t i = 4; i < length - 4;) {
        std::uint8_t key[4];
        r.get(body + i, key, 4);
        if (std::memcmp(key, "INAM", 4) == 0 || std::memcmp(key, "IART", 4) == 0 || std::memcmp(key, "IALB", 4) == 0 ||
            std::memcmp(key, "BCPR", 4) == 0) {
            std::uint8_t n[4];
            if (i + 8 > length || !r.get(body + i + 4, n, 4)) return "a LIST tag whose length is cut off";
            i += 4;
            const std::uint32_t text = le32(n);
            if (text > length) continue;  // skipped by the reader
            i += 4;
            if (!zero.after(body + i)) return "a LIST tag text without a terminating zero";
            i += text;
            continue;
        }
        ++i;
    }
    return {};
}

struct SampleLoops {
    std::uint64_t body;
    std::uint32_t count;
};

std::string wavSampler(Reader& r, std::uint64_t body, std::uint32_t length, std::vector<SampleLoops>& loops) {
    std::uint8_t n[4];
    if (length < 36 || !r.get(body + 28, n, 4)) return "a smpl chunk shorter than its header";
    const std::uint32_t count = le32(n);
    if (count > (length - 36) / 24) return "a smpl chunk with more loops than it holds";
    loops.push_back({body + 36, count});
    return {};
}

Verdict wav(Reader& r) {
    constexpr int kMostChunks = 4096;
    std::uint8_t head[12];
    r.get(0, head, 12);
    const std::uint32_t riff = le32(head + 4);
    if (riff < 4) return refused("a RIFF chunk too short for its type");
    const std::uint64_t end = std::min<std::uint64_t>(8 + std::uint64_t(riff), r.size());
    std::optional<WavFormat> format;
    std::optional<std::pair<std::uint64_t, std::uint32_t>> data;
    std::vector<SampleLoops> loops;
    int chunks = 0;
    for (std::uint64_t at = 12; at < end;) {
        std::uint8_t h[8] = {};
        const std::size_t have = static_cast<std::size_t>(std::min<std::uint64_t>(8, end - at));
        if (!r.get(at, h, have)) return refused("the file could not be read");
        const std::uint32_t length = le32(h + 4);
        if (length == 0) break;  // where the decoder stops
        if (have < 8) return refused("a chunk header cut off by the end of the RIFF chunk");
        if (++chunks > kMostChunks) return refused("a WAV of thousands of chunks");
        const std::uint64_t body = at + 8;
        if (length > end - body) return refused("a chunk that runs past the RIFF chunk or the file");
        const std::string_view id(reinterpret_cast<const char*>(h), 4);
        const bool metadata = id == "LIST" || id == "smpl" || id == "id3 ";
        if (metadata && length > kLargestWavMetadata) return refused("a metadata chunk of many megabytes");
        std::string why;
        if (id == "fmt ") {
            WavFormat f;
            why = wavFormat(r, body, length, f);
            format = f;
        } else if (id == "data") {
            data = {body, length};
        } else if (id == "LIST") {
            why = wavList(r, body, length);
        } else if (id == "smpl") {
            why = wavSampler(r, body, length, loops);
        } else if (id == "id3 ") {
            why = sdlId3Chunk(r, body, length);
        }
        if (!why.empty()) return refused(why);
        at = body + length;
    }
    if (!format) return refused("a WAV without a fmt chunk");
    if (!data) return refused("a WAV without a data chunk");
    // The decoder plays a forward loop by seeking to the loop's frames as
    // it counts them, in 32 bits; a loop must lie within the sound data.
    const std::uint64_t frame = std::uint64_t(format->channels) * format->bytesPerSample;
    for (const SampleLoops& chunk : loops) {
        for (std::uint32_t i = 0; i < chunk.count; ++i) {
            std::uint8_t l[24];
            if (!r.get(chunk.body + 24ull * i, l, 24)) return refused("the file could not be read");
            if (le32(l + 4) != 0) continue;  // only forward loops are played
            const std::uint64_t start = le32(l + 8), last = le32(l + 12);
            if (start > last || (last + 1) * frame > data->second)
                return refused("a sample loop outside the sound data");
        }
    }
    return {Kind::Wav, 0, end, {}};
}

// ---------------------------------------------------------------------------
// Standard MIDI files, walked as FluidSynth's reader walks them, and as the
// fallback synthesizer's does where the two differ. FluidSynth reads the
// whole file in the sound callback, holding the device, when it starts to
// play; a chunk it misreads can send it in circles there for good.

std::string midiTrack(Reader& r, std::uint64_t begin, std::uint64_t end) {
    // Far below the 2^31 ticks at which the player's tick counter wraps and
    // stalls with events still to play.
    constexpr std::uint64_t kMostTicks = 1u << 30;
    std::uint64_t at = begin, ticks = 0;
    int running = 0;  // the last channel status, 0 after a meta or sysex event
    bool ended = false;
    const auto number = [&](std::uint32_t& value) {
        value = 0;
        for (int n = 0; n < 4; ++n) {
            const int b = at < end ? r.byte(at++) : -1;
            if (b < 0) return false;
            value = value << 7 | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    };
    while (at < end) {
        if (ended) return "a track with events after its end";
        std::uint32_t delta = 0;
        if (!number(delta)) return "a track whose delta time runs past its end or past four bytes";
        ticks += delta;
        if (ticks > kMostTicks) return "a track longer than the player counts ticks";
        if (at >= end) return "a track that ends inside an event";
        int status = r.byte(at);
        if (status & 0x80) {
            ++at;
        } else if (running) {
            status = running;
        } else {
            // The synthesizer would take the status of a meta or sysex
            // event before it; the standard cancels running status there.
            return "running status with no channel message before it";
        }
        if (status < 0xF0) {
            running = status;
            const int bytes = (status & 0xE0) == 0xC0 ? 1 : 2;
            for (int i = 0; i < bytes; ++i) {
                const int b = at < end ? r.byte(at++) : -1;
                if (b < 0) return "a track that ends inside an event";
                if (b & 0x80) return "a channel message with a data byte of 128 or more";
            }
            continue;
        }
        running = 0;
        std::uint32_t length = 0;
        if (status == 0xF0) {
            if (!number(length)) return "a sysex length that runs past its track";
            if (length > end - at) return "a sysex event that runs past its track";
            if (length == 0 || (length == 1 && r.byte(at) == 0xF7)) return "an empty sysex event";
        } else if (status == 0xFF) {
            const int type = at < end ? r.byte(at++) : -1;
            if (type < 0) return "a track that ends inside an event";
            if (!number(length)) return "a meta event length that runs past its track";
            if (length > end - at) return "a meta event that runs past its track";
            // Lengths the synthesizer insists on; it refuses a file without them.
            const int required = type == 0x2F   ? 0
                                 : type == 0x51 ? 3
                                 : type == 0x54 ? 5
                                 : type == 0x58 ? 4
                                 : type == 0x59 ? 2
                                                : -1;
            if (required >= 0 && length != std::uint32_t(required)) return "a meta event of the wrong length";
            if (type == 0x51) {
                std::uint8_t t[3];
                r.get(at, t, 3);
                if (be24(t) == 0) return "a tempo of 0";
            }
            if (type == 0x2F) ended = true;
        } else {
            return "a system message the synthesizer cannot read";
        }
        at += length;
    }
    if (!ended) return "a track without an end-of-track event";
    return {};
}

Verdict midi(Reader& r) {
    if (r.size() > kLargestMidi) return refused("a MIDI file of more than 16 MiB");
    std::uint8_t h[14];
    if (!r.get(0, h, 14)) return refused("a MIDI header cut off");
    if (be32(h + 4) != 6) return refused("a MIDI header of other than 6 bytes");
    const unsigned format = h[8] << 8 | h[9], tracks = h[10] << 8 | h[11];
    if (format > 2) return refused("a MIDI format other than 0, 1 and 2");
    // The synthesizer reads the track count's high byte as the third byte
    // of a number and its low byte as signed, and holds 128 tracks at most.
    if (tracks == 0 || tracks > 127) return refused("a MIDI file of 0 or more than 127 tracks");
    if (format == 0 && tracks != 1) return refused("a format 0 MIDI file of more than one track");
    if (h[12] & 0x80) return refused("SMPTE time division, which the synthesizer cannot play");
    if ((h[12] << 8 | h[13]) == 0) return refused("a time division of 0");
    unsigned seen = 0;
    for (std::uint64_t at = 14; at < r.size();) {
        std::uint8_t c[8];
        if (!r.get(at, c, 8)) return refused("bytes after the last chunk that are no chunk");
        const std::uint64_t length = be32(c + 4), begin = at + 8;
        if (length > r.size() - begin) return refused("a chunk that runs past the file");
        if (std::memcmp(c, "MTrk", 4) == 0) {
            if (++seen > tracks) return refused("more tracks than the header counts");
            const std::string why = midiTrack(r, begin, begin + length);
            if (!why.empty()) return refused(why);
        } else if (seen < tracks) {
            // The synthesizer takes the bytes after such a chunk for another
            // length, and can be sent back and forth by them for good.
            return refused("a chunk other than a track before the last track");
        }
        at = begin + length;
    }
    if (seen != tracks) return refused("fewer tracks than the header counts");
    return {Kind::Midi, 0, r.size(), {}};
}

// ---------------------------------------------------------------------------
// MP3: ID3v2 tags, MPEG audio frames, and the tags SDL_mixer looks for at
// the end (ID3v1, Lyrics3, APE). The decoder is given the audio between the
// tags and nothing else: the readers of the tags in SDL_mixer trust frame
// lengths and string ends, and the tags are ours to walk.

// An MPEG audio frame header: the frame's length, or 0 if it is none.
struct MpegFrame {
    unsigned version = 0, layer = 0, rate = 0;  // as coded
    std::uint32_t length = 0;
};

MpegFrame mpegFrame(const std::uint8_t* p) {
    MpegFrame f;
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return f;
    const unsigned version = (p[1] >> 3) & 3, layer = (p[1] >> 1) & 3;
    const unsigned bitrateIndex = p[2] >> 4, rateIndex = (p[2] >> 2) & 3, padding = (p[2] >> 1) & 1;
    // Reserved values, and the free bitrate, whose frames have no length
    // to check.
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return f;
    static const unsigned kRates[3] = {44100, 48000, 32000};
    static const unsigned kBitrates[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    const bool mpeg1 = version == 3;
    const unsigned layerNumber = 4 - layer;  // 1, 2 or 3
    const unsigned rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const unsigned bitrate = kBitrates[mpeg1 ? 0 : 1][layerNumber - 1][bitrateIndex] * 1000;
    if (layerNumber == 1) {
        f.length = (12 * bitrate / rate + padding) * 4;
    } else {
        f.length = (layerNumber == 3 && !mpeg1 ? 72 : 144) * bitrate / rate + padding;
    }
    f.version = version;
    f.layer = layer;
    f.rate = rateIndex;
    return f;
}

// Whether MPEG audio starts at `at`: frames of one kind, each where the one
// before ends, three whole ones or whole ones up to the end of the audio
// (the last of them may be cut short).
bool mpegAudioAt(Reader& r, std::uint64_t at, std::uint64_t end) {
    MpegFrame first;
    int whole = 0;
    for (; whole < 3 && at < end; ++whole) {
        std::uint8_t p[4];
        if (end - at < 4 || !r.get(at, p, 4)) return whole > 0;
        const MpegFrame f = mpegFrame(p);
        if (f.length == 0) return false;
        if (whole == 0) {
            first = f;
        } else if (f.version != first.version || f.layer != first.layer || f.rate != first.rate) {
            return false;
        }
        if (f.length > end - at) return whole > 0;
        at += f.length;
    }
    return whole > 0;
}

// An ID3v2 tag at `at`: its end, or a reason to refuse it.
std::string id3v2Tag(Reader& r, std::uint64_t at, std::uint64_t& tagEnd) {
    constexpr int kMostFrames = 100000;
    std::uint8_t h[10];
    if (!r.get(at, h, 10)) return "an ID3v2 header cut off";
    const int version = h[3];
    if (version < 2 || version > 4 || h[4] == 0xFF || !synchsafe(h + 6)) return "an ID3v2 header that is none";
    const std::uint64_t size = unsynch(h + 6);
    const bool footer = version == 4 && (h[5] & 0x10);
    const std::uint64_t framesEnd = at + 10 + size;
    tagEnd = framesEnd + (footer ? 10 : 0);
    if (tagEnd > r.size()) return "an ID3v2 tag larger than the file";
    if (footer && !r.matches(framesEnd, "3DI")) return "an ID3v2 footer that is none";
    // Unsynchronised tags before 2.4 count their frames in bytes other than
    // the file's, and compressed 2.2 tags hide them; those are only bounded.
    if (version < 4 && (h[5] & 0x80)) return {};
    if (version == 2 && (h[5] & 0x40)) return {};
    std::uint64_t frame = at + 10;
    if (version > 2 && (h[5] & 0x40)) {
        std::uint8_t e[4];
        if (size < 4 || !r.get(frame, e, 4)) return "an ID3v2 extended header cut off";
        const std::uint64_t extended = version == 3 ? 4 + std::uint64_t(be32(e)) : unsynch(e);
        if (version == 4 && !synchsafe(e)) return "an ID3v2 extended header of a broken size";
        if (extended > framesEnd - frame) return "an ID3v2 extended header larger than its tag";
        frame += extended;
    }
    const std::uint64_t header = version == 2 ? 6 : 10;
    for (int n = 0; framesEnd - frame >= header; ++n) {
        if (n >= kMostFrames) return "an ID3v2 tag of more frames than any tagger writes";
        std::uint8_t f[10];
        if (!r.get(frame, f, header)) return "the file could not be read";
        if (f[0] == 0) break;  // padding
        std::uint64_t length;
        if (version == 2) {
            length = be24(f + 3);
        } else if (version == 3 || !synchsafe(f + 4)) {
            // Some taggers wrote 2.4 frame sizes as plain numbers.
            length = be32(f + 4);
        } else {
            length = unsynch(f + 4);
        }
        if (length > framesEnd - frame - header) return "an ID3v2 frame larger than its tag";
        frame += header + length;
    }
    return {};
}

// An APE tag ending at `end`, whose footer is there: its length, or 0 and a
// reason.
std::uint64_t apeTag(Reader& r, std::uint64_t lo, std::uint64_t end, std::string& why) {
    std::uint8_t f[32];
    r.get(end - 32, f, 32);
    const std::uint32_t version = le32(f + 8), size = le32(f + 12), items = le32(f + 16), flags = le32(f + 20);
    const bool header = version == 2000 && (flags & 0x80000000u);
    if (size < 32 || size - 32 > end - lo - 32) {
        why = "an APE tag larger than the file";
        return 0;
    }
    const std::uint64_t length = size + (header ? 32 : 0);
    if (length >= end - lo) {
        why = "an APE tag larger than the file";
        return 0;
    }
    if (header && !r.matches(end - length, "APETAGEX")) {
        why = "an APE tag whose header is missing";
        return 0;
    }
    // Items: a value length, flags, a key ending in a zero, the value.
    std::uint64_t at = end - size;
    const std::uint64_t itemsEnd = end - 32;
    for (std::uint32_t i = 0; i < items; ++i) {
        std::uint8_t n[8];
        if (itemsEnd - at < 9 || !r.get(at, n, 8)) {
            why = "an APE tag of more items than it holds";
            return 0;
        }
        at += 8;
        while (at < itemsEnd && r.byte(at) != 0) ++at;
        if (at >= itemsEnd) {
            why = "an APE item key without its end";
            return 0;
        }
        ++at;
        if (le32(n) > itemsEnd - at) {
            why = "an APE item larger than its tag";
            return 0;
        }
        at += le32(n);
    }
    return length;
}

// The tags SDL_mixer looks for at the end of an MP3: the audio's end once
// they are stepped over, or a reason to refuse.
std::string trailingTags(Reader& r, std::uint64_t lo, std::uint64_t& end) {
    for (int round = 0; round < 16; ++round) {
        const std::uint64_t length = end - lo;
        if (length >= 48 && r.matches(end - 48, "Brava Software Inc.")) return "a MusicMatch tag";
        if (length >= 128 && r.matches(end - 128, "TAG")) {
            end -= 128;
            continue;
        }
        if (length >= 15 && (r.matches(end - 9, "LYRICS200") || r.matches(end - 9, "LYRICSEND"))) {
            std::uint64_t tag = 0;
            if (r.matches(end - 9, "LYRICS200")) {
                std::uint8_t digits[6];
                r.get(end - 15, digits, 6);
                std::uint64_t n = 0;
                for (std::uint8_t d : digits) {
                    if (d < '0' || d > '9') return "a Lyrics3 tag of a broken size";
                    n = n * 10 + (d - '0');
                }
                tag = n + 15;
                if (tag >= length || !r.matches(end - tag, "LYRICSBEGIN"))
                    return "a Lyrics3 tag larger than the file or without its start";
            } else {
                // Version 1 has no size: its start is searched for, as the
                // decoder does, in the last 5120 bytes.
                if (length < 20) return "a Lyrics3 tag larger than the file";
                const std::uint64_t window = std::min<std::uint64_t>(length, 5120);
                const std::uint64_t from = end - window;
                std::uint64_t found = 0;
                bool any = false;
                for (std::uint64_t p = from; p + 11 <= end - 9 && !any; ++p)
                    if (r.matches(p, "LYRICSBEGIN")) found = p, any = true;
                if (!any) return "a Lyrics3 tag without its start";
                tag = end - found;
            }
            end -= tag;
            continue;
        }
        if (length >= 32 && r.matches(end - 32, "APETAGEX")) {
            std::uint8_t f[32];
            r.get(end - 32, f, 32);
            const std::uint32_t version = le32(f + 8);
            const bool reservedZero = std::all_of(f + 24, f + 32, [](std::uint8_t b) { return b == 0; });
            if ((version == 1000 || version == 2000) && reservedZero) {
                std::string why;
                const std::uint64_t tag = apeTag(r, lo, end, why);
                if (!tag) return why;
                end -= tag;
                continue;
            }
        }
        if (length >= 20 && r.matches(end - 10, "3DI")) {
            std::uint8_t f[10];
            r.get(end - 10, f, 10);
            if (!synchsafe(f + 6)) return "an ID3v2 footer of a broken size";
            const std::uint64_t tag = 20 + std::uint64_t(unsynch(f + 6));
            std::uint64_t tagEnd = 0;
            if (tag > length || !r.matches(end - tag, "ID3")) return "an ID3v2 footer without its tag";
            const std::string why = id3v2Tag(r, end - tag, tagEnd);
            if (!why.empty()) return why;
            if (tagEnd != end) return "an ID3v2 footer that disagrees with its tag";
            end -= tag;
            continue;
        }
        return {};
    }
    return "more tags at the end than any tagger writes";
}

Verdict mp3(Reader& r, bool namedMp3) {
    // After the tags a little zero padding is common; past it, or past some
    // junk in a file called .mp3, the audio must start within this reach.
    constexpr std::uint64_t kReach = 64 << 10;
    std::uint64_t at = 0;
    for (int tags = 0; r.matches(at, "ID3"); ++tags) {
        if (tags == 16) return refused("more ID3v2 tags in a row than any tagger writes");
        std::uint64_t tagEnd = 0;
        const std::string why = id3v2Tag(r, at, tagEnd);
        if (!why.empty()) return refused(why);
        at = tagEnd;
        for (std::uint64_t zeros = 0; zeros < kReach && r.byte(at) == 0; ++zeros) ++at;
    }
    std::uint64_t end = r.size();
    if (end <= at) return refused("an MP3 of tags and no audio");
    const std::string why = trailingTags(r, at, end);
    if (!why.empty()) return refused(why);
    if (end <= at) return refused("an MP3 of tags and no audio");
    const std::uint64_t reach = std::min(end, at + kReach);
    for (std::uint64_t start = at; start < reach; ++start) {
        if (mpegAudioAt(r, start, end)) return {Kind::Mp3, start, end, {}};
        if (!namedMp3 && r.byte(start) != 0) break;
    }
    return refused("no MPEG audio where the tags end");
}

// Other containers, refused whatever they are called: the decoders we use
// read some of them (SDL_mixer's WAV reader takes AIFF) and the player
// plays none.
bool foreign(const std::uint8_t* h) {
    static const char* const kMagic[] = {"OggS", "fLaC", "FORM", "RIFF", "RIFX", "RF64", "BW64", "IMPM",
                                         "wvpk", "MAC ", "caff", ".snd", "#!AM", "WAVE", "MTrk", "Exte"};
    for (const char* magic : kMagic)
        if (std::memcmp(h, magic, 4) == 0) return true;
    return std::memcmp(h + 4, "ftyp", 4) == 0;
}

}  // namespace

Verdict examine(const ByteSource& bytes, std::string_view name) {
    Reader r(bytes);
    std::uint8_t h[12] = {};
    if (r.size() < 12 || !r.get(0, h, 12)) return refused("too short to be a sound file");
    if (std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "WAVE", 4) == 0) return wav(r);
    if (std::memcmp(h, "MThd", 4) == 0) return midi(r);
    if (foreign(h)) return refused("a container the player does not play");
    const bool namedMp3 = endsWith(name, ".mp3");
    if (std::memcmp(h, "ID3", 3) == 0 || mpegFrame(h).length != 0 || namedMp3) return mp3(r, namedMp3);
    return refused("neither WAV, MIDI nor MP3");
}

}  // namespace platform::sound
