#include "core/text/modFormat.h"

#include <QLocale>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <mutex>
#include <string_view>

#include "core/text/modExtends.h"
#include "core/text/modStrings.h"
#include "core/values/Date.h"
#include "core/values/Environment.h"
#include "core/values/TextBasics.h"

namespace modFormat {

namespace {

// One value learned from the system once per process. An empty value counts
// as "not found yet" and is looked for again at the next call. The value is
// written only under the lock and before `known` is raised, and never again
// until a reset, so a reader that sees `known` reads a finished value.
struct Learned {
    std::mutex mutex;
    std::atomic<bool> known{false};
    QString value;

    template <typename Find>
    QString get(Find find) {
        if (known.load(std::memory_order_acquire)) {
            return value;
        }
        std::lock_guard<std::mutex> lock(mutex);
        if (known.load(std::memory_order_relaxed)) {
            return value;
        }
        QString found = find();
        if (!found.isEmpty()) {
            value = found;
            known.store(true, std::memory_order_release);
        }
        return found;
    }

    void reset() {
        std::lock_guard<std::mutex> lock(mutex);
        known.store(false, std::memory_order_release);
        value.clear();
    }
};

Learned gSeparatorDate;
Learned gSeparatorTime;
Learned gSeparatorDezimal;
Learned gSeparatorThousand;
Learned gMaskDate;

// The first of the candidates that occurs exactly twice in the sample.
QString separatorOccurringTwice(const QString& sample, std::initializer_list<const char*> candidates) {
    for (const char* candidate : candidates) {
        const QString sep = QString::fromLatin1(candidate);
        if (modStrings::CountString(sample, sep) == 2) {
            return sep;
        }
    }
    return QString();
}

QString findDateMask() {
    const QString s = modExtends::ShortDateNB(Date(2010, 4, 5));
    const QString sep = Format_Separator_Date();
    // Without a separator the probes below match single digits anywhere
    // ("2010. 04. 05." would give "DDDMMM"), and such a mask would be kept for
    // good; so no separator means no mask, looked for again next time.
    if (sep.isEmpty()) {
        return QString();
    }
    // The tests look at a fixed number of characters, so with an empty
    // separator "5" + sep is compared with the first two characters and fails.
    auto starts = [&](qsizetype count, const QString& probe) {
        return s.left(count).compare(probe, Qt::CaseInsensitive) == 0;
    };
    auto ends = [&](qsizetype count, const QString& probe) {
        return s.right(count).compare(probe, Qt::CaseInsensitive) == 0;
    };
    // "Found at a position after the first": at index 1 or later.
    auto inside = [&](const QString& probe) { return s.indexOf(probe, 1, Qt::CaseInsensitive) >= 1; };

    QString mask;
    auto add = [&](bool holds, const char* token) {
        if (holds) {
            mask = modStrings::AddString(mask, QString::fromLatin1(token), sep);
        }
    };
    add(starts(2, u"5" + sep), "D");
    add(starts(3, u"05" + sep), "DD");
    add(starts(2, u"4" + sep), "M");
    add(starts(3, u"04" + sep), "MM");
    add(starts(3, u"10" + sep), "YY");
    add(starts(5, u"2010" + sep), "YYYY");
    add(inside(sep + u"5" + sep), "D");
    add(inside(sep + u"05" + sep), "DD");
    add(inside(sep + u"4" + sep), "M");
    add(inside(sep + u"04" + sep), "MM");
    add(ends(2, sep + u"5"), "D");
    add(ends(3, sep + u"05"), "DD");
    add(ends(3, sep + u"10"), "YY");
    add(ends(5, sep + u"2010"), "YYYY");
    return mask;
}

// Writes |value| with `places` decimals (rounded to nearest, exact decimal of
// the binary value), the integer digits grouped by threes with `thousand` when
// `group` is set, and a minus sign for a negative value that does not show as
// zero.
QString writeNumber(double value, int places, bool group, const QString& dezimal, const QString& thousand) {
    // Finite doubles need at most 309 integer digits; places is at most 100.
    char buffer[512];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, std::abs(value), std::chars_format::fixed, places);
    if (written.ec != std::errc()) {
        return QString::number(value, 'f', places);
    }
    const std::string_view plain(buffer, static_cast<size_t>(written.ptr - buffer));
    const size_t point = plain.find('.');
    const std::string_view integer = plain.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : plain.substr(point + 1);
    const bool showsZero = plain.find_first_of("123456789") == std::string_view::npos;

    QString text;
    text.reserve(static_cast<qsizetype>(plain.size() + integer.size() / 3 * thousand.size() + dezimal.size() + 1));
    if (value < 0 && !showsZero) {
        text += u'-';
    }
    const bool grouping = group && integer.size() > 3;
    const size_t lead = integer.size() % 3;
    for (size_t i = 0; i < integer.size(); ++i) {
        if (grouping && i > 0 && (i + 3 - lead) % 3 == 0) {
            text += thousand;
        }
        text += QLatin1Char(integer[i]);
    }
    if (places > 0) {
        text += dezimal;
        text += QLatin1StringView(fraction.data(), static_cast<qsizetype>(fraction.size()));
    }
    return text;
}

}  // namespace

QString Format_Separator_Date() {
    return gSeparatorDate.get([] { return separatorOccurringTwice(modExtends::ShortDateNB(Date()), {".", "/", "-"}); });
}

QString Format_Separator_Time() {
    return gSeparatorTime.get([] { return separatorOccurringTwice(modExtends::LongTimeNB(Date()), {":", "-"}); });
}

QString Format_Separator_Dezimal() {
    return gSeparatorDezimal.get([] {
        // 1.5 with at most two decimals: "1.5" or "1,5"; the separator is its
        // second character.
        const QString sample = Environment::Locale().toString(1.5, 'f', 1);
        return sample.size() >= 2 ? sample.mid(1, 1) : QStringLiteral(".");
    });
}

QString Format_Separator_Thousand() {
    return gSeparatorThousand.get([] {
        // 1000 grouped: "1.000", "1,000", "1'000"; a system that groups
        // nothing writes "1000" and gets "'".
        const QString sample = Environment::Locale().toString(qlonglong(1000));
        return sample.size() == 5 ? sample.mid(1, 1) : QStringLiteral("'");
    });
}

QString Format_Mask_Date() {
    return gMaskDate.get(findDateMask);
}

bool Format_Mask_DateIsEuropean() {
    const QString mask = Format_Mask_Date();
    return mask.startsWith(u'D') && mask.endsWith(u"YY");
}

QString Format_Float(double value, qint64 decimals, bool grouped) {
    if (!std::isfinite(value)) {
        return QString::number(value);
    }
    if (decimals == 0) {
        value = std::round(value);
    }
    switch (decimals) {
        case 10:
            decimals = -1;
            break;
        case 12:
            decimals = 1;
            break;
        case 13:
        case 14:
        case 15:
            decimals = 2;
            break;
        case 18:
            decimals = 3;
            break;
        default:
            break;
    }
    decimals = std::clamp<qint64>(decimals, -100, 100);

    const bool group = grouped && std::abs(value) >= 1000;
    int places = 0;
    if (decimals > 0) {
        places = static_cast<int>(decimals);
    } else if (decimals < 0 && value != std::trunc(value)) {
        places = static_cast<int>(-decimals);
    }
    const QString dezimal = Format_Separator_Dezimal();
    QString text = writeNumber(value, places, group, dezimal, group ? Format_Separator_Thousand() : QString());
    if (decimals < 0 && text.contains(dezimal)) {
        text = modStrings::RemoveRightChars(text, QStringLiteral("0"));
    }
    return modStrings::RemoveRightChar(text, dezimal, true);
}

QString Format_Filesize(quint64 bytes) {
    if (bytes < 1000) {
        return QString::number(bytes) + QStringLiteral(" Bytes");
    }
    const double k = static_cast<double>(bytes) / 1024.0;
    QString number;
    QString unit;
    if (k < 1000) {
        number = Format_Float(k, 1, true);
        unit = QStringLiteral(" KB");
    } else {
        const double m = k / 1024.0;
        if (m < 1000) {
            number = Format_Float(m, 1, true);
            unit = QStringLiteral(" MB");
        } else {
            number = Format_Float(m / 1024.0, 1, true);
            unit = QStringLiteral(" GB");
        }
    }
    if (number.endsWith(u".0")) {
        number.chop(2);
    }
    return number + unit;
}

static_assert(Format_StringSortType == TextBasics::kDefaultSortMode, "the value lists sort with the same default");

QString Format_StringSortValue(const QString& text, qint64 mode) {
    return TextBasics::StringSortValue(text, mode == -1 ? Format_StringSortType : mode);
}

void Format_ResetLearned() {
    gSeparatorDate.reset();
    gSeparatorTime.reset();
    gSeparatorDezimal.reset();
    gSeparatorThousand.reset();
    gMaskDate.reset();
}

}  // namespace modFormat
