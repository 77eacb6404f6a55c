// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/fonts.h"

#include <QApplication>

#include <map>

namespace ui {

namespace {
const char* const kDefaultFamily = "Noto Sans CJK SC";
constexpr int kDefaultPixels = 12;

struct StandIn {
    const char* family;
    int stretch;  // percent; DejaVu Sans runs wider than the face it replaces
};

const std::map<std::string, StandIn>& standIns() {
    static const std::map<std::string, StandIn> table = {
        {"宋体", {"Noto Serif CJK SC", 100}},
        {"华文细黑", {"Noto Sans CJK SC", 100}},
        {"方正姚体", {"Noto Sans CJK SC", 100}},
        {"Tahoma", {"DejaVu Sans", 86}},
    };
    return table;
}
}  // namespace

QString familyFor(const std::string& face) {
    auto it = standIns().find(face);
    if (it != standIns().end()) return QString::fromUtf8(it->second.family);
    if (face.empty()) return QString::fromUtf8(kDefaultFamily);
    return QString::fromStdString(face);
}

QFont fontFor(const Font& font) {
    QFont result(familyFor(font.face));
    result.setPixelSize(font.pixels);
    result.setWeight(font.bold ? QFont::Bold : QFont::Normal);
    auto it = standIns().find(font.face);
    if (it != standIns().end() && it->second.stretch != 100) result.setStretch(it->second.stretch);
    // Pinned families: never let fontconfig pick something else for a
    // missing style, so every machine draws the same pixels.
    result.setStyleStrategy(QFont::PreferDefault);
    return result;
}

void applyDefaultFont() { QApplication::setFont(fontFor(Font{kDefaultFamily, kDefaultPixels, false})); }

}  // namespace ui
