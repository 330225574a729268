#include "core/text/modDecode.h"

namespace modDecode {

QString NativeLineEnd() {
#ifdef Q_OS_WIN
    return QStringLiteral("\r\n");
#else
    return QStringLiteral("\n");
#endif
}

QString Text_Encode(const QString& text) {
    if (!text.contains(u'\r') && !text.contains(u'\n')) {
        return text;
    }
    const QStringView escape(kLineEndEscape);
    QString result;
    result.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            // CR LF is one line end.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n') {
                ++i;
            }
            result += escape;
        } else if (c == u'\n') {
            result += escape;
        } else {
            result += c;
        }
    }
    return result;
}

QString Text_Decode(const QString& text) {
    const QStringView escape(kLineEndEscape);
    if (!text.contains(escape, Qt::CaseInsensitive)) {
        return text;
    }
    QString result = text;
    result.replace(escape.toString(), NativeLineEnd(), Qt::CaseInsensitive);
    return result;
}

QString Decode_TwoFields(const QString& text, QString& secondField, const QString& separator) {
    const qsizetype p = separator.isEmpty() ? -1 : text.indexOf(separator);
    // Copies first: the caller may pass the same text as both arguments.
    if (p < 0) {
        QString first = text;
        secondField.clear();
        return first;
    }
    QString first = text.left(p);
    secondField = text.mid(p + separator.size());
    return first;
}

}  // namespace modDecode
