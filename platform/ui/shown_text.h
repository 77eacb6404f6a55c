#pragma once
// A text of the program (a path, a name, a caption) is its bytes, as the file
// system or the design gave them; only showing it turns it into characters.

#include <QString>

#include <string_view>

namespace ui {

// The bytes as a person can best read them: UTF-8 when they are UTF-8, else
// GB18030, the code page of old Chinese archives, which reads any byte
// sequence. The bytes themselves are never replaced by what is shown.
QString shownText(std::string_view bytes);

// Whether the bytes are well-formed UTF-8, so that the text shown for them
// gives them back.
bool isUtf8(std::string_view bytes);

}  // namespace ui
