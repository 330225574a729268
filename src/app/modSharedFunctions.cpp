/*
 * Builds a plain-text description of the record a log entry concerns, from the entry's named
 * values, as extra lines for that entry.
 */
#include "app/modSharedFunctions.h"

#include "core/text/modDecode.h"

namespace modSharedFunctions {

QString Protokoll_AdditionalInfos(const CNamedValues* values) {
    if (!values)
        return QString();
    const QString lineEnd = modDecode::NativeLineEnd();
    QString text;

    const Variant recordId = values->ValueOfName(QStringLiteral("table_recordid"));
    // A missing or non-positive record id skips the whole first part, key and table name included.
    if (recordId.Int64Value() > 0) {
        text += QStringLiteral("Datensatz ") + recordId.StringValue();
        const QString key = values->ValueOfName(QStringLiteral("table_key")).StringValue();
        if (!key.isEmpty())
            text += QStringLiteral(" mit Schlüssel '") + key + QLatin1Char('\'');
        // With id 42, key "A7" and table "students" this gives "Datensatz 42 mit Schlüssel 'A7'
        // von Tabelle 'students'", then an empty line.
        text += QStringLiteral(" von Tabelle '") + values->ValueOfName(QStringLiteral("table_name")).StringValue() +
                QLatin1Char('\'') + lineEnd + lineEnd;
    }

    // Each name is also the printed label, so this order is the output order.
    static const char* const kIds[] = {"addressid",  "classid",   "communityid", "groupid",
                                       "semesterid", "subjectid", "studentid"};
    for (const char* id : kIds) {
        const QString name = QString::fromLatin1(id);
        const Variant value = values->ValueOfName(name);
        if (value.Int64Value() > 0)
            text += name + QStringLiteral(": ") + value.StringValue() + lineEnd;
    }

    // Kept out of the loop because its line carries the note on which user triggered the entry.
    const Variant teacher = values->ValueOfName(QStringLiteral("teacherid"));
    if (teacher.Int64Value() > 0)
        text += QStringLiteral("teacherid: ") + teacher.StringValue() +
                QStringLiteral("  (ausgelöst durch diesen Benutzer)") + lineEnd;
    return text;
}

}  // namespace modSharedFunctions
