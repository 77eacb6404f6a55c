// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Who made the player and where to reach them: the one place for these values.

namespace forms {

inline constexpr const char* kMakerWebSite = "https://ruvo.example.org/";
inline constexpr const char* kAuthor = "Ruvo";
inline constexpr const char* kMakerMail = "mailto:ruvo@ruvo.example.org?subject=关于[RuvoMP3播放器]";

}  // namespace forms
