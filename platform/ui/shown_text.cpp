#include "platform/ui/shown_text.h"

#include <QStringDecoder>

namespace ui {

bool isUtf8(std::string_view bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder only decodes once its result is made into a string.
    const QString decoded = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !utf8.hasError();
}

QString shownText(std::string_view bytes) {
    const auto size = static_cast<qsizetype>(bytes.size());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), size));
    if (!utf8.hasError()) return text;
    QStringDecoder chinese("GB18030");
    if (!chinese.isValid()) return text;
    return chinese.decode(QByteArrayView(bytes.data(), size));
}

}  // namespace ui
