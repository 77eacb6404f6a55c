// SPDX-License-Identifier: GPL-3.0-or-later
// Saving and loading playlists: round trips, refusals, bad files, and a save
// killed at any moment.
#include <gtest/gtest.h>

#include <QTimer>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDropEvent>
#include <QListView>
#include <QMimeData>
#include <QUrl>
#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <random>
#include <thread>

#include "platform/ui/event_loop.h"
#include "playlist/add_files.h"
#include "playlist/playlist_file.h"
#include "tests/support/player_fixture.h"
#include "tests/support/wait.h"

namespace {

using testing_support::PlayerTest;
namespace fs = std::filesystem;

class PlaylistFile : public PlayerTest {
protected:
    std::string save(const std::vector<std::string>& items, const std::string& name = "list.qvl") {
        w().列表框1.clear();
        w().列表框1.addItems(items);
        const std::string path = (dir.path() / name).string();
        dialogs.answers = {path};
        player->列表文件().保存播放列表();
        return path;
    }

    void load(const std::string& path) {
        dialogs.answers = {path};
        player->列表文件().载入播放列表();
    }

    std::vector<std::string> filesInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

std::string pathOfBytes(size_t bytes) {
    std::string path = "/音乐/";
    while (path.size() < bytes - 4) path += 'a';
    path.resize(bytes - 4);
    return path + ".mp3";
}

TEST_F(PlaylistFile, RoundTripsKeepEveryItemInOrder) {
    std::vector<std::string> many;
    for (int i = 0; i < 10'000; ++i)
        many.push_back("/music/" + std::to_string(i % 97) + "/track " + std::to_string(i) + ".mp3");
    // Records go in many to a statement: a list that ends short of a
    // statement's share, in larger pages.
    std::vector<std::string> more = many;
    more.insert(more.end(), {"/m/last but one.mp3", "", "/m/last.mp3"});
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"empty", {}},
        {"an empty path", {"", "/m/a.mp3"}},
        {"duplicates", {"/m/a.mp3", "/m/a.mp3", "/m/b.wav", "/m/a.mp3"}},
        {"Chinese and blanks", {"/音乐/周 末/第一首 歌.mp3", " /lead blank.wav", "/m/it's \"quoted\".mid"}},
        {"256 bytes", {pathOfBytes(256)}},
        {"ten thousand", many},
        {"ten thousand and three", more},
    };
    for (const auto& [what, items] : cases) {
        SCOPED_TRACE(what);
        const std::string path = save(items);
        EXPECT_TRUE(dialogs.messages.empty());
        w().列表框1.clear();
        w().列表框1.addItem("/left/over.mp3");
        load(path);
        EXPECT_EQ(w().列表框1.items(), items);
        EXPECT_EQ(w().列表框1.currentIndex(), -1);
    }
    EXPECT_EQ(dialogs.asked.front(), "保存Mp3列表");
    EXPECT_EQ(dialogs.asked.back(), "打开Mp3列表");
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"list.qvl"})) << "nothing left beside the file";
}

TEST_F(PlaylistFile, SaveThatCannotBeMadeSaysSoOnceAndKeepsTheEarlierFile) {
    const std::vector<std::string> earlier = {"/m/one.mp3", "/m/two.mp3"};
    const std::string path = save(earlier);
    std::vector<std::string> many(1000, "/m/ok.mp3");
    many[500] = pathOfBytes(257);

    struct Case {
        const char* what;
        std::string target;
        std::vector<std::string> items;
    };
    const std::vector<Case> cases = {
        // Even root cannot create files in /proc.
        {"folder that cannot be written", "/proc/ruvomp3-list.qvl", {"/m/x.mp3"}},
        {"folder that does not exist", (dir.path() / "missing" / "list.qvl").string(), {"/m/x.mp3"}},
        {"path over 256 bytes is refused, not cut", path, {"/m/ok.mp3", pathOfBytes(257)}},
        {"one path over 256 bytes among a thousand", path, many},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.messages.clear();
        w().列表框1.clear();
        w().列表框1.addItems(c.items);
        dialogs.answers = {c.target};
        player->列表文件().保存播放列表();
        EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"保存歌曲列表失败！"}));
        EXPECT_EQ(w().列表框1.items(), c.items) << "the list itself is untouched";
    }
    EXPECT_FALSE(fs::exists("/proc/ruvomp3-list.qvl"));
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
    load(path);
    EXPECT_EQ(w().列表框1.items(), earlier);
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"list.qvl"}));
}

TEST_F(PlaylistFile, CancellingEitherDialogChangesNothing) {
    const std::string path = save({"/m/a.mp3"});
    const auto before = fs::last_write_time(path);
    w().列表框1.clear();
    w().列表框1.addItems({"/m/b.mp3", "/m/c.mp3"});
    dialogs.answers = {std::nullopt, std::nullopt};
    player->列表文件().保存播放列表();
    player->列表文件().载入播放列表();
    EXPECT_EQ(w().列表框1.items(), (std::vector<std::string>{"/m/b.mp3", "/m/c.mp3"}));
    EXPECT_EQ(fs::last_write_time(path), before);
    EXPECT_TRUE(dialogs.messages.empty());
}

// Files that are no playlist, or a damaged one, leave the list as it was.
TEST_F(PlaylistFile, BadFilesLeaveTheListAsItWas) {
    const std::string good = save({"/m/a.mp3", "/m/b.mp3"});
    std::vector<std::string> many;
    for (int i = 0; i < 20'000; ++i) many.push_back("/music/album/track number " + std::to_string(i) + ".mp3");
    const std::string big = save(many, "big.qvl");

    auto write = [&](const std::string& name, const std::string& bytes) {
        const std::string path = (dir.path() / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    };
    auto sql = [&](const std::string& name, const std::string& statements) {
        const std::string path = (dir.path() / name).string();
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << statements;
        sqlite3_close(db);
        return path;
    };
    auto copyOf = [&](const std::string& from, const std::string& name) {
        const std::string path = (dir.path() / name).string();
        fs::copy_file(from, path);
        return path;
    };
    platform::RecordFile other;
    const std::string otherField = (dir.path() / "other-field.qvl").string();
    ASSERT_TRUE(other.create(otherField, {{"歌手", platform::kTextField, 64}}) && other.open(otherField) &&
                other.append("someone") && other.close());

    auto alteredCopy = [&](const std::string& name, const std::string& statements) {
        copyOf(good, name);
        return sql(name, statements);
    };
    // Every child of the records' root page made the first one, so that one
    // page of records is read once per child.
    const std::string shared = copyOf(big, "shared-pages.qvl");
    {
        sqlite3* db = nullptr;
        sqlite3_stmt* query = nullptr;
        sqlite3_open(shared.c_str(), &db);
        sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = 'records'", -1, &query, nullptr);
        ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
        const size_t root = static_cast<size_t>(sqlite3_column_int(query, 0));
        sqlite3_finalize(query);
        sqlite3_close(db);
        std::ifstream in(shared, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto at = [&](size_t offset, int width) {
            size_t value = 0;
            for (int i = 0; i < width; ++i) value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
            return value;
        };
        const size_t page = (root - 1) * at(16, 2);
        ASSERT_EQ(bytes[page], 5) << "the root is an interior page";
        const std::string firstChild = bytes.substr(page + at(page + 12, 2), 4);
        for (size_t cell = 0; cell < at(page + 3, 2); ++cell)
            bytes.replace(page + at(page + 12 + 2 * cell, 2), 4, firstChild);
        bytes.replace(page + 8, 4, firstChild);
        std::ofstream(shared, std::ios::binary) << bytes;
    }

    const std::string truncated = copyOf(big, "truncated.qvl");
    fs::resize_file(truncated, fs::file_size(truncated) / 2);
    const std::string nonText = sql(copyOf(good, "non-text.qvl").substr(dir.path().string().size() + 1),
                                    "UPDATE records SET \"MP3文件名\" = 42 WHERE rowid = 2;");
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"text file", write("list.txt", "/m/a.mp3\n/m/b.mp3\n")},
        {"empty file", write("empty.qvl", "")},
        {"missing file", (dir.path() / "gone.qvl").string()},
        {"truncated record file", truncated},
        {"some other SQLite database", sql("other.db", "CREATE TABLE t (x); INSERT INTO t VALUES ('/m/x.mp3');")},
        {"record file with another field", otherField},
        {"record file with a value that is not text", nonText},
        {"record file with a value wider than its field",
         sql(copyOf(good, "too-wide.qvl").substr(dir.path().string().size() + 1),
             "UPDATE records SET \"MP3文件名\" = '/m/' || printf('%.300c', 'x') || '.mp3' WHERE rowid = 1;")},
        {"a folder", dir.path().string()},
        // Files that would keep a load running or filling memory.
        {"records that are a view without end",
         alteredCopy("view.qvl", "DROP TABLE records; CREATE VIEW records (\"MP3文件名\") AS WITH RECURSIVE n(i) AS"
                                 " (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT '/m/' || i || '.mp3' FROM n;")},
        {"paths computed on reading",
         alteredCopy("computed.qvl", "DROP TABLE records; CREATE TABLE records (n, \"MP3文件名\" AS"
                                     " (printf('%.*c', 1000000, 'x'))); INSERT INTO records (n) VALUES (1), (2);")},
        {"paths filled in from the table's definition",
         alteredCopy("default.qvl", "DROP TABLE records; CREATE TABLE records (n); INSERT INTO records VALUES (1), (2);"
                                    " PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql ="
                                    " 'CREATE TABLE records (n, \"MP3文件名\" DEFAULT ''/m/a.mp3'')'"
                                    " WHERE name = 'records';")},
        {"pages of records shared", shared},
    };
    const std::vector<std::string> before = {"/keep/1.mp3", "/keep/2.wav"};
    for (const auto& [what, path] : cases) {
        SCOPED_TRACE(what);
        w().列表框1.clear();
        w().列表框1.addItems(before);
        w().列表框1.setCurrentIndex(1);
        const auto size = fs::is_regular_file(path) ? fs::file_size(path) : 0;
        load(path);
        EXPECT_EQ(w().列表框1.items(), before);
        EXPECT_EQ(w().列表框1.currentIndex(), 1);
        EXPECT_TRUE(dialogs.messages.empty());
        if (fs::is_regular_file(path)) {
            EXPECT_EQ(fs::file_size(path), size) << "loading never writes";
        }
    }
}

// SQLite keeps files beside a database it opens in WAL mode, even read-only;
// loading any file, a playlist or not, must leave its folder as it was.
TEST_F(PlaylistFile, LoadingLeavesNothingBesideTheFile) {
    const std::vector<std::string> items = {"/m/a.mp3", "/音乐/b.wav"};
    const std::string list = save(items);
    const std::string other = (dir.path() / "other.db").string();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (x); PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(sqlite3_open(list.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(filesInFolder(), (std::vector<std::string>{"list.qvl", "other.db"}));

    w().列表框1.clear();
    load(list);
    EXPECT_EQ(w().列表框1.items(), items) << "a playlist file in WAL mode still loads";
    load(other);
    EXPECT_EQ(w().列表框1.items(), items);
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"list.qvl", "other.db"}));
}

TEST_F(PlaylistFile, LoadingDuringPlaybackLeavesTheTrackPlaying) {
    const std::string song = dir.file("a.mp3", 4'000'000);
    const std::string path = save({"/m/x.mp3", "/m/y.mp3"});
    w().列表框1.clear();
    w().列表框1.addItem(song);
    w().列表框1.setCurrentIndex(0);
    播放().播放当前项();
    audio.calls.clear();
    load(path);
    EXPECT_TRUE(audio.calls.empty());
    EXPECT_EQ(w().标签15.caption(), "正在播放:");
    EXPECT_EQ(w().时钟1.interval(), 1000);
    EXPECT_EQ(w().列表框1.currentIndex(), -1);
}

// A list of a few hundred thousand items takes a while to read: the window's
// timers go on meanwhile (the clock in its title, the progress, the repaints),
// the list stands as it was until the file is read whole, and then changes
// in one step.
TEST_F(PlaylistFile, BigListLoadsWhileTheWindowGoesOn) {
    std::vector<std::string> items;
    for (int i = 0; i < 300'000; ++i)
        items.push_back("/音乐/专辑 " + std::to_string(i / 12) + "/第 " + std::to_string(i) + " 首.mp3");
    const std::string path = save(items);
    w().列表框1.clear();
    w().列表框1.addItem("/m/old.mp3");

    bool loading = false, tickedWhileLoading = false;
    std::vector<std::string> seenMeanwhile;
    QTimer::singleShot(0, [&] {
        tickedWhileLoading = loading;
        seenMeanwhile = w().列表框1.items();
    });
    loading = true;
    load(path);
    loading = false;
    EXPECT_TRUE(tickedWhileLoading) << "the window stood still while the list was read";
    EXPECT_EQ(seenMeanwhile, std::vector<std::string>{"/m/old.mp3"});
    EXPECT_EQ(w().列表框1.items(), items);
}

// A drop while a big list is read waits for the read and is added after the
// list it brings, instead of being wiped out by it; quitting meanwhile stops
// the read and changes nothing.
TEST_F(PlaylistFile, DropDuringALoadIsKeptAndQuitStopsIt) {
    std::vector<std::string> items;
    for (int i = 0; i < 300'000; ++i) items.push_back("/音乐/第 " + std::to_string(i) + " 首.mp3");
    const std::string path = save(items);
    const std::string dropped = dir.file("dropped.mp3", 10);
    auto drop = [&] {
        QMimeData data;
        data.setData(
            QStringLiteral("text/uri-list"),
            QUrl::fromLocalFile(QString::fromStdString(dropped)).toString(QUrl::FullyEncoded).toLatin1() + "\r\n");
        QWidget* target = static_cast<QAbstractScrollArea*>(w().列表框1.widget())->viewport();
        QDragEnterEvent enter(target->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent event(QPointF(target->rect().center()), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };

    w().列表框1.clear();
    QTimer::singleShot(0, drop);
    load(path);
    EXPECT_TRUE(testing_support::waitUntil([&] { return w().列表框1.count() == 300'001; }));
    ASSERT_EQ(w().列表框1.count(), 300'001);
    EXPECT_EQ(w().列表框1.items().back(), dropped);

    w().列表框1.clear();
    w().列表框1.addItem("/m/kept.mp3");
    player->结束 = [] { ui::endEventLoop(); };
    QTimer::singleShot(0, [&] { player->操作(forms::主窗口操作::退出程序)(""); });
    load(path);
    EXPECT_TRUE(ui::ending());
    EXPECT_EQ(w().列表框1.items(), std::vector<std::string>{"/m/kept.mp3"});
}

// A value wider than its field is refused without being read: loading such
// a file costs no more memory than a good one. A field may declare any
// width, yet no value is read past the longest path there can be.
TEST_F(PlaylistFile, HugeValuesAreRefusedUnread) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"wider than its field", "INSERT INTO records VALUES (CAST(zeroblob(20000000) AS TEXT));"},
        {"in the widest field there is", "UPDATE fields SET width = 2147483647;"
                                         "INSERT INTO records VALUES ('/m/' || printf('%.4093c', 'x'));"
                                         "INSERT INTO records VALUES (CAST(zeroblob(50000000) AS TEXT));"},
    };
    std::string path;
    sqlite3* db = nullptr;
    for (const auto& [what, sql] : cases) {
        SCOPED_TRACE(what);
        path = save({"/m/a.mp3"});
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);

        w().列表框1.clear();
        w().列表框1.addItem("/m/kept.mp3");
        sqlite3_memory_highwater(1);
        load(path);
        const sqlite3_int64 peak = sqlite3_memory_highwater(0);
        EXPECT_EQ(w().列表框1.items(), std::vector<std::string>{"/m/kept.mp3"}) << "a damaged file changed the list";
        EXPECT_LT(peak, 8'000'000) << "SQLite held " << peak << " bytes while loading";
    }

    // The longest path there is still loads.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DELETE FROM records WHERE rowid = (SELECT max(rowid) FROM records)", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    load(path);
    ASSERT_EQ(w().列表框1.count(), 2);
    EXPECT_EQ(w().列表框1.items()[1].size(), 4096u);
}

// SQLite may keep a database's text in UTF-16, a setting a list made by
// another tool can have; its items are the same paths as in UTF-8.
TEST_F(PlaylistFile, ListsInEitherOfSqlitesEncodingsLoad) {
    const std::vector<std::string> items = {"/m/a.mp3", "/音乐/第一首.mp3", "/媒体/歌曲 二.wav"};
    for (const char* encoding : {"UTF-16le", "UTF-16be"}) {
        SCOPED_TRACE(encoding);
        const std::string copy = (dir.path() / (std::string(encoding) + ".qvl")).string();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(copy.c_str(), &db), SQLITE_OK);
        std::string sql = "PRAGMA encoding = '" + std::string(encoding) +
                          "'; PRAGMA application_id = 1381387313; PRAGMA user_version = 1;"
                          " CREATE TABLE fields (position INTEGER PRIMARY KEY, name TEXT NOT NULL,"
                          "   type INTEGER NOT NULL, width INTEGER NOT NULL);"
                          " INSERT INTO fields VALUES (0, 'MP3文件名', 10, 256);"
                          " CREATE TABLE records (\"MP3文件名\");";
        for (const std::string& item : items) sql += " INSERT INTO records VALUES ('" + item + "');";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        w().列表框1.clear();
        load(copy);
        EXPECT_EQ(w().列表框1.items(), items);
    }
}

// A name that is not UTF-8 (GBK, from an old Chinese archive) is its bytes
// all the way: added from its folder, shown readably, played and measured,
// saved and loaded back byte for byte.
TEST_F(PlaylistFile, NamesThatAreNotUtf8KeepTheirBytes) {
    const std::string gbk = "\xb8\xe8\xc7\xfa.mp3";         // 歌曲.mp3
    fs::create_directory(dir.path() / "\xd2\xf4\xc0\xd6");  // 音乐
    const std::string folder = (dir.path() / "\xd2\xf4\xc0\xd6").string();
    const std::string path = dir.file("\xd2\xf4\xc0\xd6/" + gbk, 16'007 * 3);
    ASSERT_EQ(path, folder + "/" + gbk);

    playlist::添加文件窗口 window(w().列表框1);
    window.窗体().目录框1.setDirectory(folder);
    ASSERT_TRUE(testing_support::waitUntil([&] { return window.窗体().文件框1.complete(); }));
    EXPECT_EQ(window.窗体().文件框1.names(), std::vector<std::string>{gbk});
    QTest::mouseClick(window.窗体().按钮1.widget(), Qt::LeftButton);
    ASSERT_EQ(w().列表框1.items(), std::vector<std::string>{path});
    auto* list = qobject_cast<QListView*>(w().列表框1.widget());
    const QString shown = list->model()->index(0, 0).data().toString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/音乐/歌曲.mp3"))) << shown.toStdString();

    w().列表框1.setCurrentIndex(0);
    player->播放().播放当前项();
    EXPECT_EQ(audio.playing(), "mp3 " + path + " 1");
    EXPECT_EQ(w().标签15.caption(), "正在播放:");
    EXPECT_EQ(w().标签1.caption(), std::to_string(16'007 * 3)) << "the file was measured by other bytes";
    EXPECT_EQ(w().标签3.caption(), path);

    const std::string saved = (dir.path() / "list.qvl").string();
    dialogs.answers = {saved};
    player->列表文件().保存播放列表();
    w().列表框1.clear();
    load(saved);
    EXPECT_EQ(w().列表框1.items(), std::vector<std::string>{path});
    EXPECT_EQ(playlist::读列表文件(recordFile, saved), std::vector<std::string>{path});
}

// A save changes the list and nothing else the user made: the mode of the
// file it replaces, and a link that leads to it.
TEST_F(PlaylistFile, SaveKeepsTheFilesModeAndLinks) {
    const std::string plain = save({"/m/a.mp3"});
    fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write);
    save({"/m/b.mp3"});
    EXPECT_EQ(fs::status(plain).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    fs::create_directory(dir.path() / "lists");
    const fs::path real = dir.path() / "lists" / "real.qvl";
    save({"/m/old.mp3"}, "lists/real.qvl");
    fs::create_symlink(real, dir.path() / "link.qvl");
    const std::string link = save({"/m/new.mp3"}, "link.qvl");
    EXPECT_TRUE(fs::is_symlink(link)) << "the link was replaced by a file";
    load(real.string());
    EXPECT_EQ(w().列表框1.items(), std::vector<std::string>{"/m/new.mp3"})
        << "the file behind the link kept the old list";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "lists"), fs::directory_iterator()), 1)
        << "something was left beside the file behind the link";

    // A link to a list that does not exist yet makes that list.
    fs::create_symlink(dir.path() / "lists" / "later.qvl", dir.path() / "ahead.qvl");
    save({"/m/c.mp3"}, "ahead.qvl");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "ahead.qvl"));
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "lists" / "later.qvl"));
}

// What killed saves left in a folder goes with the next save there: only
// files of the save's own name that carry its mark inside, and none that a
// running save holds. A user's files that look alike stay, whatever is in
// them.
TEST_F(PlaylistFile, NextSaveRemovesOnlyWhatKilledSavesLeft) {
    const std::string path = save({"/m/a.mp3"});
    auto leave = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir.path() / name, std::ios::binary) << bytes;
        return name;
    };
    std::ifstream in(path, std::ios::binary);
    const std::string list{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // What a kill leaves: nothing written yet, or the start of a list.
    leave(".ruvomp3-saving.a1B2c3", "");
    leave(".ruvomp3-saving.ZZZZZZ", list.substr(0, 4096));
    const std::vector<std::string> kept = {
        // a user's copies of the list beside it, under names like ours of old
        leave(".list.qvl.backup", list), leave(".list.qvl.abc123", list), leave(".list.qvl.a1B2c3", ""),
        // our name, but not our file
        leave(".ruvomp3-saving.userAB", "my notes"),
        leave(".ruvomp3-saving.sqlite", "SQLite format 3" + std::string(100, '\0')),
        // our file, but not our name
        leave(".ruvomp3-saving.toolong", list), leave("ruvomp3-saving.a1B2c3", list)};
    const std::string running = leave(".ruvomp3-saving.Run123", "");
    const int held = ::open((dir.path() / running).c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    fs::create_symlink(dir.path() / "list.qvl", dir.path() / ".ruvomp3-saving.Link12");

    save({"/m/b.mp3"});
    std::vector<std::string> expected = kept;
    expected.push_back(running);
    expected.push_back(".ruvomp3-saving.Link12");
    expected.push_back("list.qvl");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesInFolder(), expected);
    ::close(held);
}

// Any name Linux allows can be saved to, the longest among them: what the
// save writes beside it until it is complete must fit in a folder too.
TEST_F(PlaylistFile, ListsOfTheLongestNamesSave) {
    for (size_t length : {240, 248, 255}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'n') + ".qvl";
        const std::string path = save({"/m/a.mp3", "/m/长名.mp3"}, name);
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(playlist::读列表文件(recordFile, path), (std::vector<std::string>{"/m/a.mp3", "/m/长名.mp3"}));
        dialogs.messages.clear();
    }
}

// A named pipe chosen as a list file loads as a file that cannot be opened,
// at once, instead of blocking the window until something writes to it.
TEST_F(PlaylistFile, PipeChosenAsAListDoesNotLoad) {
    save({"/m/a.mp3"});
    const std::string pipe = (dir.path() / "pipe.qvl").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto loading = std::async(std::launch::async, [&] { return playlist::读列表文件(recordFile, pipe); });
    if (loading.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
        ADD_FAILURE() << "loading blocked on the pipe";
        ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
    }
    EXPECT_FALSE(loading.get().has_value());
}

// A save killed at any moment leaves either the earlier playlist or the new
// one under the name, whole, and never anything else.
TEST(PlaylistFileCrash, KilledSaveLeavesTheOldOrTheNewFileWhole) {
    testing_support::TempDir dir;
    const std::string path = (dir.path() / "list.qvl").string();
    std::vector<std::string> oldItems, newItems;
    for (int i = 0; i < 3'000; ++i) oldItems.push_back("/old/" + std::to_string(i) + ".mp3");
    for (int i = 0; i < 60'000; ++i) newItems.push_back("/new/folder/" + std::to_string(i) + " 新歌.mp3");
    platform::RecordFile file;
    ASSERT_TRUE(playlist::写列表文件(file, path, oldItems));

    // How long a whole save takes here, to spread the kills over it and a
    // little beyond (a forked child starts a moment late).
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(playlist::写列表文件(file, (dir.path() / "timing.qvl").string(), newItems));
    const auto saveTime =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    fs::remove(dir.path() / "timing.qvl");

    std::mt19937 random(12345);
    int sawOld = 0, sawNew = 0;
    // At least 24 kills, and on until both outcomes were seen: a loaded
    // machine runs the child slower than the measured save, and later rounds
    // reach further, so a save does end before its kill sooner or later.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    for (int round = 0; round < 24 || (sawOld == 0 || sawNew == 0); ++round) {
        if (std::chrono::steady_clock::now() > giveUp) break;
        if (round % 6 == 5) {  // start over from the old playlist now and then
            ASSERT_TRUE(playlist::写列表文件(file, path, oldItems));
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::RecordFile childFile;
            _exit(playlist::写列表文件(childFile, path, newItems) ? 0 : 1);
        }
        // The reach grows by a quarter a round, compounded: a save slowed
        // down many times by a loaded disk is still outlasted within a few
        // dozen rounds, and no wait lasts more than 20 s.
        const double reach = std::pow(1.25, round);
        const double longest = std::min(static_cast<double>(saveTime.count()) * reach, 20e6);
        const auto delay = std::chrono::microseconds(random() % static_cast<unsigned>(longest + 1));
        // A save that ends before its kill is waited for no longer.
        const auto killAt = std::chrono::steady_clock::now() + delay;
        int status = 0;
        bool ended = false;
        while (!ended && std::chrono::steady_clock::now() < killAt) {
            ended = waitpid(child, &status, WNOHANG) == child;
            if (!ended) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }

        const auto items = playlist::读列表文件(file, path);
        ASSERT_TRUE(items.has_value()) << "round " << round;
        if (*items == oldItems) {
            ++sawOld;
        } else if (*items == newItems) {
            ++sawNew;
        } else {
            FAIL() << "round " << round << ": " << items->size() << " items, neither old nor new";
        }
    }
    EXPECT_GT(sawOld, 0) << "no kill came early enough: the test saw only one side";
    EXPECT_GT(sawNew, 0) << "no kill came late enough: the test saw only one side";

    // The next whole save takes away every temp file the kills left.
    ASSERT_TRUE(playlist::写列表文件(file, path, oldItems));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"list.qvl"});
}

}  // namespace
