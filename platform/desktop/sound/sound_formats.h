// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the sound module lets through to the decoders. A file is told apart
// by its content, never by its name, and walked, for the one decoder that
// will read it, over every byte that decoder reads, with the same strides
// and the same mistakes the decoder makes: each length bounded by what holds
// it and by the file, each table the decoder trusts checked against what it
// indexes. What passes is handed to that decoder alone, and only the span of
// the file that was walked: tags and trailers the checks stepped over never
// reach a decoder at all.
//
// The checks read through ByteSource, a few bytes at a time, so that a file
// is never loaded whole; a sparse file of many gigabytes costs no more than a
// small one. Nothing here knows SDL: the tests run them on byte strings.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform::sound {

// Bytes to examine, read at any offset.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Copies the `n` bytes at `offset` into `into`; false when the source
    // could not give them all.
    virtual bool read(std::uint64_t offset, void* into, std::size_t n) const = 0;
};

// A byte string as a source, for tests and the fuzzer.
class ByteString : public ByteSource {
public:
    explicit ByteString(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    bool read(std::uint64_t offset, void* into, std::size_t n) const override {
        if (offset > bytes_.size() || n > bytes_.size() - offset) return false;
        std::memcpy(into, bytes_.data() + offset, n);
        return true;
    }

private:
    std::string_view bytes_;
};

// The decoders the player has, one per kind it plays.
enum class Kind { Refused, Wav, Midi, Mp3 };

struct Verdict {
    Kind kind = Kind::Refused;
    // The span of the file the decoder is given: [begin, end).
    std::uint64_t begin = 0, end = 0;
    // Why a file was refused, in a few words.
    std::string why;
};

// The verdict on the file whose bytes are `bytes`; `name` (the file's name
// or path) only lets an MP3 without tags start past a little junk.
Verdict examine(const ByteSource& bytes, std::string_view name);

// Limits no real file comes near, so that no check, and no decoder after
// it, walks or allocates without end.
constexpr std::uint64_t kLargestMidi = 16u << 20;
constexpr std::uint32_t kLargestWavMetadata = 16u << 20;

}  // namespace platform::sound
