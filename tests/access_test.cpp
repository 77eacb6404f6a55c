// SPDX-License-Identifier: GPL-3.0-or-later
// The player without a mouse: what a screen reader is told about the windows,
// and what the keys do.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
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
        widget->window()->activateWindow();
        widget->setFocus(Qt::TabFocusReason);
        QTest::keyClick(widget, key, modifiers);
    }

    std::string started(const std::string& path) const { return "mp3 " + path + " 1"; }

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
            EXPECT_EQ(showing(nodes, QAccessible::StaticText),
                      (std::vector<std::string>{"RuvoMP3播放器", "Ver 0.80", "作者：Ruvo"}));
            EXPECT_EQ(showing(nodes, QAccessible::Button), (std::vector<std::string>{"确定"}));
            EXPECT_EQ(showing(nodes, QAccessible::Link), (std::vector<std::string>{"关于作者"}));
            f.窗口.close();
        });
    });
}

TEST_F(Access, AddFilesWindowReadsWithoutDesignNames) {
    playlist::添加文件窗口 window(w().列表框1);
    window.窗体().窗口.show();
    const std::vector<Node> nodes = walk(accessible(window.窗体().窗口));
    expectPlainTree(nodes, forms::打开音频文件窗口设计());
    EXPECT_EQ(showing(nodes, QAccessible::StaticText),
              (std::vector<std::string>{"请选择盘符:", "请选择文件类型:", "请选择目录:", "请选择文件:"}));
    EXPECT_EQ(showing(nodes, QAccessible::Button), (std::vector<std::string>{"确定", "取消"}));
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

}  // namespace

#include "access_test.moc"
