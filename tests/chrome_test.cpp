// SPDX-License-Identifier: GPL-3.0-or-later
// The window's own chrome: folding, hints, the popup menus and the about boxes.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "about/about.h"
#include "platform/ui/dialogs.h"
#include "app/chrome.h"
#include "playlist/add_files.h"
#include "tests/support/player_fixture.h"
#include "tests/support/reference_image.h"

namespace {

using testing_support::PlayerTest;

// Drives the player's main window with mouse events and menu choices, then reads back sizes,
// captions, recorded dialogs and pictures. The tests on the fixture share its window, player,
// dialog records and audio records within one test, so a step sees what earlier steps left behind.
// Where a call blocks in a modal window, a zero timer is queued before it; the timer fires inside
// the modal's own event loop and there inspects or closes the window. The last test leaves the
// fixture aside and opens Qt's real dialogs in the same way.
void moveOver(QWidget* widget, QPoint at = {2, 2}) {
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Mouse events on a scroll area belong to its viewport, not to the outer widget. The cast is
// unchecked, so the list's widget must stay a QAbstractScrollArea.
QWidget* viewportOf(ui::ListBox& list) { return static_cast<QAbstractScrollArea*>(list.widget())->viewport(); }

// The first click already gives 105, so the window starts unfolded. Three clicks cover folding,
// unfolding and folding again, with the flag at 0 whenever the height is 105.
TEST_F(PlayerTest, FoldButtonAlternatesBetween105And295) {
    std::vector<int> heights, flags;
    for (int click = 0; click < 3; ++click) {
        QTest::mouseClick(w().按钮7.widget(), Qt::LeftButton);
        heights.push_back(w().窗口.height());
        flags.push_back(player->列表展开标志());
    }
    EXPECT_EQ(heights, (std::vector<int>{105, 295, 105}));
    EXPECT_EQ(flags, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(w().窗口.width(), 295);
}

TEST_F(PlayerTest, EachHintShowsItsRowAboveEverything) {
    // clang-format off
    const struct {
        const char* control;
        const char* caption;
        int width, left, top;
    } rows[] = {
        {"打开按钮", "打开MP3", 100, 28, 88},   {"打开mp3列表按钮", "打开MP3列表", 160, 48, 88},
        {"播放按钮", "播放MP3", 100, 66, 88},   {"停止按钮", "停止播放", 80, 88, 88},
        {"上一首按钮", "前一首", 100, 108, 88}, {"下一首按钮", "后一首", 80, 128, 88},
        {"保存mp3列表按钮", "保存列表", 140, 152, 88}, {"按钮7", "关闭列表", 120, 171, 88},
        {"按钮1", "退出", 80, 190, 88},         {"画板3", "关闭", 66, 225, 16},
        {"画板2", "最小化", 66, 210, 16},
    };
    // clang-format on
    QWidget* window = w().窗口.widget();
    // The hint is not hidden between rows, so from the second row on this also checks that a new
    // hint fully replaces the caption, width and place of the one before.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.control);
        moveOver(w().form.get<ui::Control>(row.control).widget());
        EXPECT_TRUE(w().提示标签.visible());
        EXPECT_EQ(w().提示标签.caption(), row.caption);
        EXPECT_EQ(w().提示标签.width(), row.width);
        EXPECT_EQ(w().提示标签.left(), row.left);
        EXPECT_EQ(w().提示标签.top(), row.top);
        // The corners probed next lie one pixel inside the label's edges and depend on this
        // height. For the first row, at 28, 88 and 100 wide, they are 29, 89 and 126, 102.
        EXPECT_EQ(w().提示标签.height(), 16);
        // Whatever lies below, the label is what the pointer finds on it.
        for (QPoint corner : {QPoint(row.left + 1, row.top + 1), QPoint(row.left + row.width - 2, row.top + 14)})
            EXPECT_EQ(window->childAt(corner), w().提示标签.widget()) << corner.x() << "," << corner.y();
        // The hint's words double as the control's accessible name, so a changed caption has to
        // change in both.
        EXPECT_EQ(w().form.get<ui::Control>(row.control).widget()->accessibleName().toStdString(), row.caption);
    }
}

TEST_F(PlayerTest, HintStaysUntilThePointerReachesBackgroundOrDisplay) {
    moveOver(w().播放按钮.widget());
    moveOver(w().停止按钮.widget());
    EXPECT_TRUE(w().提示标签.visible()) << "button to button: no hiding in between";
    EXPECT_EQ(w().提示标签.caption(), "停止播放");
    EXPECT_EQ(w().提示标签.left(), 88);

    // These widgets neither show a hint nor hide one: the hint from the stop button must survive a
    // move over each.
    for (QWidget* neither : {viewportOf(w().列表框1), w().外形框5.widget(), w().标签5.widget()}) {
        moveOver(neither);
        EXPECT_TRUE(w().提示标签.visible());
    }
    for (QWidget* hides : {w().窗口.widget(), w().画板1.widget(), w().提示标签.widget()}) {
        // The previous pass hid the hint, so it is brought up again first; otherwise the check
        // below would pass without the move doing anything. The hint label itself is among the
        // widgets that hide it.
        moveOver(w().播放按钮.widget());
        moveOver(hides, hides == w().窗口.widget() ? QPoint(150, 310) : QPoint(2, 2));
        EXPECT_FALSE(w().提示标签.visible()) << hides->accessibleName().toStdString();
    }
}

// ---- Menus

std::vector<std::string> captionsOf(const ui::PopupMenu& menu) {
    std::vector<std::string> captions;
    for (const auto& item : menu.items()) captions.push_back(item.caption);
    return captions;
}

// Every row of every window's event table and of both menus finds its control,
// its event and code for its operation.
TEST_F(PlayerTest, EveryWindowAndMenuBindsEveryRow) {
    const auto mainCode = [this](forms::主窗口操作 op) { return player->操作(op); };
    // The binder returns one text per row it could not bind. Comparing with an empty list, not
    // just testing for emptiness, prints the faulty rows when this fails.
    EXPECT_EQ(ui::tryBind(w().form, forms::主窗口事件表(), mainCode), std::vector<std::string>{});
    for (const auto* table : {&app::主菜单表(), &app::列表菜单表()}) {
        ui::PopupMenu menu("试");
        EXPECT_EQ(ui::tryFillMenu(menu, *table, mainCode), std::vector<std::string>{});
        // Separators count as items too, so a filled menu has exactly as many items as its table
        // has rows.
        EXPECT_EQ(menu.items().size(), table->size());
    }
    playlist::添加文件窗口 addFiles(w().列表框1);
    EXPECT_EQ(ui::tryBind(addFiles.窗体().form, forms::打开音频文件窗口事件表(),
                          [&](forms::打开音频文件窗口操作 op) { return addFiles.操作(op); }),
              std::vector<std::string>{});
    forms::关于窗口 aboutWindow;
    EXPECT_EQ(ui::tryBind(aboutWindow.form, forms::关于窗口事件表(),
                          [&](forms::关于窗口操作 op) { return about::操作(aboutWindow, op); }),
              std::vector<std::string>{});
}

TEST_F(PlayerTest, MenusHoldTheirItemsInOrder) {
    EXPECT_EQ(captionsOf(player->菜单()),
              (std::vector<std::string>{"打开文件", "打开MP3列表", "总在最上面", "-", "保存MP3列表", "-", "播放[&P]",
                                        "停止[&S]", "到上一首", "到下一首", "-", "删除当前MP3", "清空MP3列表", "-",
                                        "帮助[&H]", "关于[&A]", "-", "退出[&E]"}));
    // Other tests choose from this menu by index: 0 moves to the top, 1 to the bottom, 2 deletes.
    // A change of order here must be carried over to them.
    EXPECT_EQ(captionsOf(player->列表操作菜单()),
              (std::vector<std::string>{"移到顶部", "移到底部", "删    除", "加    入", "清    空"}));
    // Holds both ways: a separator with an operation fails, and so does a named item without one.
    for (const auto* menu : {&player->菜单(), &player->列表操作菜单()})
        for (const auto& item : menu->items())
            EXPECT_EQ(item.caption == "-", !item.run) << "every item but a separator runs something: " << item.caption;
}

// Right presses open the right menu; the press itself never moves the
// current item, so a deletion hits the item that was current.
TEST_F(PlayerTest, RightPressesOpenTheirMenus) {
    std::vector<std::string> opened;
    // The chooser answers in place of the user: it gets the menu about to open and returns the
    // index of the row picked. No row has index -1, so here only the opening is recorded.
    player->菜单().chooser = [&](const ui::PopupMenu& m) {
        opened.push_back(m.caption());
        return -1;
    };
    player->列表操作菜单().chooser = [&](const ui::PopupMenu& m) {
        opened.push_back(m.caption());
        return 2;  // 删    除
    };
    fill({"/m/0.mp3", "/m/1.mp3", "/m/2.mp3"});
    // The item at 0 is made current before the press at 20, 30. That /m/0.mp3 is the one missing
    // afterwards shows the deletion followed the current item.
    w().列表框1.setCurrentIndex(0);
    QTest::mousePress(viewportOf(w().列表框1), Qt::RightButton, {}, QPoint(20, 30));
    EXPECT_EQ(w().列表框1.items(), (std::vector<std::string>{"/m/1.mp3", "/m/2.mp3"}));

    for (const char* control : {"画板1", "外形框1", "标签4", "标签1"})
        QTest::mousePress(w().form.get<ui::Control>(control).widget(), Qt::RightButton, {}, QPoint(2, 2));
    QTest::mousePress(w().窗口.widget(), Qt::RightButton, {}, QPoint(150, 310));
    for (const char* silent : {"播放按钮", "画板2", "画板3", "超级链接框1", "标签5", "标签16"})
        QTest::mousePress(w().form.get<ui::Control>(silent).widget(), Qt::RightButton, {}, QPoint(2, 2));
    // One press on the list, four on controls and one on the window make six entries. The silent
    // controls pressed last must add none.
    EXPECT_EQ(opened, (std::vector<std::string>{"列表操作", "菜单", "菜单", "菜单", "菜单", "菜单"}));
}

TEST_F(PlayerTest, EveryMainMenuItemRunsItsOperation) {
    const std::string a = dir.file("a.mp3", 4'000'000), b = dir.file("b.mp3", 4'000'000),
                      c = dir.file("c.mp3", 4'000'000);
    // Every check starts from a, b, c with b current. The middle place lets each direction show:
    // previous plays a, next plays c, and deleting leaves a and c.
    auto reset = [&] {
        w().列表框1.clear();
        fill({a, b, c});
        w().列表框1.setCurrentIndex(1);
        audio.calls.clear();
        dialogs.asked.clear();
        // The about records and the count of endings are not cleared here, so their checks for 1
        // cover the whole run: no other item may have raised them before.
        dialogs.messages.clear();
    };
    // Closes whatever modal window an item opens.
    auto closeModalSoon = [] {
        // For an item that opens no modal window the timer just waits for a later pass of an event
        // loop, where the null check lets it do nothing.
        QTimer::singleShot(0, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
    };
    struct Check {
        const char* caption;
        std::function<void()> expect;
    };
    // clang-format off
    const std::vector<Check> checks = {
        {"打开文件", [&] { EXPECT_EQ(w().列表框1.count(), 3); }},
        {"打开MP3列表", [&] { EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"打开Mp3列表"})); }},
        {"总在最上面", [&] { EXPECT_TRUE(w().窗口.widget()->windowFlags() & Qt::WindowStaysOnTopHint); }},
        {"保存MP3列表", [&] { EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"保存Mp3列表"})); }},
        {"播放[&P]", [&] { EXPECT_EQ(audio.playing(), "mp3 " + b + " 1"); }},
        {"停止[&S]", [&] { EXPECT_EQ(audio.calls, (std::vector<std::string>{"stop"})); }},
        {"到上一首", [&] { EXPECT_EQ(audio.playing(), "mp3 " + a + " 1"); }},
        {"到下一首", [&] { EXPECT_EQ(audio.playing(), "mp3 " + c + " 1"); }},
        {"删除当前MP3", [&] { EXPECT_EQ(w().列表框1.items(), (std::vector<std::string>{a, c})); }},
        {"清空MP3列表", [&] { EXPECT_EQ(w().列表框1.count(), 0); }},
        {"帮助[&H]", [&] {
             // The assertion leaves only this lambda, before the first message is read from an
             // empty list; the loop over the checks goes on.
             ASSERT_EQ(dialogs.messages.size(), 1u);
             EXPECT_NE(dialogs.messages[0].find("列表操作"), std::string::npos);
         }},
        {"关于[&A]", [&] { EXPECT_EQ(dialogs.abouts.size(), 1u); }},
        {"退出[&E]", [&] { EXPECT_EQ(ended, 1); }},
    };
    // clang-format on
    const auto& items = player->菜单().items();
    for (const Check& check : checks) {
        SCOPED_TRACE(check.caption);
        reset();
        size_t index = 0;
        while (index < items.size() && items[index].caption != check.caption) ++index;
        // An index equal to the size means that no item has the caption, and choosing it would
        // reach past the end.
        ASSERT_LT(index, items.size());
        // Must be queued before the choice, which does not return while a modal window it opened
        // is still up.
        closeModalSoon();
        player->菜单().choose(index);
        check.expect();
    }
}

TEST_F(PlayerTest, ListMenuMovesTheCurrentItemToTheTopOrBottom) {
    struct Case {
        size_t item;
        int current;
        std::vector<std::string> after;
        int currentAfter;
    };
    // In the first case c leaves place 2 for place 0, a and b shift down, and the current index
    // follows c to 0. In the second b goes last and the index becomes 3. With none current, or the
    // item already in place, nothing changes.
    const std::vector<Case> cases = {
        {0, 2, {"c", "a", "b", "d"}, 0},   {1, 1, {"a", "c", "d", "b"}, 3}, {0, -1, {"a", "b", "c", "d"}, -1},
        {1, -1, {"a", "b", "c", "d"}, -1}, {0, 0, {"a", "b", "c", "d"}, 0},
    };
    for (const Case& c : cases) {
        w().列表框1.clear();
        fill({"a", "b", "c", "d"});
        w().列表框1.setCurrentIndex(c.current);
        player->列表操作菜单().choose(c.item);
        EXPECT_EQ(w().列表框1.items(), c.after);
        EXPECT_EQ(w().列表框1.currentIndex(), c.currentAfter);
    }
}

// ---- About

TEST_F(PlayerTest, AboutWindowComesFirstThenTheAboutBox) {
    // Starting at false makes the final check fail also when the hook never runs.
    bool windowGoneFirst = false;
    dialogs.onAbout = [&] { windowGoneFirst = QApplication::activeModalWidget() == nullptr; };
    // Shown twice, so that anything the first showing leaves behind would spoil the second.
    for (int showing = 0; showing < 2; ++showing) {
        std::string seen;
        about::显示关于(dialogs, [&](forms::关于窗口& f) {
            seen = f.标签1.caption() + "|" + f.标签2.caption() + "|" + f.标签3.caption() + "|" +
                   f.超级链接框1.caption() + "|" + f.ok按钮.caption();
            EXPECT_EQ(f.窗口.width(), 295);
            EXPECT_EQ(f.窗口.height(), 285);
            EXPECT_EQ(f.窗口.title(), "");
            // The click is queued because the window is not yet running its loop here; without it
            // the showing would wait for a user.
            QTimer::singleShot(0, [&f] { QTest::mouseClick(f.ok按钮.widget(), Qt::LeftButton); });
        });
        EXPECT_EQ(seen, "RuvoMP3播放器|Ver 0.80|作者：Ruvo|关于作者|确定");
    }
    EXPECT_TRUE(windowGoneFirst);
    EXPECT_EQ(dialogs.abouts, (std::vector<std::string>(2, "RuvoMP3播放器 Ver 0.80|作者：Ruvo\n")));
}

// ---- Looks

TEST_F(PlayerTest, FoldedWindowAndHintLookAsDrawn) {
    moveOver(w().播放按钮.widget());
    EXPECT_EQ(testing_support::compareWithReference(w().窗口.widget()->grab().toImage(), "window-with-hint"), "");
    // Folding alone is to be seen in the second picture, so the hint of the first is taken away
    // beforehand.
    app::隐藏提示(w());
    QTest::mouseClick(w().按钮7.widget(), Qt::LeftButton);
    EXPECT_EQ(testing_support::compareWithReference(w().窗口.widget()->grab().toImage(), "folded-window"), "");
}

TEST_F(PlayerTest, AboutWindowLooksAsDrawn) {
    about::显示关于(dialogs, [&](forms::关于窗口& f) {
        QTimer::singleShot(0, [&f] {
            EXPECT_EQ(testing_support::compareWithReference(f.窗口.widget()->grab().toImage(), "about-window"), "");
            // Closing lets the blocked call return, and it must come after the picture is taken.
            f.窗口.close();
        });
    });
}

// Qt's own dialogs speak the program's language whatever the user's locale:
// the file dialog's buttons and the boxes' 确定 come from Qt's Chinese
// texts, and the about box is wide enough for its whole title.
TEST(SystemDialogs, SpeakChineseAndShowTheWholeTitle) {
    auto dialogs = platform::qtDialogs();
    std::vector<std::string> buttons;
    // If no message label is found both widths stay 0, and the strict comparison at the end fails.
    int labelWidth = 0, titleWidth = 0;
    auto look = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // On failure this leaves only the lambda, before the null pointer is used.
        ASSERT_NE(modal, nullptr);
        for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
            if (!button->text().isEmpty()) buttons.push_back(button->text().remove(QLatin1Char('&')).toStdString());
        // This is the object name Qt gives the text label of a message box. The label's minimum
        // width is what keeps the box wide, and the title is measured in the label's font.
        if (auto* label = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            labelWidth = label->minimumWidth();
            titleWidth = label->fontMetrics().horizontalAdvance(modal->windowTitle());
        }
        modal->close();
    };
    const ui::FileDialogSpec open("对话框", ui::FileDialogSpec::Mode::Open, "打开MP3列表", "列表文件|*.qvl");
    QTimer::singleShot(0, look);
    // The dialog is closed without a choice, which must come back as no file.
    EXPECT_EQ(dialogs->chooseFile(open), std::nullopt);
    EXPECT_NE(std::find(buttons.begin(), buttons.end(), "取消"), buttons.end()) << testing::PrintToString(buttons);
    EXPECT_EQ(std::find(buttons.begin(), buttons.end(), "Cancel"), buttons.end());

    // Texts gathered from the file dialog must not satisfy the check on the about box.
    buttons.clear();
    QTimer::singleShot(0, look);
    // The title is far longer than the text, so the text alone could not make the label wide
    // enough.
    dialogs->about("关于 RuvoMP3播放器 0.80 的一个很长很长的标题", "作者");
    EXPECT_NE(std::find(buttons.begin(), buttons.end(), "确定"), buttons.end()) << testing::PrintToString(buttons);
    EXPECT_GT(labelWidth, titleWidth);
}

}  // namespace
