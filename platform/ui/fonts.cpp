// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/fonts.h"

#include <sys/mman.h>

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>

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

namespace {

bool isFontFile(std::string_view path) {
    for (std::string_view ending : {".ttf", ".ttc", ".otf", ".otc", ".pfb", ".pfa"}) {
        if (path.size() < ending.size()) continue;
        const std::string_view tail = path.substr(path.size() - ending.size());
        if (std::equal(tail.begin(), tail.end(), ending.begin(), ending.end(),
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
            return true;
    }
    return false;
}

}  // namespace

void releaseFontPages() {
    // Read afresh every time: a range is dropped only while it is known to
    // map a font file read-only, never memory that may hold data.
    FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps) return;
    char line[4096 + 256];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long start = 0, end = 0;
        char perms[8] = {};
        int pathAt = 0;
        if (std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %n", &start, &end, perms, &pathAt) < 3 || pathAt == 0) continue;
        std::string_view path(line + pathAt);
        while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.remove_suffix(1);
        // Only mappings that can never have been written to.
        if (std::strcmp(perms, "r--p") != 0 && std::strcmp(perms, "r--s") != 0) continue;
        if (!path.starts_with('/') || !isFontFile(path)) continue;
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
    }
    std::fclose(maps);
}

void releaseFontPagesSoon() {
    static QTimer* due = nullptr;
    if (!due) {
        due = new QTimer(QCoreApplication::instance());
        due->setSingleShot(true);
        due->setInterval(1000);
        QObject::connect(due, &QTimer::timeout, [] { releaseFontPages(); });
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] { due = nullptr; });
    }
    if (!due->isActive()) due->start();
}

}  // namespace ui
