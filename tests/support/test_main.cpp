// SPDX-License-Identifier: GPL-3.0-or-later
// Every test program runs real widgets on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/ui/fonts.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    ui::applyDefaultFont();
    return RUN_ALL_TESTS();
}
