// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/about_window.h"

#include "forms/maker.h"
#include "platform/system/version.h"

namespace forms {

using ui::Kind;
using ui::Rgb;

namespace {
// Every row below that sets .back uses this one value, so the labels and the link keep the
// window's own background when it is changed here.
constexpr Rgb 白{255, 255, 255};

// Joined at run time because kAuthor is appended to a std::string, unlike the "Ver " caption,
// where RUVOMP3_VERSION has to be a string literal. The static keeps the text alive until the
// program ends, so the returned reference stays good for the design rows.
const std::string& 作者行() {
    static const std::string text = std::string("作者：") + kAuthor;
    return text;
}
}  // namespace

const std::vector<ui::Row>& 关于窗口设计() {
    // clang-format off
    static const std::vector<ui::Row> rows = {
        {Kind::Window, "关于窗口", "", 50, 50, 295, 285, true,
         {.back = 白, .border = true, .picture = ":/skin.png"}},
        {Kind::Label, "标签1", "关于窗口", 72, 8, 136, 24, true,
         {.caption = "RuvoMP3播放器", .text = Rgb{0x80, 0xE0, 0x00}, .back = 白, .font = ui::Font{"华文细黑", 19, false},
          .align = ui::Align::Center}},
        {Kind::Label, "标签2", "关于窗口", 104, 36, 72, 16, true,
         {.caption = "Ver " RUVOMP3_VERSION, .text = Rgb{0x00, 0x88, 0xFF}, .back = 白, .font = ui::Font{"方正姚体", 19, false},
          .align = ui::Align::Center}},
        {Kind::PictureBox, "图片框1", "关于窗口", 40, 72, 224, 64, true, {.picture = ":/logo.bmp"}},
        {Kind::Label, "标签3", "关于窗口", 104, 168, 72, 24, true, {.caption = 作者行(), .text = Rgb{}, .back = 白}},
        // The button comes before the link, which does not overlap it: the
        // first control that Tab reaches has the keyboard when the window
        // opens, and that is the button.
        {Kind::PushButton, "ok按钮", "关于窗口", 112, 216, 64, 24, true, {.caption = "确定"}},
        {Kind::HyperlinkBox, "超级链接框1", "关于窗口", 96, 192, 80, 16, true,
         {.caption = "关于作者", .text = Rgb{0xFF, 0x80, 0x00}, .back = 白, .second = Rgb{0x00, 0x88, 0xFF},
          .address = kMakerWebSite}},
    };
    // clang-format on
    return rows;
}

// There is no default case, so a compiler that warns about unhandled enumerators points here when
// one is added. Only a value outside the enum reaches "?". The views are of literals and never
// expire.
std::string_view nameOf(关于窗口操作 operation) {
    switch (operation) {
    case 关于窗口操作::关闭: return "关闭";
    }
    return "?";
}

const std::vector<ui::Binding<关于窗口操作>>& 关于窗口事件表() {
    static const std::vector<ui::Binding<关于窗口操作>> table = {
        {"ok按钮", ui::Event::Clicked, 关于窗口操作::关闭},
        {"关于窗口", ui::Event::EscapePressed, 关于窗口操作::关闭},
    };
    return table;
}

// form has to stay the first member in the header: members are initialised in declaration order,
// and each reference below is fetched from it. A name here must match its design row, and the type
// must suit that row's Kind.
关于窗口::关于窗口()
    : form(关于窗口设计()),
      窗口(form.get<ui::Window>("关于窗口")),
      标签1(form.get<ui::Label>("标签1")),
      标签2(form.get<ui::Label>("标签2")),
      图片框1(form.get<ui::PictureBox>("图片框1")),
      标签3(form.get<ui::Label>("标签3")),
      超级链接框1(form.get<ui::HyperlinkBox>("超级链接框1")),
      ok按钮(form.get<ui::PushButton>("ok按钮")) {}

}  // namespace forms
