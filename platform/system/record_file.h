// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Record files: files of records that all have the same fields, kept as SQLite
// databases. One record file is current at a time.
//
// A file created here only appears under its name when it is closed: it is
// written and synced beside the chosen name and then renamed over it, so an
// earlier file of that name stays whole until the new one is complete, and a
// save that fails or is killed leaves nothing half-written under the name.
// A save over a symbolic link replaces the file the link leads to, and a save
// over a list keeps that list's mode. What a killed save leaves in a folder
// goes with the next save there; nothing else is ever removed.

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// Type codes of fields.
inline constexpr int kTextField = 10;
// No value is longer, whatever width its field declares: a path is at most
// this long on Linux.
inline constexpr int kLongestValue = 4096;

struct FieldDef {
    std::string name;
    int type = kTextField;
    int width = 0;  // the longest value in bytes
};

class RecordFile {
public:
    RecordFile() = default;
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Starts a new record file with these fields and no records, to take the
    // name `path` when closed. False when it cannot be written there.
    // `records`, when known, is how many records are to come: a file of
    // many is laid out for them.
    bool create(const std::string& path, const std::vector<FieldDef>& fields, size_t records = 0);

    // Makes a record file current, at its first record: the one being created
    // under that name, or an existing one. False for a file that is missing,
    // not SQLite, damaged, or an SQLite database that is no record file; such a
    // file is never written to. Reading leaves nothing beside any file. Once
    // `stop` is requested, opening and reading end at once, as at damage.
    bool open(const std::string& path, std::stop_token stop = {});

    // Appends a record to the file being created, its first field holding
    // `value`. False when the value is wider than the field (it is never cut)
    // or cannot be written.
    bool append(const std::string& value);
    // Appends a record for each of `values`, in order, as append does, many
    // to a statement. False when one of them is wider than the field, and
    // then none is appended, or when they cannot be written.
    bool append(const std::vector<std::string>& values);

    // True once the position has gone beyond the last record, or when a
    // record could not be read (see failed()).
    bool pastLast() const { return !row_; }
    // The field's value in the record at the position, when the field exists
    // and holds text no wider than the field.
    std::optional<std::string> readText(const std::string& field) const;
    void skip();
    // Whether reading stopped at damage rather than at the end.
    bool failed() const { return failed_; }
    // How many records the file being read holds, as SQLite counts them
    // (quickly: it reads no value); 0 when it cannot tell.
    size_t count() const;

    // Closes the current file. A file being created is completed, synced and
    // renamed over its name; false when that failed (the earlier file stays).
    bool close();
    // Closes the current file; a file being created is dropped.
    void discard();

    const std::vector<FieldDef>& fields() const { return fields_; }

private:
    bool exec(const char* sql);
    bool readFields();
    bool readEncoding();
    void step();
    void reset();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* cursor_ = nullptr;   // reading: the records in order; creating: the insert of one
    sqlite3_stmt* inserts_ = nullptr;  // creating: the insert of many records at once
    std::vector<FieldDef> fields_;
    // creating: the name asked for, the file it names (behind a link) and the
    // file written beside that one
    std::string requested_, target_, temp_;
    int lockFd_ = -1;  // creating: the temp file, locked while the save runs
    bool creating_ = false;
    bool row_ = false;
    bool failed_ = false;
    bool utf16_ = false;
    std::stop_token stop_;  // reading: when to give up
};

}  // namespace platform
