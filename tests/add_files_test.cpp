// SPDX-License-Identifier: GPL-3.0-or-later
// Filling the playlist from a folder, and the list's editing operations.
#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <QListView>
#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QUrl>
#include <QMimeData>
#include <QTreeView>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "platform/system/file_search.h"
#include "platform/system/volumes.h"
#include "playlist/add_files.h"
#include "playlist/operations.h"
#include "playlist/playlist_records.h"
#include "tests/support/player_fixture.h"
#include "tests/support/wait.h"

namespace {

using testing_support::PlayerTest;

// Runs the add-files window on `folder` with the type at `typeIndex`, then
// presses OK (or cancel).
class AddFiles : public PlayerTest {
protected:
    void add(const std::string& folder, int typeIndex, bool ok = true) {
        playlist::添加文件窗口 window(w().列表框1);
        auto& f = window.窗体();
        f.目录框1.setDirectory(folder);
        if (typeIndex != 0) f.组合框1.choose(typeIndex);
        QTest::mouseClick((ok ? f.按钮1 : f.按钮2).widget(), Qt::LeftButton);
        EXPECT_FALSE(f.窗口.widget()->isVisible()) << "the window closes either way";
    }

    std::string folder() const { return dir.path().string(); }
    std::string at(const std::string& name) const { return folder() + "/" + name; }
};

TEST_F(AddFiles, AddsEveryFileOfTheTypeInNameOrderAsFullPaths) {
    for (const char* name : {"b.mp3", "a.mp3", "c.wav", "D.MP3", "歌曲 一.mp3", "notes.txt"}) dir.file(name, 10);
    dir.file("sub/inner.mp3", 10);
    std::filesystem::create_directory(dir.path() / "folder.mp3");

    add(folder(), 0);
    EXPECT_EQ(w().列表框1.items(), (std::vector<std::string>{at("a.mp3"), at("b.mp3"), at("D.MP3"), at("歌曲 一.mp3")}))
        << "upper-case extensions match; subfolders and folders named like audio files do not";
    EXPECT_EQ(w().列表框1.currentIndex(), -1) << "added items leave none current";

    add(folder(), 1);
    EXPECT_EQ(w().列表框1.count(), 5);
    EXPECT_EQ(w().列表框1.text(4), at("c.wav"));

    add(folder(), 2);
    EXPECT_EQ(w().列表框1.count(), 5) << "no MIDI files: nothing added, no message";

    add(folder(), 0, /*ok=*/false);
    EXPECT_EQ(w().列表框1.count(), 5) << "cancel adds nothing";

    add(folder(), 0);
    EXPECT_EQ(w().列表框1.count(), 9) << "a second opening adds them all again";
    EXPECT_EQ(w().列表框1.text(5), at("a.mp3"));
}

TEST_F(AddFiles, RootFolderGetsNoDoubledSeparator) {
    EXPECT_EQ(platform::joinPath("/", "a.mp3"), "/a.mp3");
    EXPECT_EQ(platform::joinPath("/media/usb/", "a.mp3"), "/media/usb/a.mp3");
    EXPECT_EQ(platform::joinPath("/music", "a.mp3"), "/music/a.mp3");
}

TEST_F(AddFiles, OpensInTheCurrentDirectoryWithMp3Chosen) {
    dir.file("a.mp3", 1);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    playlist::添加文件窗口 window(w().列表框1);
    std::filesystem::current_path(previous);

    auto& f = window.窗体();
    EXPECT_EQ(f.目录框1.directory(), folder());
    EXPECT_EQ(f.文件框1.directory(), folder());
    EXPECT_EQ(f.组合框1.currentIndex(), 0);
    EXPECT_EQ(f.组合框1.text(0), "*.mp3");
    EXPECT_EQ(f.文件框1.pattern(), "*.mp3");
    EXPECT_EQ(f.驱动器框1.drive(), platform::volumeOf(folder(), f.驱动器框1.drives()));
    EXPECT_EQ(f.目录框1.highlighted(), folder()) << "the tree opens down to the directory";
    QTest::mouseClick(f.按钮1.widget(), Qt::LeftButton);
    EXPECT_EQ(w().列表框1.items(), (std::vector<std::string>{at("a.mp3")}));
}

// The file box and what 确定 adds agree, in the order file managers list.
TEST_F(AddFiles, FileBoxAndListShowNamesInCaseInsensitiveOrder) {
    for (const char* name : {"Zed.mp3", "apple.mp3", "Apple.mp3", "banana.mp3", "éclair.mp3", "Éclair.mp3"})
        dir.file(name, 1);
    const std::vector<std::string> order = {"Apple.mp3", "apple.mp3",  "banana.mp3",
                                            "Zed.mp3",   "Éclair.mp3", "éclair.mp3"};

    playlist::添加文件窗口 window(w().列表框1);
    auto& f = window.窗体();
    f.目录框1.setDirectory(folder());
    ASSERT_TRUE(testing_support::waitUntil([&] { return f.文件框1.complete(); }));
    EXPECT_EQ(f.文件框1.names(), order);
    QTest::mouseClick(f.按钮1.widget(), Qt::LeftButton);
    std::vector<std::string> paths;
    for (const auto& name : order) paths.push_back(at(name));
    EXPECT_EQ(w().列表框1.items(), paths);
}

TEST(NameOrder, IgnoresCaseThenFallsBackToBytes) {
    struct Case {
        const char *a, *b;
        bool before;
    };
    const Case cases[] = {
        {"apple", "Zed", true},
        {"Zed", "apple", false},
        {"A", "a", true},  // equal but for case: byte order
        {"a", "A", false},
        {"a", "a", false},
        {"ab", "ABC", true},  // a prefix first
        {"ABC", "ab", false},
        {"a_b", "aZ", true},  // '_' sorts before letters once folded
        {"Éclair", "éclair", true},
        {"éclair", "Zed", false},  // beyond ASCII by code point
        {"歌曲", "歌曲 一", true},
        {"\xb8\xe8.mp3", "歌.mp3", false},  // GBK bytes after every character
        {"歌.mp3", "\xb8\xe8.mp3", true},
        {"\xc0\xaf", "\xc0\xb0", true},  // an overlong form is bytes, not '/'
        // Alike in their first sixteen folded bytes, apart after them.
        {"Artist - Album - 10.mp3", "artist - album - 02.mp3", false},
        {"0123456789ABCDEFx", "0123456789abcdefx", true},
        {"0123456789abcdefgh", "0123456789abcdefg", false},
        {"0123456789abcde\xe6\xad\x8c", "0123456789abcdeZ", false},  // a character across the sixteenth byte
        {"0123456789abcde\xe6\xad\x8c", "0123456789abcde\xe6\xad\x8d", true},
    };
    std::vector<std::string> names;
    for (const Case& c : cases) {
        EXPECT_EQ(platform::nameOrder(c.a, c.b), c.before) << '"' << c.a << "\" before \"" << c.b << '"';
        names.insert(names.end(), {c.a, c.b});
    }
    // A folder of these names lists in the same order, though its sort
    // compares short folded heads of the names first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end(), platform::nameOrder);
    testing_support::TempDir folder;
    for (auto name = names.rbegin(); name != names.rend(); ++name) folder.file(*name, 0);
    EXPECT_EQ(platform::plainFilesOf(folder.path().string(), {"*"}), expected);
}

// Listing a folder matches its names as fnmatch does, whatever the name: in
// any case, beyond ASCII, not UTF-8, or folding to ASCII from beyond it (the
// Kelvin sign is a k).
TEST_F(AddFiles, ListingMatchesNamesAsFnmatchDoes) {
    // clang-format off
    const std::vector<std::string> names = {
        "a.mp3", "B.MP3", "c.Mp3", "mp3", ".mp3", "a.mp3.txt", "歌曲.mp3", "\xb8\xe8.mp3", "\xb8\xe8.MP3",
        "x.mp\xe2\x84\xaa", "x.\xe2\x84\xaa.wav", "1.mid", "ab.wav", "a?b.wav", "[x].mp3",
    };
    const std::vector<std::vector<std::string>> patterns = {
        {"*.mp3"}, {"*.MP3"}, {"*.mpk"}, {"*.k.wav"}, {"*"}, {"?.mp3"}, {"a*"}, {"*.[mw]av"}, {"*?b.wav"},
        {"*[x].mp3"}, {""}, {"*.mid", "*.MP3", "1.*"},
    };
    // clang-format on
    for (const std::string& name : names) dir.file(name, 1);
    for (const std::vector<std::string>& any : patterns) {
        SCOPED_TRACE(any.back());
        std::vector<std::string> expected;
        for (const std::string& name : names)
            if (platform::matchesAny(any, name)) expected.push_back(name);
        std::sort(expected.begin(), expected.end(), platform::nameOrder);
        EXPECT_EQ(platform::plainFilesOf(folder(), any), expected);
        std::vector<std::string> paths;
        for (const std::string& name : expected) paths.push_back(at(name));
        EXPECT_EQ(platform::plainFilePathsOf(folder(), any), paths);
    }
}

// The tree opens at a folder that sorts far below the top among its
// siblings; once everything above it has been read and sorted, the
// highlighted folder is still on view.
TEST_F(AddFiles, DirectoryBoxKeepsTheHighlightedFolderInSight) {
    for (int i = 0; i < 300; ++i)
        std::filesystem::create_directories(dir.path() / ("folder " + std::to_string(1000 + i)));
    std::filesystem::create_directories(dir.path() / "zz last");
    playlist::添加文件窗口 window(w().列表框1);
    auto& f = window.窗体();
    f.窗口.show();
    f.目录框1.setDirectory(at("zz last"));
    auto* tree = qobject_cast<QTreeView*>(f.目录框1.widget());
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(testing_support::waitUntil([&] { return f.目录框1.complete(); }));
    EXPECT_EQ(tree->currentIndex().row(), 300) << "sorted in after its 300 siblings";
    EXPECT_EQ(f.目录框1.highlighted(), at("zz last"));
    const QRect shown = tree->visualRect(tree->currentIndex());
    EXPECT_TRUE(tree->viewport()->rect().contains(shown))
        << "row at y " << shown.y() << ", the view shows 0 to " << tree->viewport()->height();
}

TEST_F(AddFiles, BoxesFollowEachOther) {
    for (const char* name : {"a.mp3", "b.WAV", "c.wav", "d.mid"}) dir.file(name, 1);
    dir.file("inner/e.wav", 1);
    playlist::添加文件窗口 window(w().列表框1);
    auto& f = window.窗体();

    f.目录框1.setDirectory(folder());
    EXPECT_EQ(f.文件框1.directory(), folder());
    f.组合框1.choose(1);
    EXPECT_EQ(f.文件框1.pattern(), "*.wav");
    EXPECT_TRUE(testing_support::waitUntil([&] { return f.文件框1.complete(); }));
    EXPECT_EQ(f.文件框1.names(), (std::vector<std::string>{"b.WAV", "c.wav"}));

    f.驱动器框1.setDrive("/");
    EXPECT_EQ(f.目录框1.directory(), "/");
    EXPECT_EQ(f.文件框1.directory(), "/");
}

// A big folder is read in the background; a folder chosen meanwhile replaces
// it, and nothing of the first one turns up afterwards.
TEST_F(AddFiles, FileBoxFillsInAndFollowsTheLatestFolder) {
    std::vector<std::string> big;
    for (int i = 0; i < 3000; ++i) {
        big.push_back("track " + std::to_string(10000 + (i * 7919) % 3000) + ".mp3");
        dir.file("big/" + big.back(), 0);
    }
    dir.file("big/readme.txt", 0);
    dir.file("small/only.MP3", 0);
    std::sort(big.begin(), big.end(), platform::nameOrder);

    playlist::添加文件窗口 window(w().列表框1);
    auto& box = window.窗体().文件框1;
    box.setDirectory(at("big"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return box.complete(); }));
    EXPECT_EQ(box.names(), big);

    box.setDirectory(at("big"));
    box.setDirectory(at("small"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return box.complete(); }));
    testing_support::keepLoopRunning(20, 50);  // room for any late batch of the folder left behind
    EXPECT_EQ(box.names(), (std::vector<std::string>{"only.MP3"}));
}

// What a file manager drops on the list: the MP3, WAV and MIDI files among
// the files, those among the plain files of each folder (in name order, not
// its subfolders) and the items of each playlist, appended in the order
// dropped as full paths, the bytes of a name that is not UTF-8 included;
// nothing else, and nothing made current. The sound is readied, as for any
// way of filling the list.
TEST_F(AddFiles, DroppedFilesAndFoldersAddTheirAudioFiles) {
    for (const char* name : {"music/b.mp3", "music/A.WAV", "music/c.mid", "music/notes.txt", "music/deeper/x.mp3",
                             "loose/z.MP3", "loose/readme.txt", "loose/\xb8\xe8.mp3"})
        dir.file(name, 10);
    std::filesystem::create_directory(dir.path() / "music/folder.mp3");
    w().列表框1.addItem("/m/old.mp3");
    platform::RecordFile list;
    ASSERT_TRUE(playlist::写列表文件(list, at("loose/saved.QVL"), {"/x/1.mp3", "/x/2.mid"}));

    QStringList uris;
    for (const std::string& path :
         {at("loose/z.MP3"), at("music"), at("loose/saved.QVL"), at("loose/readme.txt"), at("missing.mp3")})
        uris << QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded);
    uris << QStringLiteral("file://") +
                QString::fromLatin1(QByteArray::fromStdString(at("loose/\xb8\xe8.mp3")).toPercentEncoding("/"));
    uris << QStringLiteral("https://example.org/y.mp3");
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"),
                 (uris.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());

    QWidget* target = static_cast<QAbstractScrollArea*>(w().列表框1.widget())->viewport();
    const QPoint where = target->rect().center();
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted()) << "the list refuses files";
    QDropEvent drop(QPointF(where), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);

    EXPECT_EQ(w().列表框1.items(),
              (std::vector<std::string>{"/m/old.mp3", at("loose/z.MP3"), at("music/A.WAV"), at("music/b.mp3"),
                                        at("music/c.mid"), "/x/1.mp3", "/x/2.mid", at("loose/\xb8\xe8.mp3")}));
    EXPECT_EQ(w().列表框1.currentIndex(), -1);
    EXPECT_EQ(audio.prepared, 1);

    // Text that names no file is not taken at all.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QDragEnterEvent other(where, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &other);
    EXPECT_FALSE(other.isAccepted());
}

TEST(Volumes, RootFirstThenTheVolumesThatHoldFiles) {
    const std::string mounts = "overlay / overlay rw 0 0\n"
                               "proc /proc proc rw 0 0\n"
                               "tmpfs /dev/shm tmpfs rw 0 0\n"
                               "/dev/sda2 /home ext4 rw 0 0\n"
                               "/dev/sdb1 /media/me/My\\040Stick vfat rw 0 0\n"
                               "/dev/sdc1 /run/media/me/DISK exfat rw 0 0\n"
                               "server:/music /mnt/music nfs4 rw 0 0\n"
                               "/dev/loop3 /snap/core/1 squashfs ro 0 0\n"
                               "/dev/sda1 /boot/efi vfat rw 0 0\n"
                               "/dev/sda2 /home ext4 rw 0 0\n";
    const auto volumes = platform::volumesFromMountTable(mounts);
    EXPECT_EQ(volumes,
              (std::vector<std::string>{"/", "/home", "/media/me/My Stick", "/run/media/me/DISK", "/mnt/music"}));
    EXPECT_EQ(platform::volumeOf("/home/me/music", volumes), "/home");
    EXPECT_EQ(platform::volumeOf("/homework", volumes), "/");
    EXPECT_EQ(platform::volumeOf("/media/me/My Stick", volumes), "/media/me/My Stick");
}

// ---- Editing the list

// Whatever takes the highlight away or moves it, the current item is the
// highlighted one, and 播放 plays it or, with none, nothing.
TEST_F(PlayerTest, TheHighlightedItemIsTheCurrentOne) {
    const std::string a = dir.file("a.mp3", 1000), b = dir.file("b.mp3", 1000), c = dir.file("c.mp3", 1000);
    fill({a, b, c});
    auto* list = qobject_cast<QListView*>(w().列表框1.widget());
    auto row = [&](int r) { return list->visualRect(list->model()->index(r, 0)); };
    ASSERT_NE(list, nullptr);
    QWidget* view = list->viewport();
    const QPoint second = row(1).center();
    const QPoint belowTheItems(10, row(2).bottom() + 20);
    ASSERT_LT(belowTheItems.y(), view->height()) << "the list must show empty space below three items";

    struct Case {
        const char* what;
        std::function<void()> act;
        int current;
    };
    const Case cases[] = {
        {"a click on the second item", [&] { QTest::mouseClick(view, Qt::LeftButton, {}, second); }, 1},
        {"a click below the items", [&] { QTest::mouseClick(view, Qt::LeftButton, {}, belowTheItems); }, -1},
        {"a Ctrl+click on the highlighted item",
         [&] { QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, row(0).center()); }, -1},
        {"Ctrl+Down", [&] { QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier); }, 1},
        {"Down", [&] { QTest::keyClick(list, Qt::Key_Down); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w().列表框1.setCurrentIndex(0);
        list->setFocus();
        c.act();
        EXPECT_EQ(w().列表框1.currentIndex(), c.current);
        std::vector<int> highlighted;
        for (const QModelIndex& index : list->selectionModel()->selectedIndexes()) highlighted.push_back(index.row());
        EXPECT_EQ(highlighted, c.current < 0 ? std::vector<int>{} : std::vector<int>{c.current});
        audio.calls.clear();
        QTest::mouseClick(w().播放按钮.widget(), Qt::LeftButton);
        if (c.current < 0) {
            EXPECT_EQ(audio.playing(), "");
            EXPECT_EQ(w().标签15.caption(), "没有媒体文件");
        } else {
            EXPECT_EQ(audio.playing(), "mp3 " + w().列表框1.text(c.current) + " 1");
        }
    }
}

TEST_F(PlayerTest, DeletingTheCurrentItemKeepsTheOthersInOrder) {
    fill({"/m/1.mp3", "/m/2.mp3", "/m/3.mp3"});
    w().列表框1.setCurrentIndex(1);
    player->列表().删除当前项();
    EXPECT_EQ(w().列表框1.items(), (std::vector<std::string>{"/m/1.mp3", "/m/3.mp3"}));
}

TEST_F(PlayerTest, DeletingOrClearingWithNothingCurrentChangesNothing) {
    player->列表().删除当前项();
    player->列表().清空播放列表();
    EXPECT_EQ(w().列表框1.count(), 0);
    fill({"/m/1.mp3", "/m/2.mp3"});
    w().列表框1.setCurrentIndex(-1);
    player->列表().删除当前项();
    EXPECT_EQ(w().列表框1.count(), 2);
}

TEST_F(PlayerTest, EditingTheListLeavesThePlayingSoundAlone) {
    const std::string a = dir.file("a.mp3", 4'000'000), b = dir.file("b.mp3", 4'000'000);
    fill({a, b, a});
    EXPECT_EQ(w().列表框1.count(), 3) << "duplicates are kept";
    w().列表框1.setCurrentIndex(0);
    播放().播放当前项();
    audio.calls.clear();
    player->列表().删除当前项();
    player->列表().清空播放列表();
    EXPECT_TRUE(audio.calls.empty()) << "no stop, no start";
    EXPECT_EQ(w().时钟1.interval(), 1000);
    EXPECT_EQ(w().标签15.caption(), "正在播放:");
    EXPECT_EQ(w().列表框1.currentIndex(), -1);
    播放().播放当前项();
    EXPECT_EQ(w().标签15.caption(), "没有媒体文件");
}

// The list gains something to play only through the add-files window or a
// list file; the sound gets ready while the user chooses, not before.
TEST_F(PlayerTest, ChoosingWhatToPlayReadiesTheSound) {
    EXPECT_EQ(audio.prepared, 0) << "the start readies nothing";
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    QTest::mouseClick(w().打开按钮.widget(), Qt::LeftButton);
    EXPECT_EQ(audio.prepared, 1);
    QTest::mouseClick(w().打开mp3列表按钮.widget(), Qt::LeftButton);  // the dialog is answered: cancelled
    EXPECT_EQ(audio.prepared, 2);
}

// The open button runs the real window modally; the main window's clock keeps
// ticking inside its loop.
TEST_F(PlayerTest, OpenButtonAddsThroughTheModalWindow) {
    dir.file("x.mp3", 1);
    w().时钟2.setInterval(5);
    clock.time = {8, 0, 0};
    bool sawTick = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        EXPECT_EQ(modal->windowTitle().toStdString(), "打开音频文件");
        sawTick = testing_support::waitUntil([&] { return w().窗口.title() == "RuvoMP3-[8:0:0]"; });
        modal->close();
    });
    QTest::mouseClick(w().打开按钮.widget(), Qt::LeftButton);
    EXPECT_TRUE(sawTick);
    EXPECT_EQ(w().列表框1.count(), 0) << "closed by the window system: nothing added";
}

}  // namespace
