// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads the names in one folder on a worker thread and hands them to the
// window's thread in batches, so that a folder of a hundred thousand files
// never holds up the window. A new read, or the reader's end, drops whatever
// an earlier read had not yet handed over.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/file_search.h"

namespace ui {

class FolderReader {
public:
    // names: the next batch, each name's bytes as the folder gave them;
    // done: the read is over (the folder may not have been readable).
    using Batch = std::function<void(std::vector<std::string> names, bool done)>;

    FolderReader();
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // A read of plain files ends with a batch (done) that holds every name of
    // the folder in name order instead of the rest, sorted on the reader's
    // thread, so that a folder of a million names is not sorted on the
    // window's; a read of folders hands them over as the folder yields them.
    void start(const std::string& folder, platform::EntryKind kind, const std::string& pattern, Batch batch);
    void cancel();

private:
    std::shared_ptr<std::atomic<unsigned>> generation_;
};

}  // namespace ui
