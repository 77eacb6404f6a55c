// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small sound files built in code, named by what is wrong with them (or by
// what they are, for those that must play), with the verdict the format
// checks must reach. The unit test holds the checks to them; the sound
// fuzzer starts from them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/sound/sound_formats.h"

namespace sound_shapes {

using platform::sound::Kind;
using namespace std::string_literals;

// Builds WAV, MP3 and MIDI files as byte strings in memory and pairs them with the verdict
// expected of the format checks. Small builders write numbers, chunks, tags and frames; the shape
// lists nest them into whole files, and the last function joins the lists. Lengths are normally
// worked out from the content, but several builders take a `claimed` value that replaces the
// written number and leaves the bytes alone, which is how a header comes to lie. In those, a
// negative value means the true one.
struct Shape {
    // Not unique across all shapes: "the name says nothing" stands in both the WAV and the MIDI
    // list, so it can't serve as a key.
    std::string what;
    std::string name;  // the file's name: only ".mp3" changes a verdict
    // Holds zero bytes in the middle, so its length must come from size(), not from a terminator.
    // For the same reason literals with an embedded zero need the `s` suffix.
    std::string bytes;
    Kind expected;
};

// Lowest byte first: le(6, 4) gives 06 00 00 00. Bits above the asked width are dropped, so a
// value too large for its field wraps silently. `bytes` may be 8 at most, as a longer shift would
// be undefined.
inline std::string le(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
    return out;
}
// Highest byte first, as MIDI and ID3 want it: be(480, 2) gives 01 E0. Width and dropped bits
// follow the same rule as in le().
inline std::string be(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i));
    return out;
}
// Seven bits to a byte with the top bit clear, so no size byte can look like the start of an MPEG
// frame: 300 is 2 * 128 + 44 and becomes 00 00 02 2C. Only the low 28 bits are kept.
inline std::string synchsafe(std::uint32_t v) {
    return std::string{char(v >> 21 & 0x7F), char(v >> 14 & 0x7F), char(v >> 7 & 0x7F), char(v & 0x7F)};
}
// Takes ints so that values such as 0xFF can stand in braces without a narrowing error. Zeros are
// kept, as the length comes from the list.
inline std::string bytes(std::initializer_list<int> list) {
    std::string out;
    for (int b : list) out += static_cast<char>(b);
    return out;
}

// ---- WAV ----

// A RIFF chunk: id, little-endian length, body, no pad byte.
inline std::string chunk(std::string_view id, std::string_view body) {
    return std::string(id) + le(body.size(), 4) + std::string(body);
}
// Without a block align it is worked out from whole bytes a sample: 2 channels of 16 bits give 4,
// and 44100 Hz then gives 176400 bytes a second. An explicit 0 is kept, since only negative values
// are replaced. Depths that aren't whole bytes need it passed in: 12 bits would count as 1 byte, 4
// bits as none. The byte rate is 32-bit arithmetic and wraps for huge rates.
inline std::string fmtBody(int code, int channels, std::uint32_t rate, int bits, int blockAlign = -1) {
    if (blockAlign < 0) blockAlign = channels * (bits / 8);
    return le(code, 2) + le(channels, 2) + le(rate, 4) + le(rate * blockAlign, 4) + le(blockAlign, 2) + le(bits, 2);
}
// WAVE_FORMAT_EXTENSIBLE around a format code, with the standard GUID tail.
inline std::string extensibleBody(int code, int channels, std::uint32_t rate, int bits, int validBits = -1,
                                  std::string guidTail = "\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71"s) {
    // The four bytes of the code and these twelve make the 16-byte GUID. With the valid bits and
    // the four bytes after them that is 2 + 4 + 16 = 22, the extension length written below, so a
    // tail of another length would make that number false. The code is written in four bytes,
    // which lets 0x10001 set its high half.
    guidTail.resize(12);
    return fmtBody(0xFFFE, channels, rate, bits) + le(22, 2) + le(validBits < 0 ? bits : validBits, 2) + le(3, 4) +
           le(code, 4) + guidTail;
}
// The size counts the type and the chunks but not the eight bytes before them, so it is the file
// length minus 8. Chunks are joined as given, with no padding and no check, so a caller can pass
// broken ones.
inline std::string riffWave(const std::vector<std::string>& chunks, std::string_view type = "WAVE") {
    std::string body(type);
    for (const std::string& c : chunks) body += c;
    return "RIFF" + le(body.size(), 4) + body;
}
// Some frames of quiet sound in `blockAlign`-byte frames.
inline std::string samples(int blockAlign, int frames = 64) {
    // With the default of 64 frames the last one is number 63. The sample loop shapes rest on
    // that: a loop to 63 must play and a loop to 64 must be refused, so changing the default
    // changes what they test.
    std::string out(static_cast<size_t>(blockAlign * frames), '\0');
    // Steps of 7 cut to a byte: 0, 7, 14 and so on to 252, then 3. The data is not all zeros, and
    // it is the same in every run.
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(i * 7);
    return out;
}
// The extra chunks go after the data chunk, so a reader meets them only once format and data are
// known. Frame size and samples come from the same channels and bits, which keeps the base file
// consistent and leaves the extras to decide the verdict.
inline std::string pcmWav(int channels, std::uint32_t rate, int bits, std::vector<std::string> more = {}) {
    std::vector<std::string> chunks{chunk("fmt ", fmtBody(1, channels, rate, bits)),
                                    chunk("data", samples(channels * bits / 8))};
    chunks.insert(chunks.end(), more.begin(), more.end());
    return riffWave(chunks);
}
// A sampler chunk with forward loops [start, end] in frames.
inline std::string smpl(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& loops, int claimed = -1) {
    // 28 zero bytes, the loop count and four more zeros make a 36-byte header, and each loop adds
    // 24 bytes. One loop gives a body of 60 bytes. A claimed count changes the number only: 100000
    // claimed with one loop present still gives 60.
    std::string body(28, '\0');
    body += le(claimed < 0 ? loops.size() : claimed, 4) + le(0, 4);
    // Start and end are the third and fourth of six fields. They are written unchecked, so an end
    // before the start is possible.
    for (auto [start, end] : loops) body += le(0, 4) + le(0, 4) + le(start, 4) + le(end, 4) + le(0, 4) + le(0, 4);
    return chunk("smpl", body);
}

// ---- ID3v2 ----

inline std::string id3Frame(int version, std::string_view id, std::string_view body, std::int64_t claimed = -1) {
    // The claim is 64 bits wide so that 0x80000000 stays positive and isn't taken for "use the
    // true size".
    const std::uint32_t size = claimed < 0 ? body.size() : static_cast<std::uint32_t>(claimed);
    // Version 2 has a three-letter id, a three-byte size and no flags, so its frame header is 6
    // bytes; the later versions use 10. The caller must pass an id of the right length.
    if (version == 2) return std::string(id) + be(size, 3) + std::string(body);
    // Version 4 writes the frame size synchsafe and version 3 as a plain number. The two agree
    // below 128 and part above it: 300 is 00 00 02 2C in one and 00 00 01 2C in the other.
    return std::string(id) + (version == 4 ? synchsafe(size) : be(size, 4)) + std::string(2, '\0') + std::string(body);
}
inline std::string id3Tag(int version, std::string_view frames, int flags = 0, std::int64_t claimed = -1,
                          int padding = 0) {
    // Counts frames and padding but neither the 10-byte header nor the footer. The version 3 title
    // "a title" is a frame of 10 + 1 + 7 = 18 bytes, so with 100 bytes of padding the size is 118.
    const std::uint32_t size = claimed < 0 ? frames.size() + padding : static_cast<std::uint32_t>(claimed);
    std::string header = "ID3" + bytes({version, 0, flags}) + synchsafe(size);
    std::string tag = header + std::string(frames) + std::string(static_cast<size_t>(padding), '\0');
    // Flag 0x10 announces a footer: the header's ten bytes again with the id turned round. Setting
    // the flag here adds it, so a shape that wants the flag without a footer has to spoil it
    // afterwards.
    if (flags & 0x10) tag += "3DI" + bytes({version, 0, flags}) + synchsafe(size);
    return tag;
}
// The encoding byte comes before the text, and 3 means UTF-8. No terminating zero is added: a
// shape that needs one puts it in the text, as in "t\0"s, and the shapes without one count on its
// absence.
inline std::string title(int version, std::string_view text, int encoding = 0) {
    return id3Frame(version, version == 2 ? "TT2" : "TIT2", std::string(1, char(encoding)) + std::string(text));
}

// ---- MPEG audio ----

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz: 417-byte frames of silence.
inline std::string mpegFrames(int count = 3, std::string header = "\xFF\xFB\x90\x00"s) {
    // The spacing stays at 4 + 413 = 417 bytes whatever header is passed, so a caller's header
    // changes what the frames claim and not where they lie. The length follows from 144 * 128000 /
    // 44100 = 417.96, cut to a whole number. A header must be four bytes long.
    std::string out;
    for (int i = 0; i < count; ++i) out += header + std::string(413, '\0');
    return out;
}

// ---- APE and Lyrics3, as found at the end of MP3 files ----

inline std::string apeItem(std::string_view key, std::string_view value) {
    // The length counts the value alone, not the key or the zero that ends it. "Title" with "t" is
    // 4 + 4 + 5 + 1 + 1 = 15 bytes and writes a length of 1.
    return le(value.size(), 4) + le(0, 4) + std::string(key) + '\0' + std::string(value);
}
inline std::string apeTag(const std::vector<std::string>& items, std::int64_t claimedSize = -1, int claimedItems = -1) {
    std::string body;
    for (const std::string& item : items) body += item;
    // Counts the items and the 32-byte footer but not the header: one item of 15 bytes gives 47,
    // while the whole tag takes 79.
    const std::uint32_t size = claimedSize < 0 ? body.size() + 32 : static_cast<std::uint32_t>(claimedSize);
    const int count = claimedItems < 0 ? static_cast<int>(items.size()) : claimedItems;
    // Header and footer are built alike, 8 + 4 * 4 + 8 = 32 bytes, and differ only in the flags. A
    // claimed size or count therefore shows in both, and they never contradict each other.
    const auto block = [&](std::uint32_t flags) {
        return "APETAGEX" + le(2000, 4) + le(size, 4) + le(count, 4) + le(flags, 4) + std::string(8, '\0');
    };
    return block(0xA0000000u) + body + block(0x80000000u);
}
inline std::string lyrics3v2(std::string_view text, int claimed = -1) {
    std::string body = "LYRICSBEGIN" + std::string(text);
    // The size covers "LYRICSBEGIN" and the text, not itself or the end marker: "[00:01]la" gives
    // 11 + 9 = 20, written as 000020. It must fit in six digits, because the padding below is an
    // unsigned subtraction; 999999 is the largest claim possible.
    std::string size = std::to_string(claimed < 0 ? body.size() : static_cast<size_t>(claimed));
    return body + std::string(6 - size.size(), '0') + size + "LYRICS200";
}
inline std::string id3v1() {
    std::string tag = "TAG" + std::string("a title");
    // An ID3v1 tag is found by its place, exactly 128 bytes before the end of the file, so it must
    // have this length and come last.
    tag.resize(128, '\0');
    return tag;
}

// ---- MIDI ----

inline std::string mthd(int format, int tracks, int division, int length = 6) {
    // A length above 6 adds that many zero bytes, so the header really is as long as it says: 8
    // gives two more. Format and track count are written as given and not compared with what
    // follows, which the shapes with wrong counts need.
    return "MThd" + be(length, 4) + be(format, 2) + be(tracks, 2) + be(division, 2) +
           std::string(static_cast<size_t>(length > 6 ? length - 6 : 0), '\0');
}
// Writes the true length and adds no end-of-track event; the caller puts kEnd last or leaves it
// out on purpose.
inline std::string mtrk(std::string_view events) { return "MTrk" + be(events.size(), 4) + std::string(events); }
// Begins with its own delta time of 0, as the other event strings begin with theirs, so they can
// be joined in any order.
inline const std::string kEnd = bytes({0x00, 0xFF, 0x2F, 0x00});
// 07 A1 20 is 500000 microseconds a beat, or 120 beats a minute.
inline const std::string kTempo = bytes({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
// A note on, held a beat, and off.
inline const std::string kNote = bytes({0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x80, 0x3C, 0x40});
// The default division of 480 fits kNote, whose delta 83 60 is 3 * 128 + 96 = 480 ticks, one beat.
inline std::string midiFile(const std::vector<std::string>& tracks, int format = -1, int division = 480) {
    std::string out =
        mthd(format < 0 ? (tracks.size() > 1 ? 1 : 0) : format, static_cast<int>(tracks.size()), division);
    for (const std::string& t : tracks) out += mtrk(t);
    return out;
}

// ---- The shapes ----

inline std::vector<Shape> wavShapes() {
    // These two alone make a file that plays. Most refused shapes below alter, drop or add to one
    // of them, so that a refusal points at the change.
    const std::string fmt16 = chunk("fmt ", fmtBody(1, 2, 44100, 16));
    const std::string data16 = chunk("data", samples(4));
    const auto wav = [](std::vector<std::string> chunks) { return riffWave(chunks); };
    // Swaps the fmt chunk and keeps the 256 bytes of data, even where the frame size differs:
    // 8-byte float frames make 32 frames of them instead of 64.
    const auto withFmt = [&](std::string body) { return wav({chunk("fmt ", body), data16}); };
    std::string manyChunks;
    // 5000 chunks of 9 bytes, 45000 bytes in all. Each is valid in itself, so only their number
    // can be the reason to refuse.
    for (int i = 0; i < 5000; ++i) manyChunks += chunk("junk", "x");
    // "INFOx" has an odd length, so the zero after it is the pad byte the RIFF rules ask for. A
    // reader that doesn't skip it takes the next id from one byte too early and sees a zero and
    // "dat" where "data" stands.
    std::string misaligned = wav({fmt16, chunk("LIST", "INFOx"), std::string(1, '\0'), data16});
    return {
        // Files that play.
        {"PCM 8-bit mono", "a.wav", pcmWav(1, 8000, 8), Kind::Wav},
        {"PCM 16-bit stereo", "a.wav", pcmWav(2, 44100, 16), Kind::Wav},
        {"PCM 24-bit mono", "a.wav", pcmWav(1, 48000, 24), Kind::Wav},
        {"PCM 32-bit stereo", "a.wav", pcmWav(2, 96000, 32), Kind::Wav},
        {"float 32-bit stereo", "a.wav", withFmt(fmtBody(3, 2, 44100, 32)), Kind::Wav},
        {"A-law mono", "a.wav", wav({chunk("fmt ", fmtBody(6, 1, 8000, 8)), chunk("data", samples(1))}), Kind::Wav},
        {"extensible PCM 16-bit", "a.wav", withFmt(extensibleBody(1, 2, 44100, 16)), Kind::Wav},
        {"extensible 24 bits in 32", "a.wav",
         wav({chunk("fmt ", extensibleBody(1, 2, 44100, 32, 24)), chunk("data", samples(8))}), Kind::Wav},
        {"with a LIST INFO title and artist", "a.wav",
         pcmWav(2, 44100, 16, {chunk("LIST", "INFOINAM" + le(6, 4) + "title\0IART"s + le(3, 4) + "me\0"s + "x")}),
         Kind::Wav},
        {"with a LIST that is not INFO", "a.wav", pcmWav(2, 44100, 16, {chunk("LIST", "adtlINAM\xFF\xFF")}), Kind::Wav},
        {"with a sample loop inside the data", "a.wav", pcmWav(2, 44100, 16, {smpl({{0, 63}})}), Kind::Wav},
        {"with an id3 chunk", "a.wav", pcmWav(2, 44100, 16, {chunk("id3 ", id3Tag(3, title(3, "t\0"s, 3)))}),
         Kind::Wav},
        {"with junk after the RIFF chunk", "a.wav", pcmWav(2, 44100, 16) + "TAG junk that no decoder sees", Kind::Wav},
        {"the name says nothing", "a.mid", pcmWav(1, 22050, 16), Kind::Wav},
        // Formats the decoder divides by or cannot play.
        {"0 channels", "a.wav", withFmt(fmtBody(1, 0, 44100, 16, 4)), Kind::Refused},
        {"256 channels, 0 to the decoder", "a.wav", withFmt(fmtBody(1, 256, 44100, 16)), Kind::Refused},
        {"9 channels", "a.wav", withFmt(fmtBody(1, 9, 44100, 16)), Kind::Refused},
        {"rate 0", "a.wav", withFmt(fmtBody(1, 2, 0, 16)), Kind::Refused},
        {"rate 1 Hz", "a.wav", withFmt(fmtBody(1, 2, 1, 16)), Kind::Refused},
        {"rate 4 GHz", "a.wav", withFmt(fmtBody(1, 2, 0xFFFFFFF0u, 16)), Kind::Refused},
        {"block align 0", "a.wav", withFmt(fmtBody(1, 2, 44100, 16, 0)), Kind::Refused},
        {"block align that lies", "a.wav", withFmt(fmtBody(1, 2, 44100, 16, 3)), Kind::Refused},
        {"0 bits a sample", "a.wav", withFmt(fmtBody(1, 2, 44100, 0, 4)), Kind::Refused},
        {"12 bits a sample", "a.wav", withFmt(fmtBody(1, 2, 44100, 12, 4)), Kind::Refused},
        {"64-bit float", "a.wav", wav({chunk("fmt ", fmtBody(3, 1, 44100, 64)), chunk("data", samples(8))}),
         Kind::Refused},
        {"ADPCM", "a.wav", withFmt(fmtBody(2, 2, 44100, 4, 4)), Kind::Refused},
        {"fmt chunk shorter than 16 bytes", "a.wav", withFmt(fmtBody(1, 2, 44100, 16).substr(0, 14)), Kind::Refused},
        {"extensible with an unknown subformat", "a.wav",
         withFmt(extensibleBody(1, 2, 44100, 16, 16, "\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x72"s)),
         Kind::Refused},
        {"extensible whose code has a high half", "a.wav", withFmt(extensibleBody(0x10001, 2, 44100, 16)),
         Kind::Refused},
        {"extensible fmt chunk cut to 18 bytes", "a.wav", withFmt(extensibleBody(1, 2, 44100, 16).substr(0, 18)),
         Kind::Refused},
        {"extensible of 0 channels", "a.wav", withFmt(extensibleBody(1, 0, 44100, 16)), Kind::Refused},
        {"later fmt chunk has 0 channels", "a.wav", wav({fmt16, data16, chunk("fmt ", fmtBody(1, 0, 44100, 16, 4))}),
         Kind::Refused},
        {"later fmt chunk has rate 0", "a.wav", wav({fmt16, chunk("fmt ", fmtBody(1, 2, 0, 16)), data16}),
         Kind::Refused},
        // Chunks.
        {"no data chunk", "a.wav", wav({fmt16}), Kind::Refused},
        {"no fmt chunk", "a.wav", wav({data16}), Kind::Refused},
        {"a chunk of length 0 before the fmt chunk", "a.wav", wav({chunk("junk", ""), fmt16, data16}), Kind::Refused},
        {"data chunk past the end of the file", "a.wav", wav({fmt16, "data" + le(1000000, 4) + samples(4)}),
         Kind::Refused},
        {"chunk past the RIFF size", "a.wav",
         [&] {
             std::string w = wav({fmt16, data16});
             // The size field is at byte 4. The file is 300 bytes, so the true value is 292; with
             // 40 the RIFF ends at byte 48, four bytes into the samples, though the file itself
             // holds them all.
             w.replace(4, 4, le(40, 4));
             return w;
         }(),
         Kind::Refused},
        {"chunk header cut by the RIFF end", "a.wav",
         [&] {
             std::string w = wav({fmt16, data16}) + "LIST\x01";
             // Takes the five added bytes into the RIFF. Without this they would be junk after it,
             // which a shape above expects to play; with it, a chunk header of 8 bytes has only 5
             // left.
             w.replace(4, 4, le(w.size() - 8, 4));
             return w;
         }(),
         Kind::Refused},
        {"a pad byte the decoder does not skip", "a.wav", misaligned, Kind::Refused},
        {"thousands of chunks", "a.wav", wav({fmt16, data16, manyChunks}), Kind::Refused},
        {"RIFF size under 4", "a.wav", "RIFF" + le(2, 4) + "WAVE" + fmt16 + data16, Kind::Refused},
        // What SDL_mixer reads whole and trusts.
        {"LIST INFO title without a terminating zero", "a.wav",
         pcmWav(2, 44100, 16, {chunk("LIST", "INFOINAM" + le(5, 4) + "title")}), Kind::Refused},
        {"LIST INFO tag length cut off", "a.wav", pcmWav(2, 44100, 16, {chunk("LIST", "INFOxINAM\x05\x00"s)}),
         Kind::Refused},
        {"LIST shorter than its type", "a.wav", pcmWav(2, 44100, 16, {chunk("LIST", "IN")}), Kind::Refused},
        {"smpl chunk with more loops than it holds", "a.wav", pcmWav(2, 44100, 16, {smpl({{0, 1}}, 100000)}),
         Kind::Refused},
        {"smpl chunk shorter than its header", "a.wav", pcmWav(2, 44100, 16, {chunk("smpl", std::string(20, '\0'))}),
         Kind::Refused},
        {"sample loop past the data", "a.wav", pcmWav(2, 44100, 16, {smpl({{0, 64}})}), Kind::Refused},
        {"sample loop that ends before it starts", "a.wav", pcmWav(2, 44100, 16, {smpl({{10, 5}})}), Kind::Refused},
        {"id3 chunk whose title claims 2000 bytes", "a.wav",
         pcmWav(2, 44100, 16,
                {chunk("id3 ", id3Tag(3, id3Frame(3, "TIT2", "\x00title"s, 2000) + std::string(2100, 'x')))}),
         Kind::Refused},
        {"id3 chunk whose UTF-8 title has no end", "a.wav",
         pcmWav(2, 44100, 16, {chunk("id3 ", id3Tag(3, title(3, "title", 3)))}), Kind::Refused},
        // Other containers behind the name.
        {"AIFF behind .wav", "a.wav",
         "FORM" + be(46, 4) + "AIFF" + "COMM" + be(18, 4) + be(0, 2) + be(1, 4) + be(16, 2) + std::string(10, '\0') +
             "SSND" + be(8, 4) + std::string(8, '\0'),
         Kind::Refused},
        {"RIFX behind .wav", "a.wav", "RIFX" + pcmWav(2, 44100, 16).substr(4), Kind::Refused},
        {"RF64 behind .wav", "a.wav", "RF64" + pcmWav(2, 44100, 16).substr(4), Kind::Refused},
        {"WAVE with no RIFF before it", "a.wav", pcmWav(2, 44100, 16).substr(8), Kind::Refused},
        {"RIFF of another type", "a.wav", riffWave({fmt16, data16}, "RMID"), Kind::Refused},
    };
}

// The tags are put around sound frames, so a refusal in the tag part comes from the tag and not
// from the audio. The name counts here: junk between tag and frames plays as "a.MP3" and is
// refused as "a.wav", so the test must pass the name on with its case unchanged. Cutting the audio
// to 417 + 200 bytes leaves one whole frame and part of a second.
inline std::vector<Shape> mp3Shapes() {
    const std::string audio = mpegFrames();
    const std::string tagged = id3Tag(3, title(3, "a title"));
    return {
        {"frames alone", "a.mp3", audio, Kind::Mp3},
        {"frames alone, by another name", "a.wav", audio, Kind::Mp3},
        {"ID3v2.2 tag", "a.mp3", id3Tag(2, title(2, "a title")) + audio, Kind::Mp3},
        {"ID3v2.3 tag with padding", "a.mp3", id3Tag(3, title(3, "a title"), 0, -1, 100) + audio, Kind::Mp3},
        {"ID3v2.4 tag with a footer", "a.mp3", id3Tag(4, title(4, "a title", 3), 0x10) + audio, Kind::Mp3},
        {"ID3v2.4 UTF-8 title with no terminating zero", "a.mp3", id3Tag(4, title(4, "a title", 3)) + audio, Kind::Mp3},
        {"ID3v2.3 tag with a frame of 5000 bytes", "a.mp3",
         id3Tag(3, id3Frame(3, "APIC", std::string(5000, 'p'))) + audio, Kind::Mp3},
        {"two tags in a row", "a.mp3", tagged + std::string(16, '\0') + id3Tag(4, title(4, "again")) + audio,
         Kind::Mp3},
        {"zeros after the tag", "a.mp3", tagged + std::string(300, '\0') + audio, Kind::Mp3},
        {"ID3v1 at the end", "a.mp3", tagged + audio + id3v1(), Kind::Mp3},
        {"APE tag then ID3v1 at the end", "a.mp3", audio + apeTag({apeItem("Title", "t")}) + id3v1(), Kind::Mp3},
        {"Lyrics3 v2 then ID3v1 at the end", "a.mp3", audio + lyrics3v2("[00:01]la") + id3v1(), Kind::Mp3},
        {"junk before the frames of a file called .mp3", "a.mp3", "junk!" + audio, Kind::Mp3},
        {"junk after the tag of a file called .mp3", "a.MP3", tagged + "junk" + audio, Kind::Mp3},
        {"a truncated last frame", "a.mp3", audio.substr(0, 417 + 200), Kind::Mp3},
        // Tags.
        {"ID3 frame claiming 2 GB", "a.mp3", id3Tag(3, id3Frame(3, "TIT2", "\x00title"s, 0x80000000u)) + audio,
         Kind::Refused},
        {"ID3 frame larger than its tag", "a.mp3", id3Tag(3, id3Frame(3, "TIT2", "\x00title"s, 2000)) + audio,
         Kind::Refused},
        {"ID3v2.2 frame larger than its tag", "a.mp3", id3Tag(2, id3Frame(2, "TT2", "\x00title"s, 300)) + audio,
         Kind::Refused},
        {"ID3 tag larger than the file", "a.mp3", id3Tag(3, title(3, "x"), 0, 100000) + audio, Kind::Refused},
        {"ID3 size that is not synchsafe", "a.mp3",
         [&] {
             std::string t = tagged + audio;
             // Byte 9 is the last of the four size bytes. Its top bit must be clear in a synchsafe
             // number, and 0x80 sets it.
             t[9] = char(0x80);
             return t;
         }(),
         Kind::Refused},
        {"ID3 version 5", "a.mp3",
         [&] {
             std::string t = tagged + audio;
             // Byte 3, right after "ID3", is the major version.
             t[3] = 5;
             return t;
         }(),
         Kind::Refused},
        {"ID3 extended header larger than its tag", "a.mp3",
         id3Tag(3, be(1000, 4) + std::string(6, '\0') + title(3, "x"), 0x40) + audio, Kind::Refused},
        {"ID3v2.4 footer flag without a footer", "a.mp3",
         [&] {
             std::string t = id3Tag(4, title(4, "x"), 0x10);
             // The footer is the last 10 bytes; overwriting its three-letter id leaves the length
             // and the header's flag as they were, so the tag still promises a footer. It has to
             // be done before the audio is added, as the place is counted from the end.
             t.replace(t.size() - 10, 3, "XXX");
             return t + audio;
         }(),
         Kind::Refused},
        {"second tag larger than the file", "a.mp3", tagged + id3Tag(3, title(3, "x"), 0, 1 << 20) + audio,
         Kind::Refused},
        {"tags and no audio", "a.mp3", tagged + id3v1(), Kind::Refused},
        {"junk after the tag of a file not called .mp3", "a.wav", tagged + "junk" + audio, Kind::Refused},
        {"APE tag larger than the file", "a.mp3", audio + apeTag({apeItem("Title", "t")}, 1 << 20), Kind::Refused},
        {"APE item larger than its tag", "a.mp3", audio + apeTag({le(5000, 4) + le(0, 4) + "Title" + '\0' + "t"}),
         Kind::Refused},
        {"APE item key without its end", "a.mp3", audio + apeTag({le(0, 4) + le(0, 4) + "Title"}), Kind::Refused},
        {"APE tag of more items than it holds", "a.mp3", audio + apeTag({apeItem("Title", "t")}, -1, 1000),
         Kind::Refused},
        {"Lyrics3 size larger than the file", "a.mp3", audio + lyrics3v2("la", 999999), Kind::Refused},
        {"Lyrics3 v1 without its start", "a.mp3", audio + "lalala" + "LYRICSEND", Kind::Refused},
        {"MusicMatch tag", "a.mp3",
         audio + std::string(100, ' ') + "Brava Software Inc.             3.00" + std::string(12, ' '), Kind::Refused},
        {"ID3v2 footer without its tag", "a.mp3", audio + "3DI" + bytes({4, 0, 0x10}) + synchsafe(100), Kind::Refused},
        // Audio.
        {"free-format frames", "a.mp3", mpegFrames(3, "\xFF\xFB\x00\x00"s), Kind::Refused},
        {"frames of a reserved MPEG version", "a.mp3", mpegFrames(3, "\xFF\xEB\x90\x00"s), Kind::Refused},
        {"a frame header and nothing more", "a.mp3", "\xFF\xFB\x90\x00"s + std::string(20, '\0'), Kind::Refused},
        {"random bytes called .mp3", "a.mp3", std::string(3000, '\x5A'), Kind::Refused},
        {"Ogg behind .mp3", "a.mp3", "OggS" + std::string(60, '\0') + audio, Kind::Refused},
        {"FLAC behind .mp3", "a.mp3", "fLaC" + audio, Kind::Refused},
        {"AIFF behind .mp3", "a.mp3", "FORM" + be(4, 4) + "AIFF" + audio, Kind::Refused},
        {"RIFF of another type behind .mp3", "a.mp3", riffWave({chunk("data", audio)}, "RMP3"), Kind::Refused},
    };
}

// Tracks are joined from events that each start with a delta time, and mtrk() measures the result,
// so a broken event doesn't also break the chunk length. Where header and tracks must disagree,
// the shape calls mthd() and mtrk() itself. The division 0xE728 has its top bit set, which marks
// SMPTE time instead of ticks a beat.
inline std::vector<Shape> midiShapes() {
    const std::string tune = kTempo + kNote + kEnd;
    std::string ticks;  // five deltas of 2^28 - 1 ticks: past 2^30
    // Five are needed: four such deltas come to 2^30 - 4, just short of the limit. Each is in the
    // longest form MIDI allows, four bytes, and has a note-on after it, so every event is well
    // formed and only the sum is too large.
    for (int i = 0; i < 5; ++i) ticks += bytes({0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x64});
    std::string huge = kNote;  // a delta time of five bytes
    // Put before the note's own delta of 00, these four bytes all have the top bit set, so the
    // number runs on into a fifth byte. MIDI allows four.
    huge.insert(0, bytes({0x81, 0x80, 0x80, 0x80}));
    // 14 bytes of header, 8 of chunk header and 20 of events: 42 bytes. Cut by three, it loses the
    // end of its last event while the chunk still claims 20.
    const std::string oneTrack = midiFile({tune});
    return {
        {"format 0", "a.mid", oneTrack, Kind::Midi},
        {"format 1 of two tracks", "a.mid", midiFile({kTempo + kEnd, kNote + kNote + kEnd}), Kind::Midi},
        {"running status and a sysex", "a.mid",
         midiFile({bytes({0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00}) +
                   kEnd}),
         Kind::Midi},
        {"a text meta event", "a.mid", midiFile({bytes({0x00, 0xFF, 0x03, 0x04}) + "name" + tune}), Kind::Midi},
        {"another chunk after the tracks", "a.MID", oneTrack + "XFIH" + be(4, 4) + "abcd", Kind::Midi},
        {"the name says nothing", "a.mp3", oneTrack, Kind::Midi},
        // The header.
        {"MIDI tempo 0", "a.mid", midiFile({bytes({0x00, 0xFF, 0x51, 0x03, 0, 0, 0}) + kNote + kEnd}), Kind::Refused},
        {"SMPTE division", "a.mid", midiFile({tune}, 0, 0xE728), Kind::Refused},
        {"division 0", "a.mid", midiFile({tune}, 0, 0), Kind::Refused},
        {"header of 8 bytes", "a.mid", mthd(0, 1, 480, 8) + mtrk(tune), Kind::Refused},
        {"format 3", "a.mid", midiFile({tune}, 3), Kind::Refused},
        {"0 tracks", "a.mid", mthd(1, 0, 480), Kind::Refused},
        {"128 tracks", "a.mid",
         [&] {
             std::string m = mthd(1, 128, 480);
             // The tracks are really there, each with its end, so the header's count is true and
             // the number of tracks alone is on trial.
             for (int i = 0; i < 128; ++i) m += mtrk(kEnd);
             return m;
         }(),
         Kind::Refused},
        {"format 0 of two tracks", "a.mid", midiFile({tune, tune}, 0), Kind::Refused},
        {"header counts more tracks than there are", "a.mid", mthd(1, 2, 480) + mtrk(tune), Kind::Refused},
        {"header counts fewer tracks than there are", "a.mid", mthd(1, 1, 480) + mtrk(tune) + mtrk(tune),
         Kind::Refused},
        {"header counts a track more, read from the chunk after the tracks", "a.mid",
         mthd(1, 2, 480) + mtrk(tune) + "JUNK" + be(4, 4) + bytes({0xFF, 0xFF, 0xFF, 0xFC}) +
             bytes({0xFF, 0xFF, 0xFF, 0xF8, 0, 0, 0, 0}),
         Kind::Refused},
        // Chunks.
        {"another chunk before a track, sending the reader in circles", "a.mid",
         mthd(0, 1, 480) + "JUNK" + be(4, 4) + bytes({0xFF, 0xFF, 0xFF, 0xFC}) +
             bytes({0xFF, 0xFF, 0xFF, 0xF8, 0, 0, 0, 0}) + mtrk(tune),
         Kind::Refused},
        {"a chunk that runs past the end", "a.mid", oneTrack.substr(0, oneTrack.size() - 3), Kind::Refused},
        {"bytes after the last chunk", "a.mid", oneTrack + "xyz", Kind::Refused},
        {"a MIDI header and nothing else", "a.mid", mthd(0, 1, 480), Kind::Refused},
        // Events.
        {"track without end-of-track", "a.mid", midiFile({kTempo + kNote}), Kind::Refused},
        {"events after end-of-track", "a.mid", midiFile({kTempo + kEnd + kNote}), Kind::Refused},
        {"end-of-track of length 1", "a.mid", midiFile({kNote + bytes({0x00, 0xFF, 0x2F, 0x01, 0x00})}), Kind::Refused},
        {"tempo of 2 bytes", "a.mid", midiFile({bytes({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}) + tune}), Kind::Refused},
        {"ticks overflowing int", "a.mid", midiFile({ticks + kEnd}), Kind::Refused},
        {"delta time of five bytes", "a.mid", midiFile({huge + kEnd}), Kind::Refused},
        {"running status after a meta event", "a.mid",
         midiFile({kNote + bytes({0x00, 0xFF, 0x01, 0x01, 'x', 0x00, 0x3C, 0x40}) + kEnd}), Kind::Refused},
        {"running status with nothing before it", "a.mid", midiFile({bytes({0x00, 0x3C, 0x40}) + kEnd}), Kind::Refused},
        {"data byte of 128 or more", "a.mid", midiFile({bytes({0x00, 0x90, 0xBC, 0x64}) + kEnd}), Kind::Refused},
        {"zero-length sysex", "a.mid", midiFile({bytes({0x00, 0xF0, 0x00}) + tune}), Kind::Refused},
        {"sysex of nothing but its end", "a.mid", midiFile({bytes({0x00, 0xF0, 0x01, 0xF7}) + tune}), Kind::Refused},
        {"sysex escape", "a.mid", midiFile({bytes({0x00, 0xF7, 0x01, 0x7F}) + tune}), Kind::Refused},
        {"system message", "a.mid", midiFile({bytes({0x00, 0xF1, 0x01}) + tune}), Kind::Refused},
        {"sysex that runs past its track", "a.mid", midiFile({bytes({0x00, 0xF0, 0x7F, 0x01}) + kEnd}), Kind::Refused},
        {"meta event that runs past its track", "a.mid", midiFile({bytes({0x00, 0xFF, 0x01, 0x7F}) + kEnd}),
         Kind::Refused},
        {"note cut off by the track end", "a.mid", midiFile({bytes({0x00, 0x90, 0x3C})}), Kind::Refused},
    };
}

// Keeps the order WAV, MP3, MIDI, each list in its own order. Everything is built anew at each
// call and the caller owns the result.
inline std::vector<Shape> allShapes() {
    std::vector<Shape> all = wavShapes();
    // Goes over pointers to the list functions; a new list has to be added here to be part of the
    // whole.
    for (auto* more : {&mp3Shapes, &midiShapes}) {
        // Held in a variable because both iterators below must come from the same vector; calling
        // the function once for each would mix two.
        std::vector<Shape> shapes = (*more)();
        all.insert(all.end(), shapes.begin(), shapes.end());
    }
    return all;
}

}  // namespace sound_shapes
