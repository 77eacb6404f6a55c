// SPDX-License-Identifier: GPL-3.0-or-later
// The progress clock, the title marquee and the title-bar clock, tick by tick.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>

#include "tests/support/case_names.h"
#include "tests/support/player_fixture.h"
#include "tests/support/wait.h"

namespace {

using testing_support::PlayerTest;

// Plays files of chosen sizes through the player's window and fires its timers by hand, so a track
// of several minutes runs out in a short loop. A test fills the list box, selects a row, starts
// playback and then ticks 时钟1 for progress or 时钟3 for the title, reading the labels, the knob and
// the recorded sound calls. The row has to be selected before the start, since playback takes the
// current one. A track's end is recognised by the sound being stopped within a tick. The last test
// alone lets a timer fire by itself.
class Ticking : public PlayerTest {
protected:
    // With a single row in the list the next item is the same one, so a track that ends starts
    // itself again.
    void playOnly(const std::string& path) {
        fill({path});
        w().列表框1.setCurrentIndex(0);
        播放().播放当前项();
    }

    // Ticks until a tick starts the next item, at most `limit` ticks; returns
    // that tick's number, or 0. The knob is read at the moment the next start
    // stops the sound, before the start moves the knob home.
    int tickToEnd(int limit, int* knobAtEnd = nullptr) {
        int knob = -1;
        // The hook holds the local knob by reference, so it is cleared on both ways out; left in
        // place, a later stop would write to a dead variable. Only the first stop of a tick is
        // recorded, because by a second one the knob may already be home.
        audio.onStop = [&] {
            if (knob == -1) knob = w().外形框1.left();
        };
        for (int tick = 1; tick <= limit; ++tick) {
            // Back to -1 before each tick, so any other value afterwards means that this very tick
            // stopped the sound.
            knob = -1;
            w().时钟1.tick();
            if (knob != -1) {
                if (knobAtEnd) *knobAtEnd = knob;
                audio.onStop = nullptr;
                return tick;
            }
        }
        audio.onStop = nullptr;
        return 0;
    }
};

struct TrackCase {
    const char* name;
    // A negative size means the file is never created and only its path is played.
    long long bytes;
    // The first tick at which the bytes counted reach the size. 16,006 bytes end at tick 1 and
    // 16,007 at tick 2, so an MP3 counts at least 16,006 but less than 16,007 bytes a tick;
    // 4,000,000 bytes then take 250.
    int endTick;
    // The ending tick still moves the knob before the restart: 4 + 250 * 1 = 254 for a.mp3, 4 + 2
    // * 284 = 572 for d.mp3.
    int knobAtEnd;
    // The MP3 rows fit 285 * rate / bytes, rounded down: 1,000,000 bytes give 4, while 5,000,000
    // give 0 and the knob stands still.
    int stepPerTick;  // the knob's move on each tick before the end
    const char* firstTickTime;
};

class WholeTrack : public Ticking, public ::testing::WithParamInterface<TrackCase> {};

TEST_P(WholeTrack, CountsDownMovesTheKnobAndEndsWhenTheBytesAreReached) {
    const TrackCase& c = GetParam();
    const std::string path = c.bytes < 0 ? dir.path().string() + "/" + c.name : dir.file(c.name, c.bytes);
    playOnly(path);
    const double rate = player->状态().字节速率;
    const int length = w().滑块条1.maximum();

    // A track that ends at tick 1 has already restarted when that tick returns, so its first-tick
    // values cannot be seen and are not compared.
    if (c.endTick > 1) {
        w().时钟1.tick();
        EXPECT_EQ(w().标签5.caption(), c.firstTickTime);
        EXPECT_EQ(w().标签4.caption(), std::to_string(static_cast<long long>(rate)));
        EXPECT_EQ(w().外形框1.left(), 4 + c.stepPerTick);
        EXPECT_EQ(player->状态().剩余秒数, length - 1);
        EXPECT_EQ(w().滑块条1.position(), 1);
    }
    int knob = 0;
    // Adds the tick already taken above. The margin of five lets a late end fail with its real
    // number instead of 0.
    const int ended = (c.endTick > 1 ? 1 : 0) + tickToEnd(c.endTick + 5, &knob);
    EXPECT_EQ(ended, c.endTick);
    EXPECT_EQ(knob, c.knobAtEnd);
    // The single item starts again from its beginning in the same tick.
    EXPECT_EQ(w().外形框1.left(), 4);
    EXPECT_EQ(w().标签5.caption(), "00:00") << "a countdown of -1 is never left on view";
    EXPECT_EQ(w().标签4.caption(), "0");
    EXPECT_EQ(w().标签15.caption(), "正在播放:");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Tracks, WholeTrack,
    ::testing::Values(TrackCase{"a.mp3", 4'000'000, 250, 254, 1, "4:08"},
                      TrackCase{"b.mp3", 1'000'000, 63, 256, 4, "1:01"},
                      TrackCase{"c.mp3", 16'006, 1, 289, 285, ""},
                      TrackCase{"d.mp3", 16'007, 2, 572, 284, "0:00"},
                      TrackCase{"e.mp3", 5'000'000, 313, 4, 0, "5:11"},  // too big for a step
                      TrackCase{"f.mid", 50'000, 355, 4, 0, "5:53"},
                      TrackCase{"g.mp3", 0, 1, 4, 0, ""},                 // empty: no step at all
                      TrackCase{"gone.mp3", -1, 1, 4, 0, ""}),  // cannot be opened
    testing_support::CaseName<&TrackCase::name>());
// clang-format on

TEST_F(Ticking, TheLastItemEndingStartsTheFirst) {
    const std::string a = dir.file("a.mp3", 100'000), b = dir.file("b.mp3", 40'000);
    fill({a, b});
    w().列表框1.setCurrentIndex(1);
    播放().播放当前项();
    // Two ticks count about 32,012 bytes, short of 40,000; the third passes it.
    EXPECT_EQ(tickToEnd(10), 3);
    EXPECT_EQ(w().列表框1.currentIndex(), 0);
    EXPECT_EQ(audio.playing(), "mp3 " + a + " 1");
    EXPECT_EQ(w().标签1.caption(), "100000");
}

TEST_F(Ticking, AnItemSelectedDuringPlaybackTakesOverFromTheNextTick) {
    const std::string a = dir.file("a.mp3", 4'000'000), b = dir.file("b.mp3", 1'000'000),
                      c = dir.file("c.wav", 500'000);
    fill({a, b, c});
    w().列表框1.setCurrentIndex(0);
    播放().播放当前项();
    for (int i = 0; i < 10; ++i) w().时钟1.tick();
    EXPECT_EQ(w().外形框1.left(), 14);

    w().列表框1.setCurrentIndex(1);
    EXPECT_EQ(w().标签1.caption(), "4000000") << "selecting changes nothing at once";
    w().时钟1.tick();
    EXPECT_EQ(w().标签1.caption(), "1000000");
    EXPECT_EQ(w().外形框1.left(), 15) << "the step of this tick still used the old total";
    // This is the twelfth tick. The bytes counted so far survive the change of selection, so 51 of
    // the new file's 63 ticks remain.
    w().时钟1.tick();
    EXPECT_EQ(w().外形框1.left(), 19) << "the new total sets the step from then on";
    EXPECT_EQ(w().标签3.caption(), a) << "the title stays the playing file's";

    // 1,000,000 bytes are reached at the 63rd tick of the same count.
    EXPECT_EQ(tickToEnd(100), 63 - 12);
    EXPECT_EQ(audio.playing(), "music " + c) << "the item after the selected one plays next";
}

TEST_F(Ticking, ClearingTheListDuringPlaybackEndsTheTrackAndStops) {
    playOnly(dir.file("a.mp3", 4'000'000));
    w().时钟1.tick();
    w().列表框1.clear();
    w().时钟1.tick();
    EXPECT_EQ(w().标签15.caption(), "没有媒体文件");
    EXPECT_EQ(w().时钟1.interval(), 0);
    EXPECT_EQ(w().时钟3.interval(), 0);
}

TEST_F(Ticking, AnEmptyFileAloneStartsAgainEveryTick) {
    playOnly(dir.file("silence.wav", 0));
    for (int i = 0; i < 3; ++i) {
        // Emptied before each tick, so that a start recorded by an earlier one cannot satisfy the
        // check.
        audio.calls.clear();
        w().时钟1.tick();
        EXPECT_EQ(audio.playing(), "music " + w().列表框1.text(0)) << "tick " << i + 1;
    }
}

TEST_F(Ticking, ANextItemOfNoTypeLeavesTheCountdownFalling) {
    const std::string a = dir.file("a.mp3", 20'000), notes = dir.file("notes.txt", 10'000'000);
    fill({a, notes});
    w().列表框1.setCurrentIndex(0);
    播放().播放当前项();
    EXPECT_EQ(tickToEnd(5), 2);
    EXPECT_EQ(w().列表框1.currentIndex(), 1);
    EXPECT_EQ(w().时钟1.interval(), 1000) << "the clock keeps ticking without sound";
    // 20,000 bytes begin with 1 second left, and two ticks take that to 0 and -1. Going on to the
    // text file does not reset it, so the next tick reaches -2.
    EXPECT_EQ(player->状态().剩余秒数, -1);
    w().时钟1.tick();
    EXPECT_EQ(w().标签5.caption(), "-0:02");
}

// ---- The title marquee

TEST_F(Ticking, TitleWidthCountsDoubleForChineseCharacters) {
    // An ASCII character counts 7 and a Chinese one 14: 30 * 7 = 210, and 20 * 7 + 10 * 14 = 280.
    const std::vector<std::pair<std::string, int>> cases = {
        {std::string(30, 'a'), 210},
        {"abcde中文fghij字符kl再来mnop六个汉字qrst", 280},  // ten Chinese among twenty ASCII
        {"", 0},
    };
    for (const auto& [text, width] : cases) {
        w().列表框1.clear();
        fill({text});
        w().列表框1.setCurrentIndex(0);
        w().时钟3.tick();
        EXPECT_EQ(w().标签3.width(), width) << text;
    }
}

TEST_F(Ticking, TitleMovesLeftAndRestartsBeyondTheRightSide) {
    fill({std::string(30, 'x')});
    w().列表框1.setCurrentIndex(0);
    // The title of 30 characters is 210 wide. At -207 its right edge is 3, below 4, so it restarts
    // at 187; at -206 the edge is exactly 4 and it still moves one step left.
    struct Case {
        int left;
        int after;
    };
    // The display panel stands at left 4, 178 wide: a title whose right edge
    // fell below 4 restarts at 4 + 178 + 5.
    for (const Case c : {Case{10, 9}, Case{-207, 187}, Case{-206, -207}, Case{69, 68}}) {
        w().标签3.setLeft(c.left);
        w().时钟3.tick();
        EXPECT_EQ(w().标签3.left(), c.after) << c.left;
    }
}

TEST_F(Ticking, WithNoCurrentItemTheEmptyTitleStillRunsOut) {
    fill({"a.mp3"});
    w().列表框1.setCurrentIndex(-1);
    w().标签3.setLeft(5);
    std::vector<int> lefts;
    for (int i = 0; i < 4; ++i) {
        w().时钟3.tick();
        lefts.push_back(w().标签3.left());
    }
    EXPECT_EQ(w().标签3.width(), 0);
    // With width 0 the right edge equals the left one: 4 is not yet below the limit and moves to
    // 3, and 3 restarts at 187.
    EXPECT_EQ(lefts, (std::vector<int>{4, 3, 187, 186}));
}

TEST_F(Ticking, TitleWidthFollowsTheSelectionAndStopLeavesItWhereItStood) {
    // The names differ in length, so the width tells which of the two paths was measured.
    const std::string a = dir.file("a.mp3", 4'000'000), b = dir.file("bb.mp3", 4'000'000);
    fill({a, b});
    w().列表框1.setCurrentIndex(0);
    播放().播放当前项();
    EXPECT_EQ(w().标签3.left(), 69) << "the first title starts at its form place";
    for (int i = 0; i < 3; ++i) w().时钟3.tick();
    EXPECT_EQ(w().标签3.left(), 66);
    w().列表框1.setCurrentIndex(1);
    w().时钟3.tick();
    // Bytes times 7 is right only while the whole path is ASCII; a Chinese character takes three
    // bytes in UTF-8 but counts 14, not 21.
    EXPECT_EQ(w().标签3.width(), static_cast<int>(b.size()) * 7);
    EXPECT_EQ(w().标签3.caption(), a);

    播放().停止并复位();
    EXPECT_EQ(w().标签3.left(), 65);
    EXPECT_EQ(w().标签3.width(), static_cast<int>(b.size()) * 7);
    EXPECT_EQ(w().标签3.caption(), "");
    播放().播放当前项();
    EXPECT_EQ(w().标签3.left(), 65) << "the next title scrolls on from where the last stopped";
}

// ---- The title-bar clock

TEST_F(PlayerTest, TitleShowsTheTimeOfDayWithoutLeadingZeros) {
    const std::vector<std::pair<platform::LocalTime, std::string>> cases = {
        {{9, 5, 3}, "RuvoMP3-[9:5:3]"},
        {{23, 59, 59}, "RuvoMP3-[23:59:59]"},
        {{0, 0, 0}, "RuvoMP3-[0:0:0]"},
        {{14, 0, 7}, "RuvoMP3-[14:0:7]"},
    };
    EXPECT_EQ(w().窗口.title(), "");
    for (const auto& [time, title] : cases) {
        clock.time = time;
        w().时钟2.tick();
        EXPECT_EQ(w().窗口.title(), title);
    }
}

// The clock's timer is the real one: it goes on inside a modal window's loop.
TEST_F(PlayerTest, TitleClockTicksInsideAModalWindow) {
    clock.time = {14, 0, 7};
    w().时钟2.setInterval(5);  // the real interval, shortened so the test is quick
    QDialog modal(w().窗口.widget());
    QTimer poll;
    // exec() blocks this function, so both this poll and 时钟2 can fire only from the dialog's own
    // event loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (w().窗口.title() == "RuvoMP3-[14:0:7]") modal.accept();
    });
    poll.start(5);
    // Closes the dialog as rejected if the title never appears; without it exec() would not return
    // and the test would hang.
    QTimer::singleShot(testing_support::kGenerousWaitMs, &modal, &QDialog::reject);
    EXPECT_EQ(modal.exec(), QDialog::Accepted);
}

}  // namespace
