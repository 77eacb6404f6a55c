// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for the player's start-up: the least a Qt Widgets program
// does to put a window of the same size on the screen.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(295, 319);
    window.show();
    return QApplication::exec();
}
