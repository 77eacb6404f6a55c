// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Compares what a window shows with a committed reference picture.

#include <QImage>
#include <string>

namespace testing_support {

// Empty when `actual` matches the reference in tests/data/<name>.png within a
// tight tolerance; otherwise why not. With UPDATE_REFERENCE_IMAGES=1 in the
// environment the reference is written anew instead. A mismatch leaves the
// picture that was seen beside the test binary as <name>-actual.png.
std::string compareWithReference(const QImage& actual, const std::string& name);

}  // namespace testing_support
