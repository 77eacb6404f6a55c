// SPDX-License-Identifier: GPL-3.0-or-later
// Play, stop, previous and next on the playlist, with a recording sound output
// and real files of given sizes.
#include <gtest/gtest.h>

#include <algorithm>

#include "playback/marquee.h"
#include "playback/progress.h"
#include "tests/support/case_names.h"
#include "tests/support/player_fixture.h"

namespace {

using testing_support::PlayerTest;

// Checks playback from the outside: a test puts paths in the list, picks the current item, calls
// the playback object, and then compares captions, clock intervals, slider, knob and the calls the
// sound output recorded. The path text decides the type, the type gives a rate in bytes per
// second, and the file size over that rate gives the seconds behind the slider's maximum and the
// countdown. These three constants are the rates the type and length tests expect for MP3, WAV and
// MIDI. Recorded calls pile up within a test, so some tests clear them before the step they
// examine.
constexpr double kMp3 = 16006.96296, kWav = 96006.96296, kMidi = 140.96296;

// One row of the type table. With an empty expectedCall the rate is not compared, which is why
// those rows carry 0.
struct TypeCase {
    const char* path;
    const char* expectedCall;  // "mp3", "music" or "" for no start at all
    double rate;
};

// The player fixture joined to one table row; GoogleTest builds a new fixture for each row, so no
// row sees the state another left.
class TypeTable : public PlayerTest, public ::testing::WithParamInterface<TypeCase> {};

// The type comes from the whole path text; only the MP3 test regards case.
TEST_P(TypeTable, DecidesHowAPathIsPlayed) {
    const TypeCase& c = GetParam();
    // The type is read from the full path, the temporary folder's part included, so that folder's
    // own name must not contain mp3, wav or mid or the rows would change their meaning.
    const std::string path = dir.file(c.path, 1'000'000);
    fill({path});
    w().列表框1.setCurrentIndex(0);
    播放().播放当前项();

    if (std::string(c.expectedCall).empty()) {
        // The whole record is compared, not just the last call: exactly one stop and no start. The
        // caption, clock and title below are those of a player that has not started anything.
        EXPECT_EQ(audio.calls, (std::vector<std::string>{"stop"}));
        EXPECT_EQ(w().标签15.caption(), "播放停止");
        EXPECT_EQ(w().时钟1.interval(), 0);
        EXPECT_EQ(w().标签3.caption(), "");
        return;
    }
    const std::string expected = std::string(c.expectedCall) == "mp3" ? "mp3 " + path + " 1" : "music " + path;
    EXPECT_EQ(audio.playing(), expected);
    // WAV and MIDI both start through the same "music" call, so only the rate tells which of the
    // two types was chosen.
    EXPECT_DOUBLE_EQ(player->状态().字节速率, c.rate);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Paths, TypeTable,
    ::testing::Values(TypeCase{"music/a.mp3", "mp3", kMp3},
                      TypeCase{"mp3 songs/track.wav", "mp3", kMp3},  // a WAV in a folder named mp3
                      TypeCase{"music/LOUD.MP3", "", 0},              // MP3 only in capitals, nothing else
                      TypeCase{"midi/track.wav", "music", kWav},      // both wav and mid: WAV first
                      TypeCase{"music/Song.WAV", "music", kWav},
                      TypeCase{"music/Tune.Mid", "music", kMidi},
                      TypeCase{"WAVES/x.MP3", "music", kWav},         // MP3 in capitals, but WAV in the folder
                      TypeCase{"music/readme.txt", "", 0}),
    testing_support::CaseName<&TypeCase::path>());
// clang-format on

// The sound output holds its MIDI bank exactly while the list holds an item
// that plays as MIDI by the type table (a "mid" that an "mp3" or "wav" comes
// before is no MIDI), whichever way items come and go.
TEST_F(PlayerTest, TheMidiBankIsHeldWhileTheListHoldsMidi) {
    EXPECT_EQ(audio.midiReady, (std::vector<bool>{false})) << "told at start that none is wanted";
    auto& list = w().列表框1;
    // Two of these paths contain "mid" and still must not ready the bank: "/midi/b.wav" counts as
    // WAV and "/m/c.mid.mp3" as MP3.
    list.addItems({"/m/a.mp3", "/midi/b.wav", "/m/c.mid.mp3", "/m/readme.txt"});
    EXPECT_EQ(audio.midiReady.size(), 1u) << "none of these plays as MIDI";
    // The MIDI items land at indexes 4 and 5, and the next one at 6, behind the four items above.
    list.addItems({"/m/d.MID", "/m/e.mid"});
    list.addItem("/m/f.mid");
    EXPECT_EQ(audio.midiReady, (std::vector<bool>{false, true})) << "readied once, at the first";
    // Removing index 4 twice takes d.MID and then e.mid, which has moved up into its place. That
    // leaves f.mid at 4, and the move to 0 must not count as the last MIDI item leaving.
    list.removeItem(4);
    list.removeItem(4);
    list.moveItem(4, 0);
    EXPECT_EQ(audio.midiReady.size(), 2u) << "one MIDI item is left";
    list.removeItem(0);
    EXPECT_EQ(audio.midiReady, (std::vector<bool>{false, true, false})) << "the last one went";
    list.addItem("/m/g.mid");
    // Clearing has to release the bank just as removing single items does; the added g.mid gives
    // the extra true before the final false.
    list.clear();
    EXPECT_EQ(audio.midiReady, (std::vector<bool>{false, true, false, true, false}));
}

// The seconds are written out by hand rather than computed from the rates, so a wrong rate or a
// changed rounding shows up.
struct LengthCase {
    const char* name;
    long long bytes;
    int seconds;
    const char* text;
};

class TrackLength : public PlayerTest, public ::testing::WithParamInterface<LengthCase> {};

// The division drops the fraction, and the same whole number must reach the slider's maximum, the
// countdown and the length text.
TEST_P(TrackLength, IsTheFileSizeOverTheRateOfItsType) {
    const LengthCase& c = GetParam();
    fill({dir.file(c.name, c.bytes)});
    w().列表框1.setCurrentIndex(0);
    播放().播放当前项();

    EXPECT_EQ(w().滑块条1.maximum(), c.seconds);
    EXPECT_EQ(player->状态().剩余秒数, c.seconds);
    EXPECT_EQ(w().标签2.caption(), c.text);
    EXPECT_EQ(w().标签1.caption(), std::to_string(c.bytes));
    EXPECT_EQ(w().标签4.caption(), "0");
    EXPECT_EQ(w().标签5.caption(), "00:00") << "the first tick writes the remaining time";
    EXPECT_EQ(w().标签15.caption(), "正在播放:");
    EXPECT_EQ(w().时钟1.interval(), 1000);
    EXPECT_EQ(w().时钟3.interval(), 100);
    EXPECT_EQ(w().滑块条1.position(), 0);
    // 4 is the knob's resting place at slider position 0; other tests place it one further for
    // each second, such as 11 at position 7.
    EXPECT_EQ(w().外形框1.left(), 4);
}

// 4,000,000 / 16006.96 is 249.89, kept as 249 or 4:09. 16,006 bytes fall just short of one second
// and give 0. The last row comes to about 33,551.998, so rounding instead of cutting would show as
// 33,552; 33,551 is 559 minutes and 11 seconds.
INSTANTIATE_TEST_SUITE_P(Files, TrackLength,
                         ::testing::Values(LengthCase{"a.mp3", 4'000'000, 249, "4:09"},
                                           LengthCase{"b.wav", 10'000'000, 104, "1:44"},
                                           LengthCase{"c.mid", 50'000, 354, "5:54"},
                                           LengthCase{"d.mp3", 16'006, 0, "0:00"},
                                           // over 2 GiB: a 32-bit length would read negative
                                           LengthCase{"e.wav", 3'221'225'472LL, 33'551, "559:11"}),
                         testing_support::CaseName<&LengthCase::name>());

TEST_F(PlayerTest, TitleIsThePathOfTheItemPlaying) {
    const std::string path = dir.file("歌曲 一/第一首 song.mp3", 100);
    fill({path});
    w().列表框1.setCurrentIndex(0);
    播放().播放当前项();
    EXPECT_EQ(w().标签3.caption(), path);
    EXPECT_EQ(audio.playing(), "mp3 " + path + " 1");
}

// The type needs only the path text, so a missing file still gets its MP3 start; only the size,
// and with it the length, falls to zero.
TEST_F(PlayerTest, FileThatCannotBeOpenedHasLengthZeroAndStillStarts) {
    fill({dir.path().string() + "/gone.mp3"});
    w().列表框1.setCurrentIndex(0);
    播放().播放当前项();
    EXPECT_EQ(w().标签1.caption(), "0");
    EXPECT_EQ(w().滑块条1.maximum(), 0);
    EXPECT_EQ(w().标签15.caption(), "正在播放:");
    EXPECT_EQ(audio.playing(), "mp3 " + dir.path().string() + "/gone.mp3 1");
}

// Both passes use the same player, so the second also starts from the state the first left. The
// song it adds stays in the list for the steps after the loop.
TEST_F(PlayerTest, NothingToPlayStopsAndSaysSoInAWiderStatus) {
    for (bool emptyList : {true, false}) {
        SCOPED_TRACE(emptyList ? "empty list" : "no current item");
        if (!emptyList) fill({dir.file("a.mp3", 4'000'000)});
        // Set after filling, so that the second pass has an item in the list but none chosen.
        w().列表框1.setCurrentIndex(-1);
        播放().播放当前项();
        EXPECT_EQ(w().标签15.caption(), "没有媒体文件");
        EXPECT_EQ(w().标签15.width(), 80);
        EXPECT_EQ(w().时钟1.interval(), 0);
        EXPECT_EQ(w().时钟3.interval(), 0);
        EXPECT_EQ(w().标签1.caption(), "0");
        EXPECT_EQ(w().标签4.caption(), "0");
        EXPECT_EQ(w().标签2.caption(), "00:00");
        EXPECT_EQ(w().标签5.caption(), "00:00");
        EXPECT_EQ(audio.playing(), "");
    }
    // The wider status stays for every later status text.
    w().列表框1.setCurrentIndex(0);
    播放().播放当前项();
    EXPECT_EQ(w().标签15.caption(), "正在播放:");
    EXPECT_EQ(w().标签15.width(), 80);
    播放().停止并复位();
    EXPECT_EQ(w().标签15.width(), 80);
}

// An unknown type ends before the reset, so what shows depends on what was there before; hence one
// pass while stopped and one while playing.
TEST_F(PlayerTest, PathOfNoKnownTypeOnlyStopsTheSoundAndRewindsTheKnob) {
    const std::string song = dir.file("a.mp3", 4'000'000), other = dir.file("notes.txt", 10);
    fill({song, other});

    // While stopped: nothing but the sound request changes.
    w().列表框1.setCurrentIndex(1);
    播放().播放当前项();
    EXPECT_EQ(w().标签15.caption(), "播放停止");
    EXPECT_EQ(w().时钟1.interval(), 0);

    // While playing: the clocks keep running and the display keeps its texts.
    w().列表框1.setCurrentIndex(0);
    播放().播放当前项();
    // The display as it stands seven seconds in: the knob at 4 + 7 = 11 and 7 × 16006.96 = 112,048
    // bytes played. Without these moved values the rewind of slider and knob could not be told
    // from no change.
    w().滑块条1.setPosition(7);
    w().外形框1.setLeft(11);
    w().标签4.setCaption("112048");
    audio.calls.clear();
    w().列表框1.setCurrentIndex(1);
    播放().播放当前项();
    // A single stop shows that the reset did not run, since a real start records two.
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"stop"}));
    EXPECT_EQ(w().时钟1.interval(), 1000);
    EXPECT_EQ(w().时钟3.interval(), 100);
    EXPECT_EQ(w().标签15.caption(), "正在播放:");
    EXPECT_EQ(w().标签3.caption(), song);
    EXPECT_EQ(w().标签4.caption(), "112048");
    EXPECT_EQ(w().标签1.caption(), "4000000");
    EXPECT_EQ(w().滑块条1.position(), 0);
    EXPECT_EQ(w().外形框1.left(), 4);
}

TEST_F(PlayerTest, PlayingAgainStartsTheItemFromItsBeginning) {
    fill({dir.file("a.mp3", 4'000'000)});
    w().列表框1.setCurrentIndex(0);
    播放().播放当前项();
    // Thirty seconds in: the knob at 4 + 30, 30 × 16006.96 = 480,208 bytes played, and 249 - 30 =
    // 219 seconds left. The second start must bring each of them back.
    w().滑块条1.setPosition(30);
    w().外形框1.setLeft(34);
    w().标签4.setCaption("480208");
    player->状态().剩余秒数 = 219;
    播放().播放当前项();
    EXPECT_EQ(w().滑块条1.position(), 0);
    EXPECT_EQ(w().外形框1.left(), 4);
    EXPECT_EQ(w().标签4.caption(), "0");
    EXPECT_EQ(player->状态().剩余秒数, 249);
    EXPECT_EQ(std::count(audio.calls.begin(), audio.calls.end(), "stop"), 4)
        << "each start stops the sound before and again inside the reset";
}

TEST_F(PlayerTest, StopResetsTheDisplayButKeepsKnobRateAndCountdown) {
    fill({dir.file("a.wav", 10'000'000)});
    w().列表框1.setCurrentIndex(0);
    播放().播放当前项();
    // These three values differ from what a start writes, so finding them unchanged below proves
    // that stopping leaves them alone. The knob is rewound by the next start instead.
    w().外形框1.setLeft(40);
    w().标签3.setLeft(12);
    player->状态().剩余秒数 = 50;
    播放().停止并复位();
    EXPECT_EQ(audio.calls.back(), "stop");
    EXPECT_EQ(w().时钟1.interval(), 0);
    EXPECT_EQ(w().时钟3.interval(), 0);
    EXPECT_EQ(w().标签3.caption(), "");
    EXPECT_EQ(w().标签15.caption(), "播放停止");
    EXPECT_EQ(w().标签1.caption(), "0");
    EXPECT_EQ(w().标签2.caption(), "00:00");
    EXPECT_EQ(w().外形框1.left(), 40);
    EXPECT_EQ(w().标签3.left(), 12);
    EXPECT_EQ(w().滑块条1.maximum(), 104);
    EXPECT_EQ(player->状态().剩余秒数, 50);
    EXPECT_DOUBLE_EQ(player->状态().字节速率, kWav);
}

// A current index of -1 means no item is chosen, and what also names the generated test.
struct StepCase {
    const char* what;
    int items;
    int current;
    bool next;
    int expectedIndex;  // -1: nothing to play
};

class Stepping : public PlayerTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(Stepping, PreviousAndNextWrapAround) {
    const StepCase& c = GetParam();
    std::vector<std::string> paths;
    for (int i = 0; i < c.items; ++i) paths.push_back(dir.file("song" + std::to_string(i) + ".mp3", 100'000));
    fill(paths);
    w().列表框1.setCurrentIndex(c.current);
    // Next from the last of three, 2 + 1 = 3, wraps to 0, and previous from the first, 0 - 1 = -1,
    // wraps to 2. Previous with none current gives -2, which is not wrapped and ends as nothing to
    // play.
    c.next ? 播放().播放下一首() : 播放().播放上一首();

    EXPECT_EQ(w().列表框1.currentIndex(), c.expectedIndex);
    if (c.expectedIndex < 0) {
        EXPECT_EQ(w().标签15.caption(), "没有媒体文件");
        EXPECT_EQ(audio.playing(), "");
    } else {
        // Reached only with an index of 0 or more, as the cast would turn -1 into a huge
        // subscript.
        EXPECT_EQ(audio.playing(), "mp3 " + paths[static_cast<size_t>(c.expectedIndex)] + " 1");
        EXPECT_EQ(w().标签15.caption(), "正在播放:");
    }
}

INSTANTIATE_TEST_SUITE_P(Playlist, Stepping,
                         ::testing::Values(StepCase{"next in the middle", 3, 1, true, 2},
                                           StepCase{"next on the last wraps to the first", 3, 2, true, 0},
                                           StepCase{"previous in the middle", 3, 1, false, 0},
                                           StepCase{"previous on the first wraps to the last", 3, 0, false, 2},
                                           StepCase{"next with one item plays it again", 1, 0, true, 0},
                                           StepCase{"previous with one item plays it again", 1, 0, false, 0},
                                           StepCase{"next with none current plays the first", 3, -1, true, 0},
                                           StepCase{"previous with none current asks for -2", 3, -1, false, -1},
                                           StepCase{"next on an empty list", 0, -1, true, -1},
                                           StepCase{"previous on an empty list", 0, -1, false, -1}),
                         testing_support::CaseName<&StepCase::what>());

// Minutes are neither padded nor folded into hours: 3725 is 62 × 60 + 5, so 62:05. A negative time
// puts its sign before the whole text, which keeps -1 readable as -0:01 although its minutes are
// 0. Zero gives 0:00, unlike the 00:00 a reset display shows.
TEST(分秒文本, MinutesAndSeconds) {
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "0:00"},   {9, "0:09"},    {10, "0:10"},    {59, "0:59"},  {60, "1:00"},   {75, "1:15"},
        {249, "4:09"}, {600, "10:00"}, {3725, "62:05"}, {-1, "-0:01"}, {-75, "-1:15"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(playback::分秒文本(seconds), text) << seconds;
}

}  // namespace
