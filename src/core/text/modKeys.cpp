#include "modKeys.h"

#include <QRegularExpression>
#include <atomic>
#include <cmath>
#include <limits>

#include "modConvert.h"
#include "modRandom.h"
#include "modStrings.h"

namespace modKeys {

namespace {

// Running number of the keys made so far. Shared by every thread: each new key
// reserves its number atomically, so two keys never carry the same counter.
std::atomic<qint64> giKey_Counter{0};

// Put in front of every new key. Nothing in the program sets it.
const QString& keyPrefix() {
    static const QString prefix;
    return prefix;
}

// Minute and second divided by this make each code cover about two units, so
// they fit the 36 digits of the alphabet; the week count likewise fits A..Z.
constexpr double kSpread = 2.12;

QString removeAll(QString text, std::initializer_list<const char16_t*> parts) {
    for (const char16_t* part : parts) text.remove(QString::fromUtf16(part));
    return text;
}

}  // namespace

QString Key_Code(qint64 code, bool lowerCase) {
    // The absolute value without overflow for the smallest Int64.
    const quint64 magnitude = code < 0 ? quint64(0) - quint64(code) : quint64(code);
    if (magnitude >= 10 && magnitude <= 35)
        return QString(QChar(u'A' + char16_t(magnitude - 10)));
    if (lowerCase && magnitude >= 36 && magnitude <= 61)
        return QString(QChar(u'a' + char16_t(magnitude - 36)));
    if (magnitude <= quint64(std::numeric_limits<qint64>::max()))
        return modConvert::IntToAlpha(qint64(magnitude));
    return QString::number(magnitude);
}

QString Key_New(const Date& at, qint64 random1, qint64 random2, qint64 random3, qint64 counter) {
    const auto week = static_cast<char16_t>(std::lround(at.WeekOfYear() / kSpread));
    QString key = keyPrefix();
    key += Key_Code(qint64(at.Year()) - 2005, false);
    key += QChar(char16_t(u'A' + week));
    key += Key_Code(at.Month(), false);
    key += Key_Code(at.Day(), false);
    key += Key_Code(at.Hour(), false);
    key += Key_Code(qint64(at.Minute() / kSpread), false);
    key += Key_Code(qint64(at.Second() / kSpread), false);
    key += Key_Code(random1, false);
    key += Key_Code(random2, false);
    key += Key_Code(random3, false);
    key += Key_Code(counter, false);
    return key.left(kMaxNewKeyLength).toUpper();
}

qint64 Key_Counter() {
    return giKey_Counter.load();
}

namespace {

QString newKey() {
    modRandom::Generator& random = modRandom::Randomizer();
    const qint64 r1 = random.InRange(0, 35);
    const qint64 r2 = random.InRange(0, 35);
    const qint64 r3 = random.InRange(0, 35);
    const qint64 counter = giKey_Counter.fetch_add(1);
    const DateRef now = Date::Now();
    return Key_New(*now, r1, r2, r3, counter);
}

}  // namespace

QString Key_Generate(const QString& text) {
    QString key = text;
    if (!key.isEmpty() && key.contains(u'[') && key.contains(u']'))
        key.clear();
    if (!key.isEmpty())
        key = removeAll(key, {u" ", u".", u",", u":", u";", u"/", u"|", u"\\", u"'"});

    if (key.isEmpty())
        key = newKey();
    else
        key = key.toUpper();
    key = Key_Trim(key, false);

    // A text of white space, quotes or line ends only is cleaned to nothing:
    // callers rely on a key that is never empty, so it gets a new key as well.
    if (key.isEmpty())
        key = Key_Trim(newKey(), false);
    return key.left(kMaxKeyLength);
}

QString Key_Trim(const QString& text, bool strict) {
    static const QRegularExpression whiteSpace(QStringLiteral("[\\s\\x{A0}]+"));

    QString key = text;
    key.remove(u'\r');
    key.remove(u'\n');
    key.remove(u' ');
    key = key.trimmed();
    if (key.isEmpty())
        return QString();
    key.remove(whiteSpace);
    key = removeAll(key, {u"´", u"`", u"‘", u"’", u"'", u"\""});
    key = modStrings::ReplaceUmlaute(key, false, false, true);
    key = key.toUpper();
    key = removeAll(key, {u"/", u"\\", u"|"});
    key.replace(u'ß', QStringLiteral("ss"));
    if (strict)
        key = removeAll(key, {u"!", u"%", u"§", u"-"});
    return key.trimmed();
}

}  // namespace modKeys
