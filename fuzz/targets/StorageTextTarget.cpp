/*
 * Fuzz target that feeds arbitrary UTF-8 text to each modConvert reader and checks that the value
 * it yields survives a write and a second read unchanged. It covers integers, finite floats,
 * dates, colours, booleans and hex bytes. The raw text itself need not round-trip, only the parsed
 * value. Each mismatch goes to Fail with a message from Describe, and the function always returns
 * 0.
 */
#include <QString>
#include <cmath>

#include "FuzzTargets.h"
#include "core/text/modConvert.h"

namespace FuzzTargets {

namespace {
// Builds the failure message from the kind, the raw input and a detail, e.g. "storage text colour:
// input "…", " followed by the written colour text.
std::string Describe(const char* what, const QString& input, const QString& detail) {
    return std::string("storage text ") + what + ": input \"" + input.toStdString() + "\", " + detail.toStdString();
}
}  // namespace

int StorageTexts(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    const qint64 integer = modConvert::AlphaToInt(text);
    if (const qint64 back = modConvert::AlphaToInt(modConvert::IntToAlpha(integer)); back != integer)
        Fail(Describe("integer", text, QStringLiteral("%1 read back as %2").arg(integer).arg(back)));

    const double number = modConvert::AlphaToFloat(text);
    // NaN and infinities are skipped; NaN never equals itself, so it would fail every time.
    if (std::isfinite(number)) {
        // Values closer to zero than a millionth are written as "0".
        const double expected = std::fabs(number * 1000000.0) < 1.0 ? 0.0 : number;
        const QString written = modConvert::FloatToAlpha(number);
        // Exact comparison: the written text must carry enough digits to restore the very same
        // double.
        if (const double back = modConvert::AlphaToFloat(written); back != expected)
            Fail(Describe("float", text, written + QStringLiteral(" read back as %1").arg(back, 0, 'g', 17)));
    }

    const DateRef date = modConvert::AlphaToDateTime(text);
    // The date reader must return an object for every input, even text it cannot parse.
    if (!date) {
        Fail(Describe("date", text, QStringLiteral("no date object")));
    } else {
        const QString written = modConvert::DateTimeToAlpha(date);
        const DateRef back = modConvert::AlphaToDateTime(written);
        // Dates up to 1904-01-01 are written as "", which reads as the zero date.
        const double expected = date->TotalSeconds() > 0 ? date->TotalSeconds() : 0.0;
        if (!back || back->TotalSeconds() != expected)
            Fail(Describe("date", text, written + QStringLiteral(" read back to another date")));
    }

    const Color colour = modConvert::AlphaToColor(text);
    if (modConvert::AlphaToColor(modConvert::ColorToAlpha(colour)) != colour)
        Fail(Describe("colour", text, modConvert::ColorToAlpha(colour)));

    const bool flag = modConvert::AlphaToBoolean(text);
    if (modConvert::AlphaToBoolean(modConvert::BooleanToAlpha(flag)) != flag)
        Fail(Describe("boolean", text, modConvert::BooleanToAlpha(flag)));

    const QByteArray bytes = modConvert::HexStringToBinary(text);
    // Both output styles, plain and spaced, must read back, so the reader has to accept spaced hex
    // too.
    for (const bool spaced : {false, true}) {
        const QString written = modConvert::BinaryToHexString(bytes, spaced);
        if (modConvert::HexStringToBinary(written) != bytes)
            Fail(Describe("hex bytes", text, written));
    }
    return 0;
}

}  // namespace FuzzTargets
