/*
 * Replaces a fixed set of placeholders in a text with their terms; Begriff returns its term
 * unchanged.
 */
#include "CData.h"

QString CData::Begriff(const QString& term) const { return term; }

QString CData::Solve(const QString& text, const QString&) const {
    static const struct {
        const char16_t* placeholder;
        const char16_t* term;
    } terms[] = {
        {u"[adresse.sel.g]", u"Schule/Geschäft"},
        {u"[adresse.sel.p]", u"Privat"},
        {u"[begriff.erzm]", u"Erz M"},
        {u"[begriff.erzw]", u"Erz W"},
    };
    // Works on a copy, so the caller's text is left untouched.
    QString result = text;
    for (const auto& t : terms)
        result.replace(QString::fromUtf16(t.placeholder), QString::fromUtf16(t.term), Qt::CaseInsensitive);
    return result;
}
