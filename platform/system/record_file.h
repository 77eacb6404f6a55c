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

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_blob;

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
    bool create(const std::string& path, const std::vector<FieldDef>& fields);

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

    // True once the position has gone beyond the last record, or when a
    // record could not be read (see failed()).
    bool pastLast() const { return !row_; }
    // The field's value in the record at the position, when the field exists
    // and holds text no wider than the field.
    std::optional<std::string> readText(const std::string& field) const;
    void skip();
    // Whether reading stopped at damage rather than at the end.
    bool failed() const { return failed_; }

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
    bool converted(size_t field, long long row, std::string& text) const;
    void step();
    void reset();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* cursor_ = nullptr;  // reading: the records' rowids and types in order; creating: the insert
    // reading: the value last read, of the field at blobField_
    mutable sqlite3_blob* blob_ = nullptr;
    mutable size_t blobField_ = 0;
    // reading a UTF-16 database: the query of one field's value, as UTF-8
    mutable sqlite3_stmt* valueQuery_ = nullptr;
    mutable size_t valueField_ = 0;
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
