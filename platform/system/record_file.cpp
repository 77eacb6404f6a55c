// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/record_file.h"

#include "platform/system/file_length.h"

#include <sqlite3.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace platform {

namespace {

// Tells a record file from any other SQLite database ("RVL1").
constexpr int kApplicationId = 0x52564C31;
constexpr int kFormatVersion = 1;

// A file of many records is written in pages eight times the usual size: a
// million records then take half as long to write, check and read. A small
// file keeps the usual pages, as large pages would make it at least three of
// them. Any SQLite reads either.
constexpr size_t kManyRecords = 10'000;
constexpr int kLargePage = 32768;

// Records go in this many to an INSERT: each statement run costs as much
// again as the record it writes.
constexpr size_t kInsertedAtOnce = 100;

// Field names go into SQL only as quoted identifiers.
std::string sqlIdentifier(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

bool syncPath(const std::string& path, bool directory) {
    const int fd = ::open(path.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::string folderOf(const std::string& path) {
    const auto parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// The file a save replaces: the file a symbolic link leads to, so that the
// link stays a link, or the name itself.
std::string fileToReplace(const std::string& path) {
    std::filesystem::path file = path;
    std::error_code error;
    // Link by link, as the system follows them, a link to a list not yet
    // made included; a loop of links ends where it began to repeat.
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(file, error); ++hops) {
        const std::filesystem::path next = std::filesystem::read_symlink(file, error);
        if (error) break;
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
    return file.string();
}

// What a save writes beside the list until it is complete: a hidden name no
// one would pick for a file of their own, the same length beside any list (a
// name built on the list's could pass the longest name a folder allows), and
// mkstemp's six letters to keep saves apart.
constexpr std::string_view kTempPrefix = ".ruvomp3-saving.";
constexpr size_t kTempLetters = 6;

std::string tempPattern(const std::string& folder) {
    return folder + "/" + std::string(kTempPrefix) + std::string(kTempLetters, 'X');
}

bool isTempName(std::string_view name) {
    return name.size() == kTempPrefix.size() + kTempLetters && name.starts_with(kTempPrefix) &&
           std::all_of(name.begin() + static_cast<long>(kTempPrefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Whether an open file holds what a save of ours writes first: nothing yet, or
// an SQLite header carrying our application id. A file of the same name with
// anything else in it is someone else's.
bool holdsOurMark(int fd, const struct stat& info) {
    if (info.st_size == 0) return true;
    unsigned char header[72];
    if (::pread(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) return false;
    const std::uint32_t id = std::uint32_t(header[68]) << 24 | std::uint32_t(header[69]) << 16 |
                             std::uint32_t(header[70]) << 8 | header[71];
    return std::memcmp(header, "SQLite format 3", 16) == 0 && id == static_cast<std::uint32_t>(kApplicationId);
}

// Removes what saves in `folder` left behind when they were killed: files of
// exactly the temp name, marked as ours inside, that no running save holds
// locked. Nothing else in the folder is ever removed.
void removeAbandonedTemps(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTempName(entry->d_name)) continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            holdsOurMark(fd, info))
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// A temp file of our own, locked for as long as the save runs, so that no
// other save takes it for an abandoned one (a killed save's lock goes with
// it). Another save may clean up between mkstemp and the lock: a name that
// no longer leads to the file locked is given up and another one made.
int makeLockedTemp(const std::string& folder, std::string& path) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string name = tempPattern(folder);
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        // clang-format off
        struct stat locked {}, named {};
        // clang-format on
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &locked) == 0 && ::stat(name.c_str(), &named) == 0 &&
            locked.st_ino == named.st_ino && locked.st_dev == named.st_dev) {
            path = std::move(name);
            return fd;
        }
        ::close(fd);
    }
    return -1;
}

// An existing file is opened as immutable: SQLite then takes no locks and
// keeps no journal, WAL or shared-memory file, so reading leaves nothing beside
// the file. A plain read-only open of a file in WAL mode leaves two files next
// to it, and the file being loaded may be anyone's.
std::string immutableUri(const std::string& path) {
    std::error_code error;
    const std::string absolute = std::filesystem::absolute(path, error).string();
    if (error) return {};
    constexpr std::string_view kPlain = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/-._~";
    std::string uri = "file://";
    for (const char c : absolute) {
        if (kPlain.find(c) != std::string_view::npos) {
            uri += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        }
    }
    return uri + "?immutable=1";
}

long long queryInt64(sqlite3* db, const char* sql, bool* ok) {
    sqlite3_stmt* statement = nullptr;
    long long value = 0;
    *ok = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW;
    if (*ok) value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

int queryInt(sqlite3* db, const char* sql, bool* ok) { return static_cast<int>(queryInt64(db, sql, ok)); }

// Whether reading gives what the file holds, each of its pages once. Views,
// virtual tables, and columns computed or filled in on reading give what the
// file only describes, and pages shared or looped give records over and over:
// either can keep a load running or filling memory without end.
bool readsAsStored(sqlite3* db) {
    bool ok = false;
    const bool plain =
        queryInt(db,
                 "SELECT (SELECT count(*) FROM pragma_table_list"
                 "        WHERE schema = 'main' AND type = 'table' AND name IN ('fields', 'records')) = 2"
                 " AND NOT EXISTS (SELECT 1 FROM pragma_table_xinfo('fields', 'main')"
                 "                 WHERE hidden OR dflt_value IS NOT NULL"
                 "                 UNION ALL SELECT 1 FROM pragma_table_xinfo('records', 'main')"
                 "                 WHERE hidden OR dflt_value IS NOT NULL)",
                 &ok) == 1;
    if (!ok || !plain) return false;
    sqlite3_stmt* check = nullptr;
    bool whole = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr) == SQLITE_OK &&
                 sqlite3_step(check) == SQLITE_ROW;
    const auto* verdict = whole ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : nullptr;
    whole = verdict && std::string_view(verdict) == "ok";
    sqlite3_finalize(check);
    return whole;
}

}  // namespace

RecordFile::~RecordFile() { discard(); }

bool RecordFile::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

void RecordFile::reset() {
    sqlite3_finalize(inserts_);
    inserts_ = nullptr;
    sqlite3_finalize(cursor_);
    cursor_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
    fields_.clear();
    target_.clear();
    requested_.clear();
    temp_.clear();
    creating_ = row_ = failed_ = utf16_ = false;
    stop_ = {};
}

bool RecordFile::create(const std::string& path, const std::vector<FieldDef>& fields, size_t records) {
    discard();
    if (fields.empty() || path.empty()) return false;
    const std::string target = fileToReplace(path);
    const std::string folder = folderOf(target);
    removeAbandonedTemps(folder);
    std::string temp;
    const int fd = makeLockedTemp(folder, temp);
    if (fd < 0) return false;
    lockFd_ = fd;
    // mkstemp makes a private file. A save over a list keeps that list's mode;
    // a new list gets the mode any new file would.
    struct stat replaced {};
    if (::stat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) {
        ::fchmod(fd, replaced.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }

    temp_ = temp;
    target_ = target;
    requested_ = path;
    creating_ = true;
    // The file beside the target needs no journal: until the rename it is
    // nobody's file, and a failed save simply deletes it. The application id
    // goes to disk first, so that what a killed save leaves is known for ours.
    // The page size is set before it, while the file is still empty.
    const std::string pageSize = records >= kManyRecords ? "PRAGMA page_size=" + std::to_string(kLargePage) + ";"
                                                         : std::string();
    // clang-format off
    bool ok = sqlite3_open_v2(temp.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
              exec(pageSize.c_str()) &&
              exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;") &&
              exec(("PRAGMA application_id=" + std::to_string(kApplicationId) + ";").c_str()) &&
              exec("BEGIN;") &&
              exec(("PRAGMA user_version=" + std::to_string(kFormatVersion) + ";").c_str()) &&
              exec("CREATE TABLE fields (position INTEGER PRIMARY KEY, name TEXT NOT NULL, type INTEGER NOT NULL,"
                   " width INTEGER NOT NULL);");
    // clang-format on
    std::string columns;
    for (size_t i = 0; ok && i < fields.size(); ++i) {
        sqlite3_stmt* insert = nullptr;
        ok = sqlite3_prepare_v2(db_, "INSERT INTO fields VALUES (?, ?, ?, ?)", -1, &insert, nullptr) == SQLITE_OK;
        if (ok) {
            sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(i));
            sqlite3_bind_text(insert, 2, fields[i].name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 3, fields[i].type);
            sqlite3_bind_int(insert, 4, fields[i].width);
            ok = sqlite3_step(insert) == SQLITE_DONE;
        }
        sqlite3_finalize(insert);
        columns += (i ? ", " : "") + sqlIdentifier(fields[i].name);
    }
    ok = ok && exec(("CREATE TABLE records (" + columns + ");").c_str());
    if (!ok) {
        discard();
        return false;
    }
    fields_ = fields;
    return true;
}

bool RecordFile::open(const std::string& path, std::stop_token stop) {
    if (creating_ && path == requested_) {
        if (cursor_) return true;
        std::string placeholders = "?";
        for (size_t i = 1; i < fields_.size(); ++i) placeholders += ", NULL";
        return sqlite3_prepare_v2(db_, ("INSERT INTO records VALUES (" + placeholders + ")").c_str(), -1, &cursor_,
                                  nullptr) == SQLITE_OK;
    }
    discard();
    // A named pipe would block SQLite's open, a device may never end: only a
    // regular file is a record file.
    if (!isRegularFile(path)) return false;
    const std::string uri = immutableUri(path);
    if (uri.empty() ||
        sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        reset();
        return false;
    }
    // Checking a big file takes seconds, and the program may be ending
    // meanwhile: SQLite looks at the token every thousand steps of its work
    // and gives up once it is requested.
    stop_ = std::move(stop);
    sqlite3_progress_handler(
        db_, 1000, [](void* token) { return static_cast<std::stop_token*>(token)->stop_requested() ? 1 : 0; }, &stop_);
    // A crafted file must not reach past its own pages or run forever.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    bool ok = false;
    const bool ours = queryInt(db_, "PRAGMA application_id", &ok) == kApplicationId && ok;
    if (!ours || !readsAsStored(db_) || !readFields() || !readEncoding()) {
        reset();
        return false;
    }
    // No field holds a value longer than the longest a field may declare,
    // in UTF-16 at most twice that: SQLite refuses a longer value before it
    // reads any of it, so a crafted file with a value of hundreds of
    // megabytes costs nothing to refuse. The records then come with their
    // values, read as the cursor passes them.
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, 2 * kLongestValue);
    std::string columns;
    for (const FieldDef& field : fields_) columns += (columns.empty() ? "" : ", ") + sqlIdentifier(field.name);
    if (sqlite3_prepare_v2(db_, ("SELECT " + columns + " FROM records ORDER BY rowid").c_str(), -1, &cursor_,
                           nullptr) != SQLITE_OK) {
        reset();
        return false;
    }
    step();
    return !failed_;
}

bool RecordFile::readFields() {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT name, type, width FROM fields ORDER BY position", -1, &statement, nullptr) !=
        SQLITE_OK)
        return false;
    int result;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        fields_.push_back({name ? name : "", sqlite3_column_int(statement, 1), sqlite3_column_int(statement, 2)});
    }
    sqlite3_finalize(statement);
    return result == SQLITE_DONE && !fields_.empty();
}

// A database may keep its text in UTF-16 (a setting of SQLite's own, which a
// file made by other tools may have): its values are then read through
// SQLite's conversion instead of as the bytes stored.
bool RecordFile::readEncoding() {
    sqlite3_stmt* statement = nullptr;
    bool ok = sqlite3_prepare_v2(db_, "PRAGMA encoding", -1, &statement, nullptr) == SQLITE_OK &&
              sqlite3_step(statement) == SQLITE_ROW;
    const auto* name = ok ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)) : nullptr;
    ok = name != nullptr;
    utf16_ = ok && std::string_view(name) != "UTF-8";
    sqlite3_finalize(statement);
    return ok;
}

void RecordFile::step() {
    const int result = sqlite3_step(cursor_);
    row_ = result == SQLITE_ROW;
    if (!row_ && result != SQLITE_DONE) failed_ = true;
}

bool RecordFile::append(const std::string& value) {
    if (!creating_ || !cursor_ || fields_.empty()) return false;
    if (value.size() > static_cast<size_t>(fields_.front().width)) return false;
    sqlite3_reset(cursor_);
    sqlite3_bind_text(cursor_, 1, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    return sqlite3_step(cursor_) == SQLITE_DONE;
}

bool RecordFile::append(const std::vector<std::string>& values) {
    if (!creating_ || !cursor_ || fields_.empty()) return false;
    const size_t width = static_cast<size_t>(fields_.front().width);
    if (std::any_of(values.begin(), values.end(), [width](const std::string& value) { return value.size() > width; }))
        return false;
    if (!inserts_ && values.size() >= kInsertedAtOnce) {
        std::string record = "(?";
        for (size_t i = 1; i < fields_.size(); ++i) record += ", NULL";
        record += ")";
        std::string sql = "INSERT INTO records VALUES " + record;
        for (size_t i = 1; i < kInsertedAtOnce; ++i) sql += ", " + record;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &inserts_, nullptr) != SQLITE_OK) return false;
    }
    size_t next = 0;
    // The values stay where they are until the statement has run: SQLite
    // need not copy them first.
    for (; values.size() - next >= kInsertedAtOnce; next += kInsertedAtOnce) {
        sqlite3_reset(inserts_);
        for (size_t i = 0; i < kInsertedAtOnce; ++i) {
            const std::string& value = values[next + i];
            sqlite3_bind_text(inserts_, static_cast<int>(i) + 1, value.data(), static_cast<int>(value.size()),
                              SQLITE_STATIC);
        }
        if (sqlite3_step(inserts_) != SQLITE_DONE) return false;
    }
    for (; next < values.size(); ++next)
        if (!append(values[next])) return false;
    return true;
}

std::optional<std::string> RecordFile::readText(const std::string& field) const {
    if (creating_ || !row_) return std::nullopt;
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].name != field) continue;
        const int column = static_cast<int>(i);
        if (fields_[i].type != kTextField || sqlite3_column_type(cursor_, column) != SQLITE_TEXT) return std::nullopt;
        // The bytes as stored, or from UTF-16 through SQLite's conversion.
        const void* value = utf16_ ? static_cast<const void*>(sqlite3_column_text(cursor_, column))
                                   : sqlite3_column_blob(cursor_, column);
        const int bytes = sqlite3_column_bytes(cursor_, column);
        // A value wider than its field was never written by a save: the file
        // is damaged, and a list read from it could not be saved again. What
        // a field may declare is bounded too, so a value is never taken on
        // the word of the file alone.
        const size_t widest = static_cast<size_t>(std::clamp(fields_[i].width, 0, kLongestValue));
        if (bytes < 0 || static_cast<size_t>(bytes) > widest) return std::nullopt;
        if (bytes == 0) return std::string();
        if (!value) return std::nullopt;
        return std::string(static_cast<const char*>(value), static_cast<size_t>(bytes));
    }
    return std::nullopt;
}

size_t RecordFile::count() const {
    if (creating_ || !db_) return 0;
    bool ok = false;
    const long long records = queryInt64(db_, "SELECT count(*) FROM records", &ok);
    return ok && records > 0 ? static_cast<size_t>(records) : 0;
}

void RecordFile::skip() {
    if (!creating_ && row_) step();
}

bool RecordFile::close() {
    if (!creating_) {
        reset();
        return true;
    }
    sqlite3_finalize(inserts_);
    inserts_ = nullptr;
    sqlite3_finalize(cursor_);
    cursor_ = nullptr;
    bool ok = exec("COMMIT;");
    ok = sqlite3_close(db_) == SQLITE_OK && ok;
    db_ = nullptr;
    const std::string temp = temp_, target = target_;
    ok = ok && syncPath(temp, false) && std::rename(temp.c_str(), target.c_str()) == 0;
    if (ok) {
        temp_.clear();
        syncPath(folderOf(target), true);
    }
    discard();
    return ok;
}

void RecordFile::discard() {
    const std::string temp = temp_;
    reset();
    if (!temp.empty()) std::remove(temp.c_str());
}

}  // namespace platform
