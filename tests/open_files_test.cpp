// SPDX-License-Identifier: GPL-3.0-or-later
// Files handed in from outside: the command line, file: URIs, and a player
// asked to open them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/system/file_uri.h"
#include "playlist/playlist_records.h"
#include "tests/support/player_fixture.h"
#include "tests/support/wait.h"

namespace {

using testing_support::PlayerTest;
using Action = app::命令行::动作;
using Args = std::vector<std::string>;

TEST(CommandLine, ReadsFilesOwnOptionsAndPassesQtsOptionsOn) {
    struct Case {
        Args given;
        Action action;
        Args sources;
        Args qt;
    };
    const Case cases[] = {
        {{"ruvomp3"}, Action::运行, {}, {"ruvomp3"}},
        {{"ruvomp3", "a.mp3", "file:///m/b.wav", "-"}, Action::运行, {"a.mp3", "file:///m/b.wav", "-"}, {"ruvomp3"}},
        {{"ruvomp3", "a.mp3", "--help", "b.mp3"}, Action::帮助, {"a.mp3"}, {"ruvomp3"}},
        {{"ruvomp3", "-h"}, Action::帮助, {}, {"ruvomp3"}},
        {{"ruvomp3", "--version"}, Action::版本, {}, {"ruvomp3"}},
        {{"ruvomp3", "--shuffle", "a.mp3"}, Action::用法错误, {}, {"ruvomp3"}},
        {{"ruvomp3", "-x"}, Action::用法错误, {}, {"ruvomp3"}},
        // A session manager restarts the program with its session's name;
        // Qt reads its options with one dash or two, and with "=" or apart.
        {{"ruvomp3", "-session", "s1", "a.mp3", "--display", ":3", "-style=fusion", "-reverse"},
         Action::运行,
         {"a.mp3"},
         {"ruvomp3", "-session", "s1", "--display", ":3", "-style=fusion", "-reverse"}},
        {{"ruvomp3", "-platform"}, Action::用法错误, {}, {"ruvomp3"}},
        // After "--" a name that starts with a dash is a file.
        {{"ruvomp3", "--", "--help", "-session"}, Action::运行, {"--help", "-session"}, {"ruvomp3"}},
    };
    for (const Case& c : cases) {
        const app::命令行 read = app::读命令行(c.given);
        SCOPED_TRACE(testing::PrintToString(c.given));
        EXPECT_EQ(read.要做, c.action);
        if (c.action == Action::用法错误) {
            EXPECT_FALSE(read.错误.empty());
            continue;
        }
        if (c.action != Action::运行) continue;
        EXPECT_EQ(read.来源, c.sources);
        EXPECT_EQ(read.qt参数, c.qt);
    }
}

TEST(FileUris, NameLocalFilesByTheirBytes) {
    struct Case {
        const char* uri;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"file:///m/a%20b.mp3", "/m/a b.mp3"},
        {"file://localhost/m/a.mp3", "/m/a.mp3"},
        {"FILE://LocalHost/m/a.mp3", "/m/a.mp3"},
        {"file:/m/a.mp3", "/m/a.mp3"},
        {"file:///m/%B8%E8.mp3", "/m/\xb8\xe8.mp3"},
        {"file:///m/%E6%AD%8C.mp3", "/m/歌.mp3"},
        {"file:///m/100%.mp3", "/m/100%.mp3"},
        {"file://server/m/a.mp3", std::nullopt},
        {"file://localhostile/m/a.mp3", std::nullopt},
        {"file:///m/a%00.mp3", std::nullopt},
        {"file://", std::nullopt},
        {"file:m/a.mp3", std::nullopt},
        {"http://example.org/a.mp3", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::pathFromFileUri(c.uri), c.path) << c.uri;

    for (const char* uri : {"file:///a", "file:a", "http://h/a.mp3", "sftp://h/a", "a+b.c-d://x"})
        EXPECT_TRUE(platform::isUri(uri)) << uri;
    for (const char* path : {"a.mp3", "a:b.mp3", "/m/http://x", "./file:x", "1ab://x", ""})
        EXPECT_FALSE(platform::isUri(path)) << path;

    // Every byte but NUL survives the trip there and back.
    std::string bytes = "/";
    for (int b = 1; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    const std::string uri = platform::fileUriOf(bytes);
    EXPECT_TRUE(
        std::all_of(uri.begin() + 7, uri.end(),
                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/-._~%", c); }))
        << "a byte is left raw: " << uri;
    EXPECT_EQ(platform::pathFromFileUri(uri), bytes);

    EXPECT_EQ(platform::absolutePath("a.mp3", "/m"), "/m/a.mp3");
    EXPECT_EQ(platform::absolutePath("././/x/a.mp3", "/m/"), "/m/x/a.mp3");
    EXPECT_EQ(platform::absolutePath("../a.mp3", "/m"), "/m/../a.mp3");
    EXPECT_EQ(platform::absolutePath(".", "/m"), "/m");
    EXPECT_EQ(platform::absolutePath("/n/a.mp3", "/m"), "/n/a.mp3");
}

class OpenFiles : public PlayerTest {
protected:
    std::string at(const std::string& relative) const { return (dir.path() / relative).string(); }
    void list(const std::string& relative, const std::vector<std::string>& items) {
        std::filesystem::create_directories(std::filesystem::path(at(relative)).parent_path());
        platform::RecordFile file;
        ASSERT_TRUE(playlist::写列表文件(file, at(relative), items));
    }
};

// Each argument that adds nothing is named with why; the rest are kept, in
// order, as absolute paths.
TEST_F(OpenFiles, TheCommandLineNamesWhatItCannotAdd) {
    dir.file("m/a.mp3", 10);
    dir.file("m/notes.txt", 10);
    dir.file("quiet/readme.txt", 10);
    dir.file("deep/sub/x.mp3", 10);
    dir.file("m/\xb8\xe8.wav", 10);
    list("m/good.qvl", {"/x/1.mp3"});
    { std::ofstream(at("m/bad.qvl")) << "not a database"; }
    std::vector<std::string> errors;
    const auto paths = app::解析来源(
        {"a.mp3", "missing.mp3", "notes.txt", at("quiet"), at("deep"), "good.qvl", "bad.qvl",
         platform::fileUriOf(at("m/\xb8\xe8.wav")), "http://example.org/y.mp3", "file://server/m/a.mp3", at("m")},
        at("m"), errors);
    EXPECT_EQ(paths, (std::vector<std::string>{at("m/a.mp3"), at("m/good.qvl"), at("m/\xb8\xe8.wav"), at("m")}));
    const char* named[] = {"missing.mp3", "notes.txt", "quiet", "deep", "bad.qvl", "http://", "file://server"};
    ASSERT_EQ(errors.size(), std::size(named)) << testing::PrintToString(errors);
    for (size_t i = 0; i < errors.size(); ++i) EXPECT_NE(errors[i].find(named[i]), std::string::npos) << errors[i];

    // An empty name is no name for the current folder, and without a current
    // folder a relative name names nothing at all.
    errors.clear();
    EXPECT_EQ(app::解析来源({"", "a.mp3", at("m/a.mp3")}, "", errors), std::vector<std::string>{at("m/a.mp3")});
    EXPECT_EQ(errors.size(), 2u) << testing::PrintToString(errors);
}

// Opened from outside, files, folders and lists are appended in order, the
// first item added plays, and the answer comes before the work.
TEST_F(OpenFiles, AppendsAndPlaysTheFirstItemAdded) {
    dir.file("m/b.mp3", 10);
    dir.file("m/A.wav", 10);
    dir.file("m/c.txt", 10);
    dir.file("one.mid", 10);
    list("l/two.qvl", {"/x/1.mp3", "/x/2.wav"});
    fill({"/old/o.mp3"});

    EXPECT_EQ(player->打开({at("one.mid"), at("m"), at("l/two.qvl")}), "");
    EXPECT_EQ(w().列表框1.count(), 1) << "the work ran inside the call";
    ASSERT_TRUE(testing_support::waitUntil([&] { return w().列表框1.count() == 6; }));
    EXPECT_EQ(w().列表框1.items(), (std::vector<std::string>{"/old/o.mp3", at("one.mid"), at("m/A.wav"), at("m/b.mp3"),
                                                             "/x/1.mp3", "/x/2.wav"}));
    EXPECT_EQ(w().列表框1.currentIndex(), 1);
    EXPECT_EQ(audio.playing(), "music " + at("one.mid"));
    EXPECT_GE(audio.prepared, 1);

    // Nothing that can be added: said at once, and nothing changes.
    audio.calls.clear();
    const std::string why = player->打开({at("nothing.mp3"), at("m/c.txt")});
    EXPECT_NE(why.find("nothing.mp3"), std::string::npos) << why;
    testing_support::keepLoopRunning(20, 50);
    EXPECT_EQ(w().列表框1.count(), 6);
    EXPECT_TRUE(audio.calls.empty());

    // A folder that turns out to hold no audio adds nothing and plays nothing.
    std::filesystem::create_directories(at("empty"));
    EXPECT_EQ(player->打开({at("empty")}), "");
    testing_support::keepLoopRunning(20, 50);
    EXPECT_EQ(w().列表框1.count(), 6);
    EXPECT_EQ(w().列表框1.currentIndex(), 1);
    EXPECT_TRUE(audio.calls.empty());
}

}  // namespace
