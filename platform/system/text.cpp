// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/text.h"

#include <QStringDecoder>

namespace platform {

namespace {
QByteArrayView view(std::string_view bytes) { return {bytes.data(), static_cast<qsizetype>(bytes.size())}; }
}  // namespace

bool isUtf8(std::string_view bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder only decodes once its result is made into a string.
    const QString decoded = utf8.decode(view(bytes));
    return !utf8.hasError();
}

std::string readableText(std::string_view bytes) {
    if (isUtf8(bytes)) return std::string(bytes);
    QStringDecoder chinese("GB18030");
    if (!chinese.isValid()) return std::string(bytes);
    const QString text = chinese.decode(view(bytes));
    return text.toStdString();
}

}  // namespace platform
