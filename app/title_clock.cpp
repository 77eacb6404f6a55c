// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/title_clock.h"

namespace app {

// Joins the numbers through std::to_string, so midnight reads "RuvoMP3-[0:0:0]" and the title's
// length varies.
std::string 标题文本(const platform::LocalTime& 时间) {
    return "RuvoMP3-[" + std::to_string(时间.hour) + ":" + std::to_string(时间.minute) + ":" +
           std::to_string(时间.second) + "]";
}

}  // namespace app
