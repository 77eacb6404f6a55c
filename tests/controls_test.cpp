// SPDX-License-Identifier: GPL-3.0-or-later
// The control kinds keep the rules the window designs rely on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <functional>
#include <memory>
#include <QImage>
#include <QWidget>
#include <QWindow>

#include "platform/ui/event_loop.h"
#include "platform/ui/fonts.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/panels.h"
#include "tests/support/wait.h"

namespace {

enum class 试 { 右, 移, 左, 点, 放, 双, 无 };
std::string_view nameOf(试 op) {
    static constexpr std::string_view names[] = {"右", "移", "左", "点", "放", "双", "无"};
    return names[static_cast<int>(op)];
}

void setWindowColour(QWidget& widget, QColor colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    widget.setPalette(palette);
}

// A window and the control in it whose picture is compared.
struct Shown {
    QWidget* window;
    QWidget* control;
};

// Shows both windows, so that a change reaches the widgets when it is made,
// not when they are next painted; then makes `change` to both and expects the
// first control to look changed, and exactly as the second, made the same way.
void expectChangeShownAsFresh(const char* change, Shown changed, Shown fresh, const std::function<void()>& make) {
    changed.window->show();
    fresh.window->show();
    const QImage before = changed.control->grab().toImage();
    make();
    const QImage after = changed.control->grab().toImage();
    EXPECT_NE(after, before) << change << ": nothing changed on screen";
    EXPECT_EQ(after, fresh.control->grab().toImage()) << change;
}

TEST(ListBox, IndexThatNamesNoItemLeavesNoneCurrent) {
    QWidget parent;
    ui::ListBox list("列表", &parent);
    EXPECT_EQ(list.currentIndex(), -1);
    list.setCurrentIndex(0);
    EXPECT_EQ(list.currentIndex(), -1) << "index 0 of an empty list";

    list.addItems({"a", "b", "c"});
    EXPECT_EQ(list.currentIndex(), -1) << "adding items makes none current";
    list.setCurrentIndex(2);
    EXPECT_EQ(list.currentIndex(), 2);
    for (int bad : {3, -1, -2, 100}) {
        list.setCurrentIndex(1);
        list.setCurrentIndex(bad);
        EXPECT_EQ(list.currentIndex(), -1) << bad;
    }
    EXPECT_EQ(list.text(1), "b");
    EXPECT_EQ(list.text(-1), "");
    EXPECT_EQ(list.text(3), "");

    // Taking the keyboard focus (as when a popup menu over it closes) makes
    // no item current either.
    list.setCurrentIndex(-1);
    QFocusEvent focus(QEvent::FocusIn, Qt::PopupFocusReason);
    QApplication::sendEvent(list.widget(), &focus);
    QFocusEvent tab(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(list.widget(), &tab);
    EXPECT_EQ(list.currentIndex(), -1);

    list.setCurrentIndex(1);
    list.addItem("d");
    EXPECT_EQ(list.currentIndex(), 1);
    list.removeItem(0);
    EXPECT_EQ(list.items(), (std::vector<std::string>{"b", "c", "d"}));
}

// A label paints from a picture of itself; every change of its looks must
// show, exactly as a label made that way from the start shows it.
TEST(Label, ShowsEveryChangeOfItsLooks) {
    struct Case {
        const char* change;
        std::function<void(ui::Label&, QWidget& parent)> apply;
    };
    const auto start = [](ui::Label& label) {
        label.setGeometry(0, 0, 80, 30);
        label.setCaption("3:18");
        label.setColors(ui::Rgb{0, 255, 0}, std::nullopt);
        label.setFont({"Tahoma", 12, false});
    };
    // clang-format off
    const Case cases[] = {
        {"caption", [](ui::Label& l, QWidget&) { l.setCaption("3:17"); }},
        {"text colour", [](ui::Label& l, QWidget&) { l.setColors(ui::Rgb{255, 0, 0}, std::nullopt); }},
        {"background", [](ui::Label& l, QWidget&) { l.setColors(std::nullopt, ui::Rgb{0, 0, 128}); }},
        {"parent's background", [](ui::Label&, QWidget& p) { setWindowColour(p, Qt::darkRed); }},
        {"font", [](ui::Label& l, QWidget&) { l.setFont({"Tahoma", 16, true}); }},
        {"width", [](ui::Label& l, QWidget&) { l.setWidth(20); }},
        {"border", [](ui::Label& l, QWidget&) { l.setBorder(true); }},
        {"alignment", [](ui::Label& l, QWidget&) { l.setAlignment(ui::Align::Center); }},
        {"wrapping", [](ui::Label& l, QWidget&) {
             l.setCaption("two words");
             l.setWidth(30);
             l.setWordWrap(true);
         }},
    };
    // clang-format on
    for (const Case& c : cases) {
        QWidget parent, freshParent;
        setWindowColour(parent, Qt::black);
        setWindowColour(freshParent, Qt::black);
        ui::Label label("标签", &parent), fresh("标签", &freshParent);
        start(label);
        start(fresh);
        expectChangeShownAsFresh(c.change, {&parent, label.widget()}, {&freshParent, fresh.widget()}, [&] {
            c.apply(label, parent);
            c.apply(fresh, freshParent);
        });
    }
}

// A label that reaches beyond its parent shows the part inside, as if the
// parent cut it; its place reads back as the design set it. The display's
// title crosses both sides of the display this way, one pixel at a time, so
// what is on screen after each step must be what a fresh paint would show.
TEST(Label, ReachingBeyondItsParentShowsThePartInsideAtEveryStep) {
    const auto fill = [](QWidget& w, QColor colour) {
        setWindowColour(w, colour);
        w.setAutoFillBackground(true);
    };
    const auto dress = [](ui::Label& label) {
        label.setColors(ui::Rgb{0, 255, 0}, ui::Rgb{0, 0, 128});
        label.setFont({"Tahoma", 12, false});
        label.setBorder(true);
        label.setAlignment(ui::Align::Center);
        label.setCaption("a title wider than the panel");
    };
    constexpr int kPanelWidth = 100, kTop = 5, kWidth = 160, kHeight = 30;
    const QRect cover(kPanelWidth - 3, 0, 10, 8);

    // The label drawn whole, once.
    QWidget wide;
    wide.resize(kWidth, kHeight);
    ui::Label whole("标题", &wide);
    dress(whole);
    whole.setGeometry(0, 0, kWidth, kHeight);
    const QImage label = wide.grab().toImage();

    // A plain panel, and one drawn by the program, the display's kind, whose
    // looks the label paints beside itself.
    struct Panel {
        std::unique_ptr<QWidget> plain;
        std::unique_ptr<ui::Canvas> drawn;
        QWidget* widget() const { return drawn ? drawn->widget() : plain.get(); }
    };
    for (const bool drawn : {false, true}) {
        SCOPED_TRACE(drawn ? "drawn panel" : "plain panel");
        // The window, and a twin with no label that shows what lies beneath.
        QWidget window, twin;
        Panel panels[2];
        QWidget* windows[] = {&window, &twin};
        std::unique_ptr<QWidget> under[2];
        std::unique_ptr<ui::Label> state[2];
        for (int i = 0; i < 2; ++i) {
            windows[i]->setFixedSize(200, 60);
            fill(*windows[i], Qt::black);
            if (drawn) {
                panels[i].drawn = std::make_unique<ui::Canvas>("板", windows[i]);
                panels[i].drawn->setBackground({64, 64, 64});
                panels[i].drawn->setEdge(ui::Edge::Sunken);
            } else {
                panels[i].plain = std::make_unique<QWidget>(windows[i]);
                fill(*panels[i].plain, Qt::darkGray);
            }
            panels[i].widget()->setGeometry(20, 10, kPanelWidth, 40);
            // A control below the label, across its row, as the display's
            // state lies below its title.
            under[i] = std::make_unique<QWidget>(panels[i].widget());
            under[i]->setGeometry(2, 12, 30, 16);
            fill(*under[i], Qt::blue);
            // And a label there, which the label may paint beside itself.
            state[i] = std::make_unique<ui::Label>("状态", panels[i].widget());
            state[i]->setGeometry(36, 8, 24, 24);
            state[i]->setColors(ui::Rgb{255, 255, 0}, ui::Rgb{128, 0, 0});
            state[i]->setCaption("12");
        }
        ui::Label title("标题", panels[0].widget());
        title.setGeometry(120, kTop, kWidth, kHeight);
        dress(title);
        // A control of the window over the panel's corner, as a label beside
        // the display lies over the display's.
        QWidget above(&window);
        above.setGeometry(cover.translated(20, 10));
        fill(above, Qt::red);
        window.show();
        twin.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&twin));

        const auto shows = [&](int left, const std::string& after) {
            QImage want = panels[1].widget()->grab().toImage();
            {
                QPainter painter(&want);
                painter.drawImage(left, kTop, label);
                painter.fillRect(cover, Qt::red);
            }
            QImage seen;
            const auto same = [&] {
                seen = window.screen()->grabWindow(window.winId(), 20, 10, kPanelWidth, 40).toImage();
                return seen.convertToFormat(want.format()) == want;
            };
            EXPECT_TRUE(testing_support::waitUntil(same, 5000)) << "left " << left << after;
        };
        // Right of the panel, half in from the right, wider than it on both
        // sides, half out at the left, gone at the left.
        for (int left = 105; left >= -170; left -= 5) {
            title.setLeft(left);
            EXPECT_EQ(title.left(), left);
            EXPECT_EQ(title.width(), kWidth);
            shows(left, "");
        }
        // Beside the label, what lies beneath changes while it stands.
        title.setLeft(45);
        shows(45, "");
        struct Change {
            const char* what;
            std::function<void(QWidget& panel, QWidget& under, ui::Label& state)> apply;
        };
        // clang-format off
        const Change changes[] = {
            {"the label beneath changes its caption", [](QWidget&, QWidget&, ui::Label& l) { l.setCaption("34"); }},
            {"and its colours", [](QWidget&, QWidget&, ui::Label& l) { l.setColors(std::nullopt, ui::Rgb{0, 96, 0}); }},
            {"and moves", [](QWidget&, QWidget&, ui::Label& l) { l.setLeft(30); }},
            {"the control beneath moves beside the label", [](QWidget&, QWidget& u, ui::Label&) { u.move(20, 12); }},
            {"and grows", [](QWidget&, QWidget& u, ui::Label&) { u.resize(40, 16); }},
            {"and hides", [](QWidget&, QWidget& u, ui::Label&) { u.hide(); }},
            {"and shows", [](QWidget&, QWidget& u, ui::Label&) { u.show(); }},
            {"the panel's colour changes", [](QWidget& p, QWidget&, ui::Label&) { setWindowColour(p, Qt::darkCyan); }},
        };
        // clang-format on
        for (const Change& c : changes) {
            for (int i = 0; i < 2; ++i) c.apply(*panels[i].widget(), *under[i], *state[i]);
            shows(45, std::string(", after: ") + c.what);
        }
    }
}

// The counters are drawn from glyphs looked up once per font; they must look
// exactly as the same captions shaped anew do, in every font, alignment and
// size the windows use, and the lookup must serve the counters' font.
TEST(Label, CountersDrawnFromLookedUpGlyphsLookAsShaped) {
    const ui::Font fonts[] = {{"Tahoma", 21, true}, {"Tahoma", 9, false}, {"宋体", 12, true}, {"宋体", 9, false}};
    EXPECT_TRUE(ui::hasPlainGlyphs(fonts[0])) << "the counters' font is shaped every second";
    const char* captions[] = {"0", "00:00", "-03:25", "1234567", "9.5", "98765432109876543210"};
    // Every width from narrow to wide, so that the centring's half pixels
    // fall every way.
    std::vector<QSize> sizes;
    for (int width = 40; width <= 72; ++width) sizes.emplace_back(width, 16 + width % 9);
    QWidget window;
    window.resize(100, 40);
    ui::Label label("标签", &window);
    label.setColors(ui::Rgb{0, 255, 0}, ui::Rgb{0, 0, 0});
    window.show();
    for (const ui::Font& font : fonts) {
        label.setFont(font);
        for (const ui::Align align : {ui::Align::Left, ui::Align::Center}) {
            label.setAlignment(align);
            for (const QSize& size : sizes) {
                label.setGeometry(0, 0, size.width(), size.height());
                for (const char* caption : captions) {
                    label.setCaption(caption);
                    QImage looks[2];
                    for (const bool lookedUp : {false, true}) {
                        ui::lookUpPlainGlyphs(lookedUp);
                        label.setCaption("");
                        label.setCaption(caption);
                        looks[lookedUp] = label.widget()->grab().toImage();
                    }
                    EXPECT_EQ(looks[0], looks[1])
                        << font.face << " " << font.pixels << " " << caption << " in " << size.width() << "x"
                        << size.height() << (align == ui::Align::Center ? ", centred" : "");
                }
            }
        }
    }
    ui::lookUpPlainGlyphs(true);
}

// Where a label moving across its parent leaves a bare part of the strip it
// moves in, the mouse there reaches what the user sees beneath, and a click
// ends where it began.
TEST(Label, MovingAcrossItsParentLeavesTheMouseToWhatIsBeneath) {
    const std::vector<ui::Row> rows = {
        {ui::Kind::Window, "窗", "", 0, 0, 200, 100},
        {ui::Kind::Canvas, "板", "窗", 10, 10, 100, 50},
        {ui::Kind::Label, "下", "板", 0, 20, 30, 20, true, {.caption = "状态"}},
        {ui::Kind::Label, "题", "板", 60, 25, 160, 10, true, {.caption = "a title wider than the panel"}},
    };
    ui::Form form(rows);
    std::vector<std::string> seen;
    // Pressing somewhere moves the mouse there first.
    bool moves = false;
    using enum 试;
    // clang-format off
    const std::vector<ui::Binding<试>> table = {
        {"板", ui::Event::RightPressed, 右}, {"板", ui::Event::MouseMoved, 移}, {"板", ui::Event::LeftPressed, 左},
        {"下", ui::Event::LeftPressed, 左},  {"下", ui::Event::LeftReleased, 放},
        {"题", ui::Event::LeftPressed, 左},  {"题", ui::Event::LeftReleased, 放}, {"题", ui::Event::MouseMoved, 移},
    };
    // clang-format on
    EXPECT_EQ(ui::tryBind(form, table,
                          [&](试 op) -> ui::Operation {
                              return [&, op](const std::string& c) {
                                  if (op != 移 || moves) seen.push_back(std::string(nameOf(op)) + c);
                              };
                          }),
              std::vector<std::string>{});
    auto& window = form.get<ui::Window>("窗");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.widget()));
    QWindow* handle = window.widget()->windowHandle();
    ASSERT_NE(handle, nullptr);

    for (int left : {60, 59, 40}) {
        form.get<ui::Label>("题").setLeft(left);
        const int onTitle = 10 + left + 5, row = 10 + 30;
        struct Case {
            const char* where;
            Qt::MouseButton button;
            QPoint press, release;
            std::vector<std::string> want;
        };
        const Case cases[] = {
            {"on the title", Qt::LeftButton, {onTitle, row}, {onTitle + 3, row}, {"左题", "放题"}},
            {"beside it, over the control below", Qt::LeftButton, {20, row}, {20, row}, {"左下", "放下"}},
            {"pressed beside it, let go on it", Qt::LeftButton, {22, row}, {onTitle, row}, {"左下", "放下"}},
            {"beside it, over the panel", Qt::RightButton, {10 + 35, row}, {10 + 35, row}, {"右板"}},
        };
        for (const Case& c : cases) {
            seen.clear();
            QTest::mousePress(handle, c.button, {}, c.press);
            QTest::mouseRelease(handle, c.button, {}, c.release);
            EXPECT_EQ(seen, c.want) << c.where << ", title at " << left;
        }
        seen.clear();
        moves = true;
        QTest::mouseMove(handle, {10 + 37, row});
        QTest::mouseMove(handle, {onTitle + 1, row});
        moves = false;
        EXPECT_EQ(seen, (std::vector<std::string>{"移板", "移题"})) << "moves, title at " << left;
        // Away, so that the next press is not taken for a second click.
        QTest::mouseMove(handle, {150, 90});
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    }
}

// Panels paint from a picture of themselves too; every change of their looks
// must show, exactly as one made that way from the start shows it.
TEST(Panels, ShowEveryChangeOfTheirLooks) {
    struct Case {
        const char* change;
        std::function<void(ui::Canvas&, ui::ShapeBox&)> apply;
    };
    const auto start = [](ui::Canvas& canvas, ui::ShapeBox& shape) {
        canvas.setGeometry(0, 0, 60, 40);
        canvas.setBackground({0, 0, 0});
        // An edge, so that a picture of the wrong size shows.
        canvas.setEdge(ui::Edge::Sunken);
        shape.setGeometry(0, 0, 12, 12);
        shape.setShape(ui::Shape::Ellipse, {128, 224, 0}, {0, 0, 0});
    };
    // clang-format off
    const Case cases[] = {
        {"canvas background", [](ui::Canvas& c, ui::ShapeBox&) { c.setBackground({0, 0, 200}); }},
        {"canvas edge", [](ui::Canvas& c, ui::ShapeBox&) { c.setEdge(ui::Edge::None); }},
        {"canvas size", [](ui::Canvas& c, ui::ShapeBox&) { c.setWidth(80); }},
        {"shape colours", [](ui::Canvas&, ui::ShapeBox& s) { s.setShape(ui::Shape::Ellipse, {255, 0, 0}, {0, 0, 0}); }},
        {"shape kind", [](ui::Canvas&, ui::ShapeBox& s) { s.setShape(ui::Shape::Rectangle, {128, 224, 0}, {0, 0, 0}); }},
        {"shape size", [](ui::Canvas&, ui::ShapeBox& s) { s.setWidth(20); }},
    };
    // clang-format on
    for (const Case& c : cases) {
        QWidget parent, freshParent;
        ui::Canvas canvas("画板", &parent), freshCanvas("画板", &freshParent);
        ui::ShapeBox shape("外形框", canvas.widget()), freshShape("外形框", freshCanvas.widget());
        start(canvas, shape);
        start(freshCanvas, freshShape);
        expectChangeShownAsFresh(c.change, {&parent, canvas.widget()}, {&freshParent, freshCanvas.widget()}, [&] {
            c.apply(canvas, shape);
            c.apply(freshCanvas, freshShape);
        });
    }
}

TEST(Slider, PositionReadsBackAsWrittenWhateverTheRange) {
    QWidget parent;
    ui::Slider slider("滑块", &parent);
    slider.setRange(1, 10);
    for (int position : {0, 250, -3, 11}) {
        slider.setPosition(position);
        EXPECT_EQ(slider.position(), position);
    }
    slider.setMaximum(249);
    EXPECT_EQ(slider.maximum(), 249);
    EXPECT_EQ(slider.minimum(), 1);
}

TEST(Timer, IntervalZeroStopsTicking) {
    QObject owner;
    ui::Timer timer("时钟", &owner);
    int ticks = 0;
    timer.setHook(ui::Event::Tick, [&] { ++ticks; });

    timer.setInterval(5);
    EXPECT_TRUE(testing_support::waitUntil([&] { return ticks > 0; }));
    timer.setInterval(0);
    EXPECT_EQ(timer.interval(), 0);
    ticks = 0;
    testing_support::keepLoopRunning(20, 50);
    EXPECT_EQ(ticks, 0) << "a timer at interval 0 must not fire on every pass of the loop";
}

// Mouse events stay with the control they hit: a right press on a button must
// not open the window's menu, a move over a button must not hide its hint.
TEST(Control, MouseEventsDoNotTravelToTheParent) {
    const std::vector<ui::Row> rows = {
        {ui::Kind::Window, "窗", "", 0, 0, 200, 100},
        {ui::Kind::ShapeBox, "框", "窗", 0, 0, 100, 50},
        {ui::Kind::PushButton, "钮", "框", 10, 2, 20, 38, true, {.caption = "播放"}},
        {ui::Kind::Label, "签", "窗", 120, 0, 50, 20},
    };
    ui::Form form(rows);
    std::vector<std::string> seen;
    auto log = [&](const std::string& control) { seen.push_back(control); };
    using enum 试;
    // clang-format off
    const std::vector<ui::Binding<试>> table = {
        {"窗", ui::Event::RightPressed, 右}, {"窗", ui::Event::MouseMoved, 移}, {"窗", ui::Event::LeftPressed, 左},
        {"钮", ui::Event::MouseMoved, 移},   {"钮", ui::Event::Clicked, 点},    {"签", ui::Event::LeftPressed, 左},
        {"签", ui::Event::LeftReleased, 放}, {"签", ui::Event::DoubleClick, 双},
    };
    // clang-format on
    EXPECT_EQ(ui::tryBind(form, table,
                          [&](试 op) -> ui::Operation {
                              return [&, op](const std::string& control) { log(std::string(nameOf(op)) + control); };
                          }),
              std::vector<std::string>{});
    form.get<ui::Window>("窗").show();

    QWidget* button = form.get<ui::Control>("钮").widget();
    QTest::mousePress(button, Qt::RightButton);
    QTest::mouseRelease(button, Qt::RightButton);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(button, &move);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(seen, (std::vector<std::string>{"移钮", "点钮"}));

    seen.clear();
    QWidget* label = form.get<ui::Control>("签").widget();
    QTest::mouseClick(label, Qt::LeftButton);
    QTest::mouseDClick(label, Qt::LeftButton);
    EXPECT_GT(std::count(seen.begin(), seen.end(), "左签"), 0);
    EXPECT_GT(std::count(seen.begin(), seen.end(), "放签"), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "左窗"), 0) << "a label's press must not drag the window";
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "双签"), 1);

    seen.clear();
    QWidget* window = form.get<ui::Control>("窗").widget();
    QTest::mousePress(window, Qt::RightButton, {}, QPoint(150, 60));
    EXPECT_EQ(seen, (std::vector<std::string>{"右窗"}));
}

// Work that may take seconds runs beside the event loop: timers tick while it
// runs (here the work waits for one, which it could never see if it ran on
// the loop's own thread), no window is made modal (which would drop the
// clicks meant for the others), and a fault in the work reaches the caller.
TEST(Window, WorkRunsBesideTheEventLoop) {
    std::atomic<bool> ticked = false;
    bool modal = true;
    QTimer::singleShot(0, [&] {
        modal = QApplication::activeModalWidget() != nullptr;
        ticked = true;
    });
    const bool sawTick = ui::whileWorking([&](std::stop_token) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!ticked && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return ticked.load();
    });
    EXPECT_TRUE(sawTick);
    EXPECT_FALSE(modal);
    EXPECT_THROW(ui::whileWorking([](std::stop_token) -> int { throw std::runtime_error("unreadable"); }),
                 std::runtime_error);
}

// A window of two buttons that log their clicks, and a third that ends the
// program, as the player's exit does.
struct ButtonsWindow {
    QWidget window;
    QPushButton a{"a", &window}, b{"b", &window}, quit{"quit", &window};
    std::vector<std::string> clicks;

    ButtonsWindow() {
        window.setFixedSize(300, 40);
        a.setGeometry(0, 0, 100, 40);
        b.setGeometry(100, 0, 100, 40);
        quit.setGeometry(200, 0, 100, 40);
        QObject::connect(&a, &QPushButton::clicked, [this] { clicks.push_back("a"); });
        QObject::connect(&b, &QPushButton::clicked, [this] { clicks.push_back("b"); });
        ui::markEndsProgram(&quit);
        QObject::connect(&quit, &QPushButton::clicked, [this] {
            clicks.push_back("quit");
            ui::endEventLoop();
        });
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // A click as the window system gives it: to the window, at the button.
    void click(QPushButton& button) {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button.geometry().center());
    }
};

// The user's clicks during work wait, and reach their controls in the order
// given once the work is done; a change from outside (a drop) waits too and
// comes after the work's own result. Without work, a change applies at once.
TEST(Window, InputAndChangesDuringWorkArriveAfterItInOrder) {
    ButtonsWindow w;
    std::vector<std::string> log;
    std::atomic<bool> given = false;
    QTimer::singleShot(0, [&] {
        w.click(w.b);
        ui::afterWork([&] { log.push_back("dropped"); });
        w.click(w.a);
        given = true;
    });
    const size_t clicksMeanwhile = ui::whileWorking([&](std::stop_token) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!given && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return w.clicks.size();
    });
    log.push_back("loaded");
    EXPECT_EQ(clicksMeanwhile, 0u) << "a click reached its button while the work ran";
    EXPECT_TRUE(testing_support::waitUntil([&] { return w.clicks.size() == 2 && log.size() == 2; }));
    EXPECT_EQ(w.clicks, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(log, (std::vector<std::string>{"loaded", "dropped"}));

    ui::afterWork([&] { log.push_back("at once"); });
    EXPECT_EQ(log.back(), "at once");
}

// A press on a control that ends the program is not held behind work: it
// tells the work to stop, and the clicks held before it are dropped with
// the program.
TEST(Window, QuittingDuringWorkStopsIt) {
    ButtonsWindow w;
    QTimer::singleShot(0, [&] {
        w.click(w.a);
        w.click(w.quit);
    });
    const bool stopped = ui::whileWorking([&](std::stop_token stop) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!stop.stop_requested() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return stop.stop_requested();
    });
    EXPECT_TRUE(stopped) << "the work was never told to stop";
    EXPECT_TRUE(ui::ending());
    testing_support::keepLoopRunning(10, 50);
    EXPECT_EQ(w.clicks, std::vector<std::string>{"quit"});
}

// Helpers beside the window are told to stop when the program ends, and
// joined: none outlives the application.
TEST(Window, HelpersStopAndAreJoinedAtTheEnd) {
    std::atomic<int> running = 0;
    for (int i = 0; i < 3; ++i)
        ui::beside([&](std::stop_token stop) {
            ++running;
            while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            --running;
        });
    EXPECT_TRUE(testing_support::waitUntil([&] { return running == 3; }));
    ui::detail::stopAndJoinHelpers();
    EXPECT_EQ(running, 0);
}

// A row that cannot be bound is named whole in the fault, and the rows
// around it are bound all the same.
TEST(Form, WiringFaultsNameTheirRows) {
    const std::vector<ui::Row> rows = {
        {ui::Kind::Window, "窗", "", 0, 0, 100, 100},
        {ui::Kind::Timer, "钟", "窗", 0, 0, 0, 0, false, {.interval = 0}},
    };
    ui::Form form(rows);
    int ran = 0;
    auto code = [&](试 op) -> ui::Operation {
        if (op == 试::无) return {};
        return [&](const std::string&) { ++ran; };
    };
    using enum 试;
    const std::vector<ui::Binding<试>> table = {{"钟", ui::Event::Tick, 点},
                                                {"钟", ui::Event::Tick, 无},
                                                {"钟", ui::Event::Clicked, 点},
                                                {"钟表", ui::Event::Tick, 点}};
    EXPECT_EQ(ui::tryBind(form, table, code), (std::vector<std::string>{
                                                  "窗: {钟, Tick, 无}: the operation has no code",
                                                  "窗: {钟, Clicked, 点}: 钟 has no event Clicked",
                                                  "窗: {钟表, Tick, 点}: the design has no control 钟表",
                                              }));
    form.get<ui::Timer>("钟").tick();
    EXPECT_EQ(ran, 1);

    ui::PopupMenu menu("菜");
    const std::vector<ui::MenuRow<试>> items = {{"甲", 点}, {"-"}, {"乙", 无}, {"-", 点}, {"丙"}};
    EXPECT_EQ(ui::tryFillMenu(menu, items, code), (std::vector<std::string>{
                                                      "菜: {乙, 无}: the operation has no code",
                                                      "菜: {-, 点}: a separator runs nothing",
                                                      "菜: {丙, }: the item runs no operation",
                                                  }));
    ASSERT_EQ(menu.items().size(), 2u);
    menu.choose(0);
    EXPECT_EQ(ran, 2);
}

}  // namespace

namespace {

// What this process holds resident of font files, and of everything else.
struct Resident {
    long fontKb = 0, otherKb = 0;
};
Resident resident() {
    Resident r;
    FILE* smaps = std::fopen("/proc/self/smaps", "re");
    char line[4352];
    bool font = false;
    while (smaps && std::fgets(line, sizeof line, smaps)) {
        unsigned long start = 0, end = 0;
        int at = 0;
        if (std::sscanf(line, "%lx-%lx %*s %*s %*s %*s %n", &start, &end, &at) == 2 && at > 0) {
            const std::string path(line + at);
            font = path.find("/fonts/") != std::string::npos;
        } else if (long kb = 0; std::sscanf(line, "Rss: %ld kB", &kb) == 1) {
            (font ? r.fontKb : r.otherKb) += kb;
        }
    }
    if (smaps) std::fclose(smaps);
    return r;
}

}  // namespace

// The pages of the font files go, nothing else does, and text drawn
// afterwards, in glyphs never drawn before, still comes out of the file.
TEST(Fonts, PagesOfFontFilesAreLetGoAndDrawingGoesOn) {
    QWidget window;
    window.resize(200, 40);
    ui::Label label("标签", &window);
    label.setFont(ui::Font{"宋体", 16, true});
    label.setCaption("播放停止");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    label.widget()->grab();
    const Resident before = resident();
    ASSERT_GT(before.fontKb, 256) << "drawing CJK text touched less than a font's tables";

    std::vector<unsigned char> data(1 << 20, 0x5a);
    ui::releaseFontPages();
    const Resident after = resident();
    EXPECT_LT(after.fontKb, before.fontKb / 4);
    EXPECT_TRUE(std::all_of(data.begin(), data.end(), [](unsigned char c) { return c == 0x5a; }));

    label.setCaption("龘齉");
    const QImage drawn = label.widget()->grab().toImage();
    int dark = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) dark += qGray(drawn.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20) << "nothing drawn after the font's pages went";
}
