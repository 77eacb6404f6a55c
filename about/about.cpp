// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/about.h"

#include "forms/maker.h"

namespace about {

// Binds the about window's events to code that closes it, runs that window modally, and shows the
// dialog service's about box once that run has returned.
ui::Operation 操作(forms::关于窗口& 窗体, forms::关于窗口操作 op) {
    switch (op) {
    case forms::关于窗口操作::关闭: return [&窗体](const std::string&) { 窗体.窗口.close(); };
    }
    return {};
}

void 显示关于(platform::Dialogs& 对话框, const std::function<void(forms::关于窗口&)>& opened) {
    {
        // This inner scope destroys the window before the about box opens.
        forms::关于窗口 窗体;
        窗体.窗口.setAccessibleName(kAboutWindowName);
        ui::bind(窗体.form, forms::关于窗口事件表(), [&窗体](forms::关于窗口操作 op) { return 操作(窗体, op); });
        if (opened) opened(窗体);
        窗体.窗口.runModal();
    }
    对话框.about(kAboutTitle, std::string("作者：") + forms::kAuthor + "\n");
}

}  // namespace about
