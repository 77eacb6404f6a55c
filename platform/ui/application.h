// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application a run's windows live in: the window system's connection,
// the program's names as the desktop knows them, its icon and fonts.

#include <memory>
#include <string>

class QApplication;

namespace ui {

class Application {
public:
    // name: the program's command name, which the window system files its
    // windows under; desktopEntry: the desktop entry's id, by which the
    // desktop matches the windows and media controls to its launcher.
    Application(int& argc, char** argv, const std::string& name, const std::string& desktopEntry);
    // Helpers still running beside the window are stopped and joined first.
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs the event loop until endEventLoop(); the process's exit code.
    int run();

private:
    std::unique_ptr<QApplication> application_;
};

}  // namespace ui
