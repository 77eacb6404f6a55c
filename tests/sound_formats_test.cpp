// SPDX-License-Identifier: GPL-3.0-or-later
// The sound module's format checks, on byte strings: each shape of file
// that crashed, hung or misled a decoder is refused, each file of the kinds
// the player plays passes, and the decoders are handed the walked span only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/desktop/sound/sound_formats.h"
#include "tests/support/sound_shapes.h"

namespace {

using platform::sound::examine;
using platform::sound::Kind;
using namespace sound_shapes;

// Feeds byte strings and simulated huge files to examine() and compares its verdict with the
// expected one. The shape lists bring names, bytes and expected kinds; a file that passes must
// also yield a non-empty span inside the file. A separate test pins that span exactly where tags
// or junk surround the sound. The last test makes up its bytes on demand, to show that 64 GiB can
// be judged from a small part. Kinds are turned into words so that a failed comparison can be
// read.
const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Refused: return "refused";
    case Kind::Wav: return "WAV";
    case Kind::Midi: return "MIDI";
    case Kind::Mp3: return "MP3";
    }
    return "?";
}

void expectVerdicts(const std::vector<Shape>& shapes) {
    for (const Shape& shape : shapes) {
        const platform::sound::Verdict verdict = examine(platform::sound::ByteString(shape.bytes), shape.name);
        // One side is made a std::string so that the texts are compared; with two char pointers
        // EXPECT_EQ would compare addresses.
        EXPECT_EQ(kindName(verdict.kind), std::string(kindName(shape.expected)))
            << shape.what << " (" << shape.name << ")" << (verdict.why.empty() ? "" : ": refused as ") << verdict.why;
        // A refused file's span is not looked at. The end is exclusive, so it may equal the size,
        // but the beginning must lie below it.
        if (verdict.kind != Kind::Refused) {
            EXPECT_LT(verdict.begin, verdict.end) << shape.what;
            EXPECT_LE(verdict.end, shape.bytes.size()) << shape.what;
        }
    }
}

// The three shape tests differ only in their list, so a new case belongs in the list and needs no
// new test.
TEST(sound_formats, WavFilesAreJudgedChunkByChunk) { expectVerdicts(wavShapes()); }
TEST(sound_formats, Mp3FilesAreJudgedByTagsAndFrames) { expectVerdicts(mp3Shapes()); }
TEST(sound_formats, MidiFilesAreJudgedEventByEvent) { expectVerdicts(midiShapes()); }

// Tags and trailers the checks step over are left out of what the decoder
// is given; so are bytes after a WAV's RIFF chunk.
TEST(sound_formats, DecodersAreGivenTheWalkedSpanOnly) {
    const std::string audio = mpegFrames();
    const std::string tag = id3Tag(4, title(4, "a title", 3), 0x10);
    const std::string wav = pcmWav(2, 44100, 16);
    const std::string midi = midiFile({kTempo + kNote + kEnd});
    // begin and end are offsets into bytes, end exclusive. In the first case the span starts after
    // the tag and seven zero bytes and stops before the trailing tags; four bytes of junk give a
    // begin of 4.
    struct Case {
        const char* what;
        std::string bytes;
        std::uint64_t begin, end;
    } cases[] = {
        {"MP3 between an ID3v2 tag and ID3v1, APE and Lyrics3 tags",
         tag + std::string(7, '\0') + audio + apeTag({apeItem("Title", "t")}) + lyrics3v2("la") + id3v1(),
         tag.size() + 7, tag.size() + 7 + audio.size()},
        {"MP3 after junk", "junk" + audio, 4, 4 + audio.size()},
        {"WAV with junk after its RIFF chunk", wav + "junk", 0, wav.size()},
        {"MIDI", midi, 0, midi.size()},
    };
    for (const Case& c : cases) {
        // The WAV and MIDI strings go under an .mp3 name too and must still pass, so the extension
        // alone does not decide.
        const platform::sound::Verdict verdict = examine(platform::sound::ByteString(c.bytes), "a.mp3");
        EXPECT_NE(verdict.kind, Kind::Refused) << c.what << ": " << verdict.why;
        EXPECT_EQ(verdict.begin, c.begin) << c.what;
        EXPECT_EQ(verdict.end, c.end) << c.what;
    }
}

// A file of many gigabytes, most of it a hole: `head` at its start, `tail`
// at its end, zeros between. Counts what the checks read of it.
class SparseFile : public platform::sound::ByteSource {
public:
    // The size must be no less than the tail's length, or the subtraction in read() would wrap
    // around.
    SparseFile(std::string head, std::uint64_t size, std::string tail = {})
        : head_(std::move(head)), tail_(std::move(tail)), size_(size) {}
    std::uint64_t size() const override { return size_; }
    bool read(std::uint64_t offset, void* into, std::size_t n) const override {
        // Checking the offset first keeps size_ - offset from wrapping, and no sum is formed that
        // could overflow. A read that fails is not counted.
        if (offset > size_ || n > size_ - offset) return false;
        read_ += n;
        auto* out = static_cast<char*>(into);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t at = offset + i;
            // The head wins where the two overlap. With size 100 and a tail of 3 bytes, offset 97
            // gives tail_[0] and 96 gives zero, unless the head reaches that far.
            out[i] = at < head_.size()            ? head_[at]
                     : at >= size_ - tail_.size() ? tail_[at - (size_ - tail_.size())]
                                                  : '\0';
        }
        return true;
    }
    std::uint64_t bytesRead() const { return read_; }

private:
    std::string head_, tail_;
    std::uint64_t size_;
    // Mutable because read() is const in the interface but has to keep count.
    mutable std::uint64_t read_ = 0;
};

TEST(sound_formats, HugeFilesAreJudgedFromTheirHeadersAndEnds) {
    constexpr std::uint64_t k64GiB = 64ull << 30;
    const std::string fmt = chunk("fmt ", fmtBody(1, 2, 44100, 16));
    // In the 4 GiB WAV the data length is the RIFF length less 4 for "WAVE", the fmt chunk and 8
    // for the data header, so both chunks end at the same byte. The oversized MIDI file is one
    // byte over kLargestMidi and follows that constant if it changes.
    struct Case {
        const char* what;
        SparseFile file;
        const char* name;
        Kind expected;
    } cases[] = {
        {"a MIDI header before 64 GiB", SparseFile(mthd(0, 1, 480) + mtrk(kEnd), k64GiB), "a.mid", Kind::Refused},
        {"a MIDI file just over 16 MiB", SparseFile(midiFile({kEnd}), platform::sound::kLargestMidi + 1), "a.mid",
         Kind::Refused},
        {"a WAV whose data chunk holds 4 GiB",
         SparseFile("RIFF" + le(0xFFFFFFF0u, 4) + "WAVE" + fmt + "data" + le(0xFFFFFFF0u - 4 - fmt.size() - 8, 4),
                    k64GiB),
         "a.wav", Kind::Wav},
        {"a WAV whose LIST chunk holds 17 MiB",
         SparseFile("RIFF" + le(0xFFFFFFF0u, 4) + "WAVE" + fmt + "LIST" + le(17u << 20, 4) + "INFO", k64GiB), "a.wav",
         Kind::Refused},
        {"an MP3 of 64 GiB", SparseFile(id3Tag(3, title(3, "t")) + mpegFrames(), k64GiB, id3v1()), "a.mp3", Kind::Mp3},
        {"64 GiB of zeros called .mp3", SparseFile("", k64GiB), "a.mp3", Kind::Refused},
    };
    for (const Case& c : cases) {
        const platform::sound::Verdict verdict = examine(c.file, c.name);
        EXPECT_EQ(kindName(verdict.kind), std::string(kindName(c.expected))) << c.what << ": " << verdict.why;
        // The limit is 1 MiB, counted separately for each file, so a check that walked through the
        // hole would fail here even with the right verdict.
        EXPECT_LT(c.file.bytesRead(), 1u << 20) << c.what;
    }
}

}  // namespace
