// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the fuzzer's starting files into the folder given: playlist files
// made by the real writer, variants SQLite still reads the same, and files a
// load must refuse. Made at build time so that no binary files are kept.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/system/record_file.h"
#include "playlist/playlist_records.h"

namespace fs = std::filesystem;

namespace {

// Set once in main, before the first helper that builds a path through pathOf.
fs::path folder;

// Ends the process with status 1, so helpers return only on success and callers check nothing.
// Files written before the failure stay in the folder.
void fail(const std::string& what) {
    std::fprintf(stderr, "make_seeds: %s\n", what.c_str());
    std::exit(1);
}

std::string pathOf(const char* name) { return (folder / name).string(); }

void playlistFile(const char* name, const std::vector<std::string>& items) {
    platform::RecordFile file;
    if (!playlist::写列表文件(file, pathOf(name), items)) fail(std::string("cannot write ") + name);
}

// Rewrites a copy of a playlist file with SQL, to reach the parts of the
// format the writer never varies.
void altered(const char* from, const char* name, const char* sql) {
    // Working on a copy leaves the source as the writer made it, ready for the next variant.
    fs::copy_file(pathOf(from), pathOf(name), fs::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    // sqlite3_exec runs the statements in order and stops at the first error; the message is read
    // while the connection is still open.
    if (sqlite3_open(pathOf(name).c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(std::string("cannot make ") + name + ": " + sqlite3_errmsg(db));
    sqlite3_close(db);
}

// The temporary stream closes at the end of the statement, so the file is complete on return. Zero
// bytes inside the string are written too.
void bytesFile(const char* name, const std::string& bytes) { std::ofstream(pathOf(name), std::ios::binary) << bytes; }

std::string contents(const char* name) {
    std::ifstream in(pathOf(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) fail("usage: make_seeds FOLDER");
    folder = argv[1];
    fs::create_directories(folder);

    playlistFile("empty.qvl", {});
    // Must come before the altered calls, which all copy this file.
    playlistFile("three.qvl", {"/music/a.mp3", "/music/b.wav", "/music/c.mid"});
    playlistFile("chinese.qvl", {"/home/用户/音乐/第一首.mp3", "/媒体/歌曲 二.wav"});
    // One slash and kPathWidth - 1 letters make exactly kPathWidth bytes.
    playlistFile("widest.qvl", {"/" + std::string(playlist::kPathWidth - 1, 'x')});

    // A new page size takes hold in an existing database only when VACUUM rebuilds it.
    altered("three.qvl", "small-pages.qvl", "PRAGMA page_size=512; VACUUM;");
    // The journal mode is stored in the file header, so it outlasts this connection.
    altered("three.qvl", "wal.qvl", "PRAGMA journal_mode=WAL;");
    altered("three.qvl", "number.qvl", "UPDATE records SET \"MP3文件名\" = 42 WHERE rowid = 2;");
    altered("three.qvl", "not-ours.qvl", "PRAGMA application_id=0;");
    altered("three.qvl", "no-fields.qvl", "DELETE FROM fields;");
    // The recursion has no limit, so reading every row never ends. Creating the view only stores
    // its definition, so this call still returns.
    altered("three.qvl", "endless-view.qvl",
            "DROP TABLE records; CREATE VIEW records (\"MP3文件名\") AS WITH RECURSIVE n(i) AS"
            " (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT '/m/' || i || '.mp3' FROM n;");
    // The path column is computed from n: the rows 1 and 2 read as /m/1.mp3 and /m/2.mp3.
    altered("three.qvl", "computed.qvl",
            "DROP TABLE records; CREATE TABLE records (n, \"MP3文件名\" AS (printf('/m/%d.mp3', n)));"
            " INSERT INTO records (n) VALUES (1), (2);");

    // The precision on %c repeats the letter, so the added path has 3 + 5000 + 4 = 5007 bytes.
    altered("three.qvl", "widest-field.qvl",
            "UPDATE fields SET width = 2147483647;"
            " INSERT INTO records VALUES (printf('/m/%.5000c.mp3', 'x'));");
    altered("three.qvl", "negative-width.qvl", "UPDATE fields SET width = -1;");
    // The same list kept in UTF-16, which SQLite converts on reading.
    {
        // Built from nothing because SQLite fixes the encoding once a database has content; a copy
        // of three.qvl could not be switched.
        const std::string path = pathOf("utf16.qvl");
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
            sqlite3_exec(db,
                         "PRAGMA encoding = 'UTF-16le'; PRAGMA application_id = 1381387313; PRAGMA user_version = 1;"
                         " CREATE TABLE fields (position INTEGER PRIMARY KEY, name TEXT NOT NULL,"
                         "   type INTEGER NOT NULL, width INTEGER NOT NULL);"
                         " INSERT INTO fields VALUES (0, 'MP3文件名', 10, 256);"
                         " CREATE TABLE records (\"MP3文件名\");"
                         " INSERT INTO records VALUES ('/music/a.mp3'), ('/音乐/第一首.mp3');",
                         nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(std::string("cannot make utf16.qvl: ") + sqlite3_errmsg(db));
        sqlite3_close(db);
    }

    const std::string three = contents("three.qvl");
    bytesFile("truncated.qvl", three.substr(0, three.size() / 2));
    // The explicit length keeps the closing zero byte, the 16th of the header string; without it
    // the string would end after 15.
    bytesFile("header-only.qvl", std::string("SQLite format 3\0", 16));
    bytesFile("text.qvl", "#EXTM3U\n/music/a.mp3\n/music/b.wav\n");
    bytesFile("nothing.qvl", "");
    return 0;
}
