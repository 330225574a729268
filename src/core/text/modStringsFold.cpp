// Umlaut and accent folding of modStrings.
//
// The folding is defined on Windows-1252 text, where every letter concerned is
// one byte and replacements compare byte for byte. Inside, text is held as
// characters; "converting to Windows-1252" here means reducing the text to the
// characters the code page holds ("?" for the others). Since the code page maps
// each of its characters to exactly one byte, exact character replacement on
// the reduced text gives the same text as byte replacement on its bytes.

#include "core/text/modStrings.h"
#include "core/values/TextBasics.h"

// The code page, the reduction to it and the fold table live in TextBasics,
// which the value lists share.

namespace modStrings {

namespace {

constexpr QChar kMarker(0x0001);

}  // namespace

QString Windows1252Text(const QString& text) {
    return TextBasics::Windows1252Text(text);
}

QByteArray WindowsLatin1Bytes(const QString& text) {
    return TextBasics::Windows1252Bytes(text);
}

QString ReplaceEgus(const QString& text, bool capitals) {
    if (text.isEmpty()) {
        return text;
    }
    QString result = text.normalized(QString::NormalizationForm_C);
    TextBasics::FoldAccents(result, capitals);
    return TextBasics::Windows1252Text(result);
}

QString ReplaceUmlaute(const QString& text, bool accents, bool singleLetters, bool capitals) {
    if (text.isEmpty()) {
        return text;
    }
    // Umlauts and accents touch disjoint letters, and the reduction to the code
    // page only turns letters it lacks into "?", which no step searches for;
    // so folding before the reduction gives the same text, and lets the
    // letters the code page lacks (Ě, ĝ, ...) fold as well.
    QString result = text.normalized(QString::NormalizationForm_C);
    TextBasics::FoldUmlauts(result, singleLetters, capitals);
    if (accents) {
        TextBasics::FoldAccents(result, true);
    }
    return TextBasics::Windows1252Text(result);
}

QString DecodeUmlaute(const QString& text) {
    if (text.isEmpty()) {
        return text;
    }
    // Groups in which u and e do not stand for ü, protected by the marker in
    // this order, exact case. "uell" goes before "duel", so "Duell" is caught
    // by the first and "duel" only catches a "duel" without a second l.
    static const struct {
        const char16_t* group;
        const char16_t* protectedForm;
    } kGroups[] = {
        {u"aue", u"au\u0001e"}, {u"Aue", u"Au\u0001e"}, {u"AUE", u"AU\u0001E"},   {u"eue", u"eu\u0001e"},
        {u"Eue", u"Eu\u0001e"}, {u"EUE", u"EU\u0001E"}, {u"uell", u"u\u0001ell"}, {u"duel", u"du\u0001el"},
    };
    QString result = text;
    for (const auto& g : kGroups) {
        result.replace(QString::fromUtf16(g.group), QString::fromUtf16(g.protectedForm), Qt::CaseSensitive);
    }
    result = TextBasics::Windows1252Text(result);

    static const struct {
        const char16_t* pair;
        char16_t umlaut;
    } kPairs[] = {
        {u"ae", u'ä'}, {u"oe", u'ö'}, {u"ue", u'ü'}, {u"Ae", u'Ä'}, {u"Oe", u'Ö'},
        {u"Ue", u'Ü'}, {u"AE", u'Ä'}, {u"OE", u'Ö'}, {u"UE", u'Ü'},
    };
    for (const auto& p : kPairs) {
        result.replace(QString::fromUtf16(p.pair), QString(QChar(p.umlaut)), Qt::CaseSensitive);
    }
    result.remove(kMarker);
    return result;
}

}  // namespace modStrings
