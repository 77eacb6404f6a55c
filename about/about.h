// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include "forms/about_window.h"
#include "platform/system/version.h"
#include "platform/ui/dialogs.h"

namespace about {

inline constexpr const char* kAboutTitle = "RuvoMP3播放器 Ver " RUVOMP3_VERSION;
// The about window's title is empty; a screen reader names it by this.
inline constexpr const char* kAboutWindowName = "关于RuvoMP3播放器";

// The program's about window, modal until closed by its button or by the
// window system, then the system's about box. `opened` lets a caller see the
// window while it is open.
// The code each of the about window's operations runs.
ui::Operation 操作(forms::关于窗口& 窗体, forms::关于窗口操作 op);

void 显示关于(platform::Dialogs& 对话框, const std::function<void(forms::关于窗口&)>& opened = {});

}  // namespace about
