// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/folder_reader.h"

#include "platform/ui/event_loop.h"

namespace ui {

namespace {
// Small enough that the first names show at once, large enough that a big
// folder costs the window a few dozen updates, not thousands.
constexpr size_t kFirstBatch = 200;
constexpr size_t kBatch = 5000;
}  // namespace

FolderReader::FolderReader() : generation_(std::make_shared<std::atomic<unsigned>>(0)) {}

FolderReader::~FolderReader() { cancel(); }

void FolderReader::cancel() { ++*generation_; }

void FolderReader::start(const std::string& folder, platform::EntryKind kind, const std::string& pattern, Batch batch) {
    const unsigned mine = ++*generation_;
    auto generation = generation_;
    auto deliver = std::make_shared<Batch>(std::move(batch));
    // Batches are looked at on the window's thread: a batch of a read that
    // was replaced, or of a reader that is gone, is dropped there.
    auto hand = [generation, mine, deliver](std::vector<std::string> names, bool done) {
        onWindowThread([generation, mine, deliver, names = std::move(names), done]() mutable {
            if (*generation == mine) (*deliver)(std::move(names), done);
        });
    };
    beside([folder, kind, pattern, generation, mine, hand](std::stop_token stop) {
        std::vector<std::string> names;
        size_t limit = kFirstBatch;
        const auto found = [&](const std::string& name) {
            names.push_back(name);
            if (names.size() >= limit) {
                hand(std::move(names), false);
                names = {};
                limit = kBatch;
            }
        };
        // A read that was replaced stops as the program's end does.
        std::stop_source replaced;
        std::stop_callback ends(stop, [&] { replaced.request_stop(); });
        const auto stillWanted = [&] {
            if (*generation != mine) replaced.request_stop();
            return !replaced.stop_requested();
        };
        if (kind == platform::EntryKind::PlainFiles) {
            names = platform::plainFilesOf(folder, {pattern}, replaced.get_token(), [&](const std::string& name) {
                if (stillWanted()) found(name);
            });
            if (!stillWanted()) return;
        } else {
            platform::forEachEntry(folder, kind, pattern, [&](const std::string& name) {
                if (!stillWanted()) return false;
                found(name);
                return true;
            });
            if (!stillWanted()) return;
        }
        hand(std::move(names), true);
    });
}

}  // namespace ui
