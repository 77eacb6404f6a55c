// SPDX-License-Identifier: GPL-3.0-or-later
// The player without a mouse: what a screen reader is told about the windows,
// and what the keys do.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <set>

#include "about/about.h"
#include "forms/maker.h"
#include "playlist/add_files.h"
#include "tests/support/player_fixture.h"
#include "tests/support/wait.h"

namespace {

using testing_support::PlayerTest;

// Where the links would have taken the user.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<std::string> opened;

public slots:
    void open(const QUrl& url) { opened.push_back(url.toString().toStdString()); }
};

class Access : public PlayerTest {
protected:
    Access() {
        for (const char* scheme : {"https", "mailto"}) QDesktopServices::setUrlHandler(scheme, &urls, "open");
        a = dir.file("a.mp3", 4000);
        b = dir.file("b.mp3", 4000);
        c = dir.file("c.mp3", 4000);
        fill({a, b, c});
    }
    ~Access() override {
        for (const char* scheme : {"https", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
    }

    // Gives `widget` the keyboard, as Tab or a click would, and types `key`.
    static void press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        focusOn(widget);
        QTest::keyClick(widget, key, modifiers);
    }
    static void focusOn(QWidget* widget) {
        widget->window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(widget->window()));
        widget->setFocus(Qt::TabFocusReason);
    }

    std::string started(const std::string& path) const { return "mp3 " + path + " 1"; }
    QWidget* list() { return w().列表框1.widget(); }
    QWidget* stopButton() { return w().停止按钮.widget(); }

    UrlCatcher urls;
    std::string a, b, c;
};

// ---- The accessibility tree

struct Node {
    QAccessible::Role role;
    std::string name;
    bool showing;
    QRect rect;
};

// Every object below `root`, depth first, checking on the way that each
// child names its parent and its place among the parent's children as the
// walk found them: a reader moves both ways.
std::vector<Node> walk(QAccessibleInterface* root) {
    std::vector<Node> nodes;
    std::function<void(QAccessibleInterface*, int)> visit = [&](QAccessibleInterface* node, int depth) {
        EXPECT_LT(depth, 20) << "a loop in the tree";
        if (depth >= 20) return;
        nodes.push_back(
            {node->role(), node->text(QAccessible::Name).toStdString(), !node->state().invisible, node->rect()});
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            EXPECT_NE(child, nullptr) << nodes.back().name << " child " << i;
            if (!child) continue;
            EXPECT_EQ(child->parent(), node) << child->text(QAccessible::Name).toStdString();
            EXPECT_EQ(node->indexOfChild(child), i) << child->text(QAccessible::Name).toStdString();
            visit(child, depth + 1);
        }
    };
    visit(root, 0);
    return nodes;
}

std::set<std::string> designNames(const std::vector<ui::Row>& rows) {
    std::set<std::string> names;
    for (const ui::Row& row : rows) names.insert(row.name);
    return names;
}

// What no window may show a reader: a name from its design, a window inside
// a window, anything of the skin's decoration, a showing label without text,
// anything showing without an area.
void expectPlainTree(const std::vector<Node>& nodes, const std::vector<ui::Row>& design) {
    const std::set<std::string> internal = designNames(design);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        EXPECT_FALSE(internal.count(n.name)) << "read by its design name: " << n.name;
        if (i == 0) continue;
        EXPECT_NE(n.role, QAccessible::Border) << n.name;
        EXPECT_NE(n.role, QAccessible::Window) << n.name;
        EXPECT_NE(n.role, QAccessible::Pane) << n.name;
        EXPECT_NE(n.role, QAccessible::Client) << n.name;
        EXPECT_NE(n.role, QAccessible::Slider) << n.name;
        EXPECT_NE(n.role, QAccessible::Graphic) << n.name;
        if (n.showing) {
            EXPECT_FALSE(n.rect.isEmpty()) << "shows without an area: " << n.name;
            if (n.role == QAccessible::StaticText) {
                EXPECT_FALSE(n.name.empty()) << "a showing label with no text";
            }
        }
    }
}

std::vector<std::string> showing(const std::vector<Node>& nodes, QAccessible::Role role) {
    std::vector<std::string> names;
    for (const Node& n : nodes)
        if (n.role == role && n.showing) names.push_back(n.name);
    return names;
}

QAccessibleInterface* accessible(ui::Control& control) {
    return QAccessible::queryAccessibleInterface(control.widget());
}

TEST_F(Access, MainWindowReadsAsLabelsButtonsLinksAndTheList) {
    player->操作(forms::主窗口操作::标题时钟)("");
    ASSERT_NE(w().窗口.title(), "") << "the title shows the clock";
    QAccessibleInterface* window = accessible(w().窗口);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name).toStdString(), "RuvoMP3播放器") << "not the ticking title";

    const std::vector<Node> nodes = walk(window);
    expectPlainTree(nodes, forms::主窗口设计());
    EXPECT_EQ(
        showing(nodes, QAccessible::StaticText),
        (std::vector<std::string>{"RuvoMP3播放器   Ver 0.80", "00:00", "播放停止", " 已播数据 | 总数据", "0", "0"}));
    EXPECT_EQ(showing(nodes, QAccessible::Button),
              (std::vector<std::string>{"打开MP3", "打开MP3列表", "播放MP3", "停止播放", "前一首", "后一首", "保存列表",
                                        "关闭列表", "退出"}));
    EXPECT_EQ(showing(nodes, QAccessible::Link), (std::vector<std::string>{"Ruvo软件官方站", "给作者发邮件"}));
    EXPECT_EQ(showing(nodes, QAccessible::List), (std::vector<std::string>{"播放列表"}));
}

// A label shows only while it has both text and an area; the track bar,
// the panels and the shapes never reach a reader.
TEST_F(Access, LabelsShowWhileTheyHaveTextAndRoom) {
    QAccessibleInterface* label = accessible(w().标签16);
    EXPECT_EQ(label->role(), QAccessible::StaticText);
    const struct {
        const char* change;
        std::function<void()> apply;
        bool shows;
    } cases[] = {
        {"as designed", [] {}, true},
        {"height 0", [&] { w().标签16.setHeight(0); }, false},
        {"height back", [&] { w().标签16.setHeight(16); }, true},
        {"width 0", [&] { w().标签16.setWidth(0); }, false},
        {"width back", [&] { w().标签16.setWidth(115); }, true},
        {"no text", [&] { w().标签16.setCaption(""); }, false},
        {"text again", [&] { w().标签16.setCaption("1:00"); }, true},
    };
    for (const auto& c : cases) {
        c.apply();
        EXPECT_EQ(!label->state().invisible, c.shows) << c.change;
        EXPECT_EQ(label->text(QAccessible::Name).toStdString(), w().标签16.caption()) << c.change;
    }
    for (ui::Control* decoration :
         std::initializer_list<ui::Control*>{&w().画板1, &w().外形框5, &w().外形框1, &w().滑块条1}) {
        EXPECT_TRUE(accessible(*decoration)->state().invisible);
        EXPECT_EQ(accessible(w().窗口)->indexOfChild(accessible(*decoration)), -1);
    }
    EXPECT_EQ(accessible(w().播放按钮)->parent(), accessible(w().窗口)) << "the shape under the buttons is left out";
}

TEST_F(Access, AboutWindowReadsAsLabelsALinkAndItsButton) {
    about::显示关于(dialogs, [&](forms::关于窗口& f) {
        QTimer::singleShot(0, [&f] {
            const std::vector<Node> nodes = walk(accessible(f.窗口));
            expectPlainTree(nodes, forms::关于窗口设计());
            EXPECT_EQ(nodes.front().name, "关于RuvoMP3播放器") << "the title is empty, the name is not";
            EXPECT_EQ(showing(nodes, QAccessible::StaticText),
                      (std::vector<std::string>{"RuvoMP3播放器", "Ver 0.80", "作者：Ruvo"}));
            EXPECT_EQ(showing(nodes, QAccessible::Button), (std::vector<std::string>{"确定"}));
            EXPECT_EQ(showing(nodes, QAccessible::Link), (std::vector<std::string>{"关于作者"}));
            f.窗口.close();
        });
    });
}

// Each box is named by the label beside it, not by what it shows, and the
// label says which box it labels; the two choices name their labels too
// and tell what is chosen as their value.
TEST_F(Access, AddFilesWindowReadsWithoutDesignNames) {
    playlist::添加文件窗口 window(w().列表框1);
    auto& f = window.窗体();
    f.窗口.show();
    const std::vector<Node> nodes = walk(accessible(f.窗口));
    expectPlainTree(nodes, forms::打开音频文件窗口设计());
    EXPECT_EQ(showing(nodes, QAccessible::StaticText),
              (std::vector<std::string>{"请选择盘符:", "请选择文件类型:", "请选择目录:", "请选择文件:"}));
    EXPECT_EQ(showing(nodes, QAccessible::Button), (std::vector<std::string>{"确定", "取消"}));
    EXPECT_EQ(showing(nodes, QAccessible::ComboBox), (std::vector<std::string>{"请选择盘符", "请选择文件类型"}));
    EXPECT_EQ(showing(nodes, QAccessible::Tree), (std::vector<std::string>{"请选择目录"}));
    EXPECT_EQ(showing(nodes, QAccessible::List), (std::vector<std::string>{"请选择文件"}));

    const struct {
        ui::Label& label;
        ui::Control& box;
        bool boxNamesItsLabel;
    } ties[] = {
        {f.标签1, f.驱动器框1, true},
        {f.标签4, f.组合框1, true},
        {f.标签3, f.目录框1, false},
        {f.标签2, f.文件框1, false},
    };
    for (const auto& tie : ties) {
        SCOPED_TRACE(tie.label.caption());
        const auto labelled = accessible(tie.label)->relations(QAccessible::Labelled);
        ASSERT_EQ(labelled.size(), 1);
        EXPECT_EQ(labelled.front().first, accessible(tie.box));
        if (!tie.boxNamesItsLabel) continue;
        const auto label = accessible(tie.box)->relations(QAccessible::Label);
        ASSERT_EQ(label.size(), 1);
        EXPECT_EQ(label.front().first, accessible(tie.label));
    }
    EXPECT_EQ(accessible(f.组合框1)->text(QAccessible::Value).toStdString(), "*.mp3");
    f.组合框1.choose(2);
    EXPECT_EQ(accessible(f.组合框1)->text(QAccessible::Name).toStdString(), "请选择文件类型");
    EXPECT_EQ(accessible(f.组合框1)->text(QAccessible::Value).toStdString(), "*.mid");
}

// The help box is titled, so a reader names it by its title and not by its
// whole text.
TEST_F(Access, HelpBoxIsNamedByItsTitle) {
    player->菜单().choose(14);
    EXPECT_EQ(dialogs.messageTitles, (std::vector<std::string>{"帮助"}));

    std::string title, name;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        title = box->windowTitle().toStdString();
        name = QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name).toStdString();
        box->close();
    });
    platform::qtDialogs()->message("帮助", app::k帮助文字);
    EXPECT_EQ(title, "帮助");
    EXPECT_EQ(name, "帮助");
}

// A reader's press runs what a click runs.
TEST_F(Access, PressActionRunsTheClick) {
    w().列表框1.setCurrentIndex(1);
    QAccessibleInterface* play = accessible(w().播放按钮);
    ASSERT_NE(play->actionInterface(), nullptr);
    ASSERT_TRUE(play->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    play->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(audio.playing(), started(b));

    QAccessibleInterface* link = accessible(w().超级链接框2);
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(urls.opened, (std::vector<std::string>{QUrl(forms::kMakerMail).toString().toStdString()}));
}

// ---- The keys

// Enter and Space press the focused button, as a click would.
TEST_F(Access, EnterAndSpacePressTheFocusedButton) {
    const struct {
        const char* key;
        Qt::Key code;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
        {"Space", Qt::Key_Space, Qt::NoModifier},
    };
    for (const auto& k : keys) {
        w().列表框1.setCurrentIndex(0);
        audio.calls.clear();
        press(w().下一首按钮.widget(), k.code, k.modifiers);
        EXPECT_EQ(audio.playing(), started(b)) << k.key << " on 下首";
        EXPECT_EQ(w().列表框1.currentIndex(), 1) << k.key << ": one press, one step";
    }
    // Enter with a modifier is not a press.
    audio.calls.clear();
    press(w().播放按钮.widget(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(audio.playing(), "");
}

// On the list, Enter plays the current item as a double click does and
// Delete removes it as the menus' 删除 does.
TEST_F(Access, EnterPlaysAndDeleteRemovesTheListsCurrentItem) {
    QWidget* list = w().列表框1.widget();
    w().列表框1.setCurrentIndex(2);
    press(list, Qt::Key_Return);
    EXPECT_EQ(audio.playing(), started(c));

    audio.calls.clear();
    w().列表框1.setCurrentIndex(0);
    press(list, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(audio.playing(), started(a));

    w().列表框1.setCurrentIndex(1);
    press(list, Qt::Key_Delete);
    EXPECT_EQ(w().列表框1.items(), (std::vector<std::string>{a, c}));
    // The arrow keys still move through the list, and Delete hits the item
    // they reached.
    press(list, Qt::Key_Down);
    const std::string reached = w().列表框1.text(w().列表框1.currentIndex());
    press(list, Qt::Key_Delete);
    EXPECT_EQ(w().列表框1.count(), 1);
    EXPECT_NE(w().列表框1.text(0), reached);
    press(list, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(w().列表框1.count(), 1) << "Shift+Delete is not Delete";
}

// Tab goes from the last button to the two links and on to the list; Enter
// on a link opens it as a click does.
TEST_F(Access, TabReachesTheLinksAndEnterOpensThem) {
    QWidget* last = w().按钮1.widget();
    last->window()->activateWindow();
    last->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> reached;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(last->window()->focusWidget(), Qt::Key_Tab);
        reached.push_back(last->window()->focusWidget());
    }
    EXPECT_EQ(reached,
              (std::vector<QWidget*>{w().超级链接框1.widget(), w().超级链接框2.widget(), w().列表框1.widget()}));

    press(w().超级链接框1.widget(), Qt::Key_Return);
    EXPECT_EQ(urls.opened, (std::vector<std::string>{forms::kMakerWebSite}));
    // A click opens it as well, and leaves the keyboard where it was.
    w().播放按钮.widget()->setFocus();
    QTest::mouseClick(w().超级链接框2.widget(), Qt::LeftButton);
    EXPECT_EQ(urls.opened.size(), 2u);
    EXPECT_EQ(w().窗口.widget()->focusWidget(), w().播放按钮.widget());
}

// In the add-files window, Enter in any box presses 确定 and Escape 取消;
// Enter on a focused button presses that button.
TEST_F(Access, AddFilesWindowTakesEnterAndEscape) {
    const auto otherFolder = dir.path() / "more";
    const std::string d = dir.file("more/d.mp3", 4000);
    const struct {
        const char* what;
        std::function<QWidget*(forms::打开音频文件窗口&)> focus;
        Qt::Key key;
        bool adds;
    } cases[] = {
        {"Enter in the drive box", [](auto& f) { return f.驱动器框1.widget(); }, Qt::Key_Return, true},
        {"Enter in the file box", [](auto& f) { return f.文件框1.widget(); }, Qt::Key_Return, true},
        {"Enter on 取消", [](auto& f) { return f.按钮2.widget(); }, Qt::Key_Return, false},
        {"Escape in the folder tree", [](auto& f) { return f.目录框1.widget(); }, Qt::Key_Escape, false},
        {"Escape on 确定", [](auto& f) { return f.按钮1.widget(); }, Qt::Key_Escape, false},
    };
    for (const auto& c : cases) {
        w().列表框1.clear();
        playlist::添加文件窗口 window(w().列表框1);
        auto& f = window.窗体();
        f.目录框1.setDirectory(otherFolder.string());
        f.窗口.show();
        press(c.focus(f), c.key);
        EXPECT_FALSE(f.窗口.widget()->isVisible()) << c.what << ": the window closes";
        EXPECT_EQ(w().列表框1.items(), c.adds ? std::vector<std::string>{d} : std::vector<std::string>{}) << c.what;
    }
}

// The about window opens with 确定 focused and Tab reaches its link from
// there: Escape anywhere closes the window as 确定 does, Enter presses the
// focused control.
TEST_F(Access, AboutWindowTakesEscapeAndEnter) {
    const struct {
        const char* what;
        bool toLink;
        Qt::Key key;
        bool closes, opens;
    } cases[] = {
        {"Enter on 确定", false, Qt::Key_Return, true, false},
        {"Escape on 确定", false, Qt::Key_Escape, true, false},
        {"Escape on the link", true, Qt::Key_Escape, true, false},
        {"Enter on the link", true, Qt::Key_Return, false, true},
    };
    for (const auto& c : cases) {
        urls.opened.clear();
        bool focusedOk = false, closed = false;
        about::显示关于(dialogs, [&](forms::关于窗口& f) {
            QTimer::singleShot(0, [&] {
                QWidget* window = f.窗口.widget();
                focusedOk = testing_support::waitUntil([&] { return window->focusWidget() == f.ok按钮.widget(); });
                if (c.toLink) {
                    QTest::keyClick(f.ok按钮.widget(), Qt::Key_Tab);
                    EXPECT_EQ(window->focusWidget(), f.超级链接框1.widget()) << c.what;
                }
                if (window->focusWidget()) QTest::keyClick(window->focusWidget(), c.key);
                closed = !f.窗口.widget()->isVisible();
                if (!closed) f.窗口.close();
            });
        });
        EXPECT_TRUE(focusedOk) << c.what << ": the window opens with 确定 focused";
        EXPECT_EQ(closed, c.closes) << c.what;
        EXPECT_EQ(urls.opened, c.opens ? std::vector<std::string>{forms::kMakerWebSite} : std::vector<std::string>{})
            << c.what;
    }
}

// ---- The menus from the keyboard

// Runs `use` on the popup menu once it shows, from inside its own loop. Set
// up just before the key: the next pass of the event loop looks for it.
void whenMenuShows(std::function<void(QMenu&)> use) {
    QTimer::singleShot(0, [use = std::move(use)] {
        const bool shown = testing_support::waitUntil(
            [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; });
        ASSERT_TRUE(shown) << "no menu";
        use(*qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    });
}

// Where the keyboard stands on the list: its current row, or the first.
QRect rowOnScreen(ui::ListBox& list, int row) {
    auto* view = static_cast<QListView*>(list.widget());
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    return QRect(view->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

QRect onScreen(QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

// The menu key and Shift+F10 open the menu a right press would open on the
// focused control, below it, with its first item active; Escape closes it
// and leaves the keyboard where it was, with no item made current.
TEST_F(Access, MenuKeysOpenTheFocusedControlsMenuBelowIt) {
    const auto emptiedList = [&] {
        w().列表框1.clear();
        return w().列表框1.widget();
    };
    const auto listTop = [&] {
        QWidget* rows = static_cast<QListView*>(w().列表框1.widget())->viewport();
        return QRect(rows->mapToGlobal(QPoint(0, 0)), QSize(rows->width(), 0));
    };
    const struct {
        const char* what;
        std::function<QWidget*()> focus;
        int current;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* firstItem;
        std::function<QRect()> below;
    } cases[] = {
        {"menu key on the list, none current", [&] { return w().列表框1.widget(); }, -1, Qt::Key_Menu, Qt::NoModifier,
         "移到顶部", [&] { return rowOnScreen(w().列表框1, 0); }},
        {"Shift+F10 on the list, the third current", [&] { return w().列表框1.widget(); }, 2, Qt::Key_F10,
         Qt::ShiftModifier, "移到顶部", [&] { return rowOnScreen(w().列表框1, 2); }},
        {"menu key on 播放", [&] { return w().播放按钮.widget(); }, -1, Qt::Key_Menu, Qt::NoModifier, "打开文件",
         [&] { return onScreen(w().播放按钮.widget()); }},
        {"Shift+F10 on a link", [&] { return w().超级链接框2.widget(); }, 1, Qt::Key_F10, Qt::ShiftModifier, "打开文件",
         [&] { return onScreen(w().超级链接框2.widget()); }},
        // With no row to stand on, the menu opens at the top of the list.
        {"menu key on the emptied list", emptiedList, -1, Qt::Key_Menu, Qt::NoModifier, "移到顶部", listTop},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.what);
        w().列表框1.setCurrentIndex(one.current);
        QWidget* focus = one.focus();
        const std::vector<std::string> before = w().列表框1.items();
        focusOn(focus);
        std::string first, active;
        QPoint at, expected;
        whenMenuShows([&](QMenu& menu) {
            first = menu.actions().front()->text().toStdString();
            active = menu.activeAction() ? menu.activeAction()->text().toStdString() : "";
            at = menu.geometry().topLeft();
            expected = one.below().bottomLeft() + QPoint(0, 1);  // just below
            QTest::keyClick(&menu, Qt::Key_Escape);
        });
        QTest::keyClick(focus, one.key, one.modifiers);
        EXPECT_EQ(first, one.firstItem);
        EXPECT_EQ(active, one.firstItem);
        EXPECT_EQ(at, expected);
        // The window system gives the window back the keyboard, which the
        // offscreen one leaves to the end-to-end tests.
        EXPECT_EQ(focus->window()->focusWidget(), focus);
        EXPECT_EQ(w().列表框1.currentIndex(), one.current);
        EXPECT_EQ(w().列表框1.items(), before) << "Escape ran an item";
        EXPECT_EQ(audio.calls, std::vector<std::string>{});
    }
}

// What is chosen from a menu opened by a key runs, as a click on it would:
// Enter at once takes the first item, the arrows and an item's letter reach
// the others.
TEST_F(Access, ItemsChosenFromTheKeyboardRun) {
    const struct {
        const char* what;
        std::function<QWidget*()> focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<Qt::Key> choice;
        std::function<void()> expect;
    } cases[] = {
        {"Enter on the list menu's first item",
         [&] { return list(); },
         Qt::Key_Menu,
         Qt::NoModifier,
         {Qt::Key_Return},
         [&] {
             EXPECT_EQ(w().列表框1.items(), (std::vector<std::string>{b, a, c}));
         }},
        {"清    空, four down",
         [&] { return list(); },
         Qt::Key_F10,
         Qt::ShiftModifier,
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return},
         [&] { EXPECT_EQ(w().列表框1.count(), 0); }},
        {"播放[&P] by its letter",
         [&] { return stopButton(); },
         Qt::Key_Menu,
         Qt::NoModifier,
         {Qt::Key_P},
         [&] { EXPECT_EQ(audio.playing(), started(b)); }},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.what);
        w().列表框1.clear();
        fill({a, b, c});
        w().列表框1.setCurrentIndex(1);
        audio.calls.clear();
        QWidget* focus = one.focus();
        focusOn(focus);
        whenMenuShows([&](QMenu& menu) {
            for (Qt::Key key : one.choice) QTest::keyClick(&menu, key);
        });
        QTest::keyClick(focus, one.key, one.modifiers);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        one.expect();
    }
}

// Keys that only look like the menu's open none; a right press afterwards
// still opens its menu at the pointer, not where a key left off.
TEST_F(Access, OnlyTheMenuKeysOpenMenus) {
    std::vector<std::string> opened;
    for (ui::PopupMenu* menu : {&player->菜单(), &player->列表操作菜单()})
        menu->chooser = [&](const ui::PopupMenu& m) {
            opened.push_back(m.caption());
            return -1;
        };
    press(list(), Qt::Key_F10);
    press(list(), Qt::Key_Menu, Qt::ControlModifier);
    press(stopButton(), Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(opened, std::vector<std::string>{});
    press(list(), Qt::Key_Menu);
    press(stopButton(), Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(opened, (std::vector<std::string>{"列表操作", "菜单"}));
    EXPECT_EQ(ui::MenuAtKeyboard::take(), std::nullopt) << "a menu was asked for and not shown";
}

// With nothing current, the keyboard's focus shows on the first row, which
// Down then makes current; no row is current only for showing it.
TEST_F(Access, FocusShowsOnTheFirstRowWhileNoneIsCurrent) {
    QWidget* view = list();
    const QRect first = rowOnScreen(w().列表框1, 0).translated(-view->mapToGlobal(QPoint(0, 0)));
    focusOn(w().播放按钮.widget());
    const QImage without = view->grab().toImage();
    focusOn(view);
    ASSERT_TRUE(view->hasFocus());
    const QImage with = view->grab().toImage();
    EXPECT_EQ(w().列表框1.currentIndex(), -1);

    ASSERT_EQ(with.size(), without.size());
    int changedInRow = 0, changedElsewhere = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) ++(first.contains(x, y) ? changedInRow : changedElsewhere);
    EXPECT_GT(changedInRow, 0) << "the focus does not show on the first row";
    EXPECT_EQ(changedElsewhere, 0);

    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(w().列表框1.currentIndex(), 0);
}

}  // namespace

#include "access_test.moc"
