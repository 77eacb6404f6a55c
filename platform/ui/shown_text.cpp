// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/shown_text.h"

#include <QStringDecoder>

namespace ui {

QString shownText(std::string_view bytes) {
    // Most names are UTF-8: decoded once, straight into the text shown.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError()) return text;
    return QString::fromStdString(platform::readableText(bytes));
}

}  // namespace ui
