#include "platform/ui/folder_reader.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <thread>

namespace ui {

namespace {
// Small enough that the first names show at once, large enough that a big
// folder costs the window a few dozen updates, not thousands.
constexpr int kFirstBatch = 200;
constexpr int kBatch = 5000;
}  // namespace

FolderReader::FolderReader() : generation_(std::make_shared<std::atomic<unsigned>>(0)) {}

FolderReader::~FolderReader() { cancel(); }

void FolderReader::cancel() { ++*generation_; }

void FolderReader::start(const std::string& folder, platform::EntryKind kind, const std::string& pattern,
                         Batch batch, bool sorted) {
    const unsigned mine = ++*generation_;
    auto generation = generation_;
    auto deliver = std::make_shared<Batch>(std::move(batch));
    // Batches go through the application object, which outlives every reader,
    // and are looked at on the window's thread: a batch of a read that was
    // replaced, or of a reader that is gone, is dropped there.
    auto hand = [generation, mine, deliver](std::vector<std::string> names, bool done) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [generation, mine, deliver, names = std::move(names), done]() mutable {
                if (*generation == mine) (*deliver)(std::move(names), done);
            },
            Qt::QueuedConnection);
    };
    std::thread([folder, kind, pattern, generation, mine, hand, sorted] {
        std::vector<std::string> names, all;
        size_t limit = kFirstBatch;
        platform::forEachEntry(folder, kind, pattern, [&](const std::string& name) {
            if (*generation != mine) return false;
            if (sorted) all.push_back(name);
            names.push_back(name);
            if (names.size() >= limit) {
                hand(std::move(names), false);
                names = {};
                limit = kBatch;
            }
            return true;
        });
        if (*generation != mine) return;
        if (sorted) {
            platform::sortByName(all);
            names = std::move(all);
        }
        hand(std::move(names), true);
    }).detach();
}

}  // namespace ui
