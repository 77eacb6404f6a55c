// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/reference_image.h"

#include <cstdlib>
#include <cstdio>
#include <string>

namespace testing_support {

namespace {
// A channel may differ this much before a pixel counts as changed (antialiasing
// jitter), and this share of pixels may change before the picture does.
constexpr int kChannelTolerance = 24;
// Multiplied by width times height and cut to a whole number: 640 x 480 allows 307 pixels, and a
// picture under 1000 pixels allows none.
constexpr double kPixelShare = 0.001;
}  // namespace

std::string compareWithReference(const QImage& actualImage, const std::string& name) {
    const std::string path = std::string(TEST_DATA_DIR) + "/" + name + ".png";
    // Both pictures go to one 32-bit format, so that their scan lines can be read as QRgb below.
    const QImage actual = actualImage.convertToFormat(QImage::Format_RGB32);
    if (const char* update = std::getenv("UPDATE_REFERENCE_IMAGES"); update && std::string(update) == "1") {
        return actual.save(QString::fromStdString(path)) ? std::string() : "cannot write " + path;
    }
    // A missing or unreadable file loads as a null image, which stays null through the conversion.
    const QImage expected = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    if (expected.isNull()) return "no reference picture " + path;
    // Saved before the size check, so either kind of mismatch leaves it behind; only a match
    // reaches the removal at the end.
    actual.save(QString::fromStdString(name + "-actual.png"));
    if (expected.size() != actual.size())
        return "size " + std::to_string(actual.width()) + "x" + std::to_string(actual.height()) + ", reference " +
               std::to_string(expected.width()) + "x" + std::to_string(expected.height());

    long changed = 0;
    for (int y = 0; y < actual.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const QRgb* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            // The largest of the three channel differences decides, so a shift in one colour alone
            // can count; alpha is ignored.
            const int d = std::max({std::abs(qRed(a[x]) - qRed(e[x])), std::abs(qGreen(a[x]) - qGreen(e[x])),
                                    std::abs(qBlue(a[x]) - qBlue(e[x]))});
            if (d > kChannelTolerance) ++changed;
        }
    }
    const long allowed = static_cast<long>(kPixelShare * actual.width() * actual.height());
    if (changed > allowed)
        return std::to_string(changed) + " pixels differ from " + path + " (at most " + std::to_string(allowed) +
               " may); see " + name + "-actual.png";
    std::remove((name + "-actual.png").c_str());
    return {};
}

}  // namespace testing_support
