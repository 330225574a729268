#include <QByteArray>
#include <QString>

#include "FuzzTargets.h"
#include "settings/CSettingsIni.h"

namespace FuzzTargets {

namespace {

struct Mode {
    const char* name;
    bool windowsAnsi;
    bool ansiOrUtf8;
};
constexpr Mode kModes[] = {{"default", false, false}, {"WindowsANSI", true, false}, {"WindowsANSIorUTF8", false, true}};

void Configure(CSettingsIni& store, const Mode& mode) {
    store.WindowsANSI = mode.windowsAnsi;
    store.WindowsANSIorUTF8 = mode.ansiOrUtf8;
}

std::string Describe(const Mode& mode, const char* what, const QString& detail = QString()) {
    return std::string("ini ") + mode.name + ": " + what + (detail.isEmpty() ? "" : " (" + detail.toStdString() + ")");
}

// The sections in the order a save writes them: the one with the empty name
// first, the others in store order.
QStringList WrittenOrder(CSettings& store) {
    QStringList names;
    bool emptyName = false;
    for (qint64 i = 0; i < store.Section_Count(); ++i) {
        const QString name = store.Section_Name(i);
        if (name.isEmpty())
            emptyName = true;
        else
            names << name;
    }
    if (emptyName)
        names.prepend(QString());
    return names;
}

// Equal stores: the same sections in written order, each with the same items
// (keys and texts exactly, in order).
bool SameStores(CSettings& expected, CSettings& actual, QString& difference) {
    const QStringList names = WrittenOrder(expected);
    const QStringList actualNames = WrittenOrder(actual);
    if (names != actualNames) {
        difference = QStringLiteral("sections [%1] against [%2]").arg(names.join(u'|'), actualNames.join(u'|'));
        return false;
    }
    for (const QString& name : names) {
        const CListedValuesRef a = expected.Section_Find(name);
        const CListedValuesRef b = actual.Section_Find(name);
        if (!a || !b || a->Count() != b->Count()) {
            difference = QStringLiteral("item count of [%1]").arg(name);
            return false;
        }
        for (qint64 j = 0; j < a->Count(); ++j) {
            if (a->Name(j) != b->Name(j) || a->Value(j).StringValue() != b->Value(j).StringValue()) {
                difference = QStringLiteral("[%1] item %2: %3=%4 against %5=%6")
                                 .arg(name)
                                 .arg(j)
                                 .arg(a->Name(j), a->Value(j).StringValue(), b->Name(j), b->Value(j).StringValue());
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int IniRoundTrip(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the mode ("0", "1", "2" in the corpus files), the
    // rest is the file.
    const Mode& mode = kModes[data[0] % 3];
    const QByteArray input(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    const bool startsWithMark = input.startsWith("\xEF\xBB\xBF");
    CSettingsIni first;
    Configure(first, mode);
    first.Load_FromBytes(input);
    QByteArray saved;
    // Everything a file holds can be written back.
    if (first.SaveAll_ToBytes(saved) < 0) {
        Fail(Describe(mode, "first save refused", first.SaveErrorText()));
        return 0;
    }
    CSettingsIni second;
    Configure(second, mode);
    second.Load_FromBytes(saved);
    QString difference;
    // UTF-8 read into an 8-bit mode loses what the mode cannot hold on
    // the first save; from then on nothing changes.
    const bool lossy = startsWithMark && !mode.ansiOrUtf8;
    if (!lossy && !SameStores(first, second, difference))
        Fail(Describe(mode, "store changed by save and load", difference));
    QByteArray savedAgain;
    if (second.SaveAll_ToBytes(savedAgain) < 0) {
        Fail(Describe(mode, "second save refused", second.SaveErrorText()));
        return 0;
    }
    if (!lossy) {
        if (savedAgain != saved)
            Fail(Describe(mode, "second save wrote other bytes"));
        return 0;
    }
    // Lossy first save: texts that became "?" may have merged keys, so the
    // fixed point starts one round later.
    CSettingsIni third;
    Configure(third, mode);
    third.Load_FromBytes(savedAgain);
    if (!SameStores(second, third, difference))
        Fail(Describe(mode, "store changed by the second save and load", difference));
    QByteArray savedThird;
    if (third.SaveAll_ToBytes(savedThird) < 0 || savedThird != savedAgain)
        Fail(Describe(mode, "third save wrote other bytes"));
    return 0;
}

}  // namespace FuzzTargets
