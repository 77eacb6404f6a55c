// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A text of the program (a path, a name, a caption) is its bytes, as the file
// system or the design gave them; only showing it turns it into characters.

#include <string>
#include <string_view>

namespace platform {

// Whether the bytes are well-formed UTF-8, so that a text shown for them
// gives them back.
bool isUtf8(std::string_view bytes);

// The bytes as a person can best read them, in UTF-8: the bytes themselves
// when they are UTF-8, else read as GB18030, the code page of old Chinese
// archives, which reads any byte sequence. The bytes are never replaced by
// what is shown for them.
std::string readableText(std::string_view bytes);

}  // namespace platform
