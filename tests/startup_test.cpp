// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh start: the window as designed, in its idle state, and the ways out.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QTest>
#include <QWidget>

#include "tests/support/player_fixture.h"
#include "tests/support/reference_image.h"

namespace {

using testing_support::PlayerTest;

// Reads the window as the fixture leaves it, before any click or timer tick, so each value here is
// a start-up value. The other tests in this file begin from the same state.
TEST_F(PlayerTest, StartsFramelessAndIdle) {
    QWidget* window = w().窗口.widget();
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(295, 319));
    EXPECT_EQ(w().窗口.title(), "") << "the title clock writes the first title a second later";

    // An empty list has no current row, which is index -1; 0 would already mean the first item.
    EXPECT_EQ(w().列表框1.count(), 0);
    EXPECT_EQ(w().列表框1.currentIndex(), -1);
    EXPECT_EQ(player->列表展开标志(), 1);

    // clang-format off
    const std::vector<std::pair<ui::Label*, const char*>> captions = {
        {&w().标签15, "播放停止"}, {&w().标签5, "00:00"}, {&w().标签2, "00:00"},
        {&w().标签1, "0"},        {&w().标签4, "0"},     {&w().标签3, ""},
        {&w().标签13, "RuvoMP3播放器   Ver 0.80"},       {&w().标签16, " 已播数据 | 总数据"},
    };
    // clang-format on
    for (const auto& [label, caption] : captions) EXPECT_EQ(label->caption(), caption) << label->name();

    EXPECT_EQ(w().时钟1.interval(), 0);
    EXPECT_EQ(w().时钟3.interval(), 0);
    EXPECT_EQ(w().时钟2.interval(), 1000);
    EXPECT_FALSE(w().提示标签.visible());
    EXPECT_FALSE(w().标签2.visible());
    EXPECT_FALSE(w().滑块条1.visible());
    for (ui::Label* bar : {&w().标签6, &w().标签7, &w().标签8, &w().标签9, &w().标签10, &w().标签11, &w().标签12}) {
        EXPECT_EQ(bar->height(), 0) << bar->name();
        EXPECT_EQ(bar->width(), 5) << bar->name();
    }
    // Where a play before any other left things: the knob at 4, the title at its form place.
    EXPECT_EQ(w().外形框1.left(), 4);
    EXPECT_EQ(w().标签3.left(), 69);
    EXPECT_EQ(w().标签15.width(), 56);
    // Comparing the whole log with an empty one makes a failure print the calls that were made.
    EXPECT_EQ(audio.calls, (std::vector<std::string>{})) << "fixture clears the start-up stop";
}

// The window is rendered through its own widget, children included, so other windows on the screen
// do not get into the picture. The comparison answers with a text, and an empty one means a match.
TEST_F(PlayerTest, IdleWindowLooksAsDrawn) {
    const QImage seen = w().窗口.widget()->grab().toImage();
    const std::string mismatch = testing_support::compareWithReference(seen, "idle-window");
    EXPECT_EQ(mismatch, "");
}

// One row of the exit table: a label for the failure trace, the control's name in the form, the
// gesture sent to it, and whether that gesture must end the player.
struct ExitCase {
    const char* what;
    const char* control;
    enum { Click, Press, Release, DoubleClick } gesture;
    bool ends;
};

// All rows share one window, so an ending must only be counted and leave the controls alive for
// the rows after it.
TEST_F(PlayerTest, EndsOnlyThroughItsExitControls) {
    const std::vector<ExitCase> cases = {
        {"exit button clicked", "按钮1", ExitCase::Click, true},
        {"left press on the progress track", "标签14", ExitCase::Press, true},
        {"release on the progress track", "标签14", ExitCase::Release, true},
        {"double click on the progress track", "标签14", ExitCase::DoubleClick, true},
        {"release on the close glyph", "画板3", ExitCase::Release, true},
        {"press on the close glyph alone", "画板3", ExitCase::Press, false},
        {"press on the knob", "外形框1", ExitCase::Press, false},
        {"play button clicked", "播放按钮", ExitCase::Click, false},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Zeroed for each row, or an earlier row's ending would be counted again.
        ended = 0;
        // Looked up through the common base type, because the rows mix buttons, labels and other
        // kinds of control.
        QWidget* target = w().form.get<ui::Control>(c.control).widget();
        const QPoint inside(2, 2);
        switch (c.gesture) {
        case ExitCase::Click: QTest::mouseClick(target, Qt::LeftButton, {}, inside); break;
        case ExitCase::Press: QTest::mousePress(target, Qt::LeftButton, {}, inside); break;
        case ExitCase::Release: QTest::mouseRelease(target, Qt::LeftButton, {}, inside); break;
        case ExitCase::DoubleClick: QTest::mouseDClick(target, Qt::LeftButton, {}, inside); break;
        }
        // Exactly one ending is asked for, so a gesture that ends the player twice fails as well.
        EXPECT_EQ(ended, c.ends ? 1 : 0);
        // A press row leaves the button down, so it is let go here, outside the control. This
        // comes after the check and before the next reset, so nothing it sets off is counted.
        if (c.gesture == ExitCase::Press) QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(-50, -50));
    }
}

// The expected text shows both the file and the way it was started: the .mp3 goes through playMp3
// with one round, the .wav through playMusic.
TEST_F(PlayerTest, TransportButtonsAndDoubleClickRunTheirOperations) {
    const std::string a = dir.file("a.mp3", 4'000'000), b = dir.file("b.wav", 1'000'000);
    fill({a, b});
    w().列表框1.setCurrentIndex(0);
    QTest::mouseClick(w().播放按钮.widget(), Qt::LeftButton);
    EXPECT_EQ(audio.playing(), "mp3 " + a + " 1");
    QTest::mouseClick(w().下一首按钮.widget(), Qt::LeftButton);
    EXPECT_EQ(audio.playing(), "music " + b);
    QTest::mouseClick(w().上一首按钮.widget(), Qt::LeftButton);
    EXPECT_EQ(audio.playing(), "mp3 " + a + " 1");
    QTest::mouseClick(w().停止按钮.widget(), Qt::LeftButton);
    // Empty because the last recorded call is a stop.
    EXPECT_EQ(audio.playing(), "");
    EXPECT_EQ(w().标签15.caption(), "播放停止");

    // A single click on an item only selects it; a double click plays it.
    QWidget* viewport = static_cast<QAbstractScrollArea*>(w().列表框1.widget())->viewport();
    // Without this the calls from the buttons above would still be in the log, and the check for
    // an empty one after the single click would fail.
    audio.calls.clear();
    // In viewport coordinates: y = 20 falls in the second row as long as rows are 11 to 20 pixels
    // high.
    const QPoint second(20, 20);  // the second row of the list
    QTest::mouseClick(viewport, Qt::LeftButton, {}, second);
    EXPECT_EQ(w().列表框1.currentIndex(), 1);
    EXPECT_TRUE(audio.calls.empty());
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, second);
    EXPECT_EQ(audio.playing(), "music " + b);
}

}  // namespace
