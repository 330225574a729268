// Web-service answers of 0.5, 1 and 2 MB converted into named values, beside
// the parser alone on the same bytes:
//   JSON  JSON_ParseToNamedValues (what the web client does with a JSON
//         answer)  against  nlohmann::json::parse into its own item
//   XML   modXml::XML_ReadChildAsNamedValues (the envelope's service data)
//         against  a QXmlStreamReader pass over every token of the same text
// One benchmark per format and size runs both sides in alternating rounds
// (A B A B ..., kRounds each) and reports per side the median, minimum and
// maximum in milliseconds, and median(conversion) / median(parser).

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QXmlStreamReader>
#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/values/modJSON.h"
#include "net/services/modXml.h"

namespace {

constexpr int kRounds = 11;

// A wide answer: one object of records, each with texts, numbers, a list and
// a nested object, plus a few long chains of nested objects.
QByteArray JsonAnswer(qint64 bytes) {
    QByteArray text = "{";
    for (int i = 0; text.size() < bytes; ++i) {
        if (i % 500 == 0) {
            text += "\"chain" + QByteArray::number(i) + "\":";
            for (int d = 0; d < 30; ++d) text += "{\"n\":" + QByteArray::number(d) + ",\"next\":";
            text += "null" + QByteArray(30, '}') + ",";
        }
        text += "\"record" + QByteArray::number(i) + "\":{\"id\":" + QByteArray::number(i) +
                ",\"name\":\"Schüler " + QByteArray::number(i) + "\",\"score\":" + QByteArray::number(i * 0.25) +
                ",\"active\":true,\"groups\":[1,2,3],\"tags\":[\"a\",\"b\"],\"address\":{\"city\":\"Köln\",\"zip\":" +
                QByteArray::number(50000 + i % 999) + "}},";
    }
    text.chop(1);
    return text + "}";
}

// The same shape as the envelope's XML: records with texts, a list and a
// nested element, plus a few chains nested 30 deep.
QString XmlAnswer(qint64 bytes) {
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r><serviceData version=\"1\">");
    for (int i = 0; text.size() < bytes; ++i) {
        if (i % 500 == 0)
            text += QStringLiteral("<chain><n>1</n>").repeated(30) + QStringLiteral("</chain>").repeated(30);
        text += QStringLiteral("<record><id>%1</id><name>Schüler %1</name><active>True</active>"
                               "<groups><item>1</item><item>2</item><item>3</item></groups>"
                               "<address><city>Köln</city><zip>%2</zip></address></record>")
                    .arg(i)
                    .arg(50000 + i % 999);
    }
    return text + QStringLiteral("</serviceData></r>");
}

struct Figures {
    double median = 0, minimum = 0, maximum = 0;
};

Figures Summary(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

// Runs both sides in alternating rounds and reports them as counters.
void Compare(benchmark::State& state, const std::function<bool()>& conversion, const std::function<bool()>& parser) {
    for (auto _ : state) {
        std::vector<double> a, b;
        for (int round = 0; round < kRounds; ++round) {
            // Which side starts alternates too, so neither always runs on a
            // cache the other warmed.
            for (int side = 0; side < 2; ++side) {
                const bool first = (side == 0) == (round % 2 == 0);
                QElapsedTimer timer;
                timer.start();
                const bool ok = first ? conversion() : parser();
                const double ms = double(timer.nsecsElapsed()) / 1e6;
                if (!ok) {
                    state.SkipWithError("a side failed");
                    return;
                }
                (first ? a : b).push_back(ms);
            }
        }
        const Figures conv = Summary(a), parse = Summary(b);
        state.counters["conv_ms"] = conv.median;
        state.counters["conv_min"] = conv.minimum;
        state.counters["conv_max"] = conv.maximum;
        state.counters["parse_ms"] = parse.median;
        state.counters["parse_min"] = parse.minimum;
        state.counters["parse_max"] = parse.maximum;
        state.counters["ratio"] = conv.median / parse.median;
    }
}

void BM_JsonAnswer(benchmark::State& state) {
    const QByteArray text = JsonAnswer(state.range(0));
    Compare(
        state,
        [&] {
            CNamedValuesRef values;
            return modJSON::JSON_ParseToNamedValues(text.constData(), text.size(), 64, &values) ==
                       modJSON::ParseResult::Ok &&
                   values->Count() > 0;
        },
        [&] {
            const nlohmann::json parsed = nlohmann::json::parse(text.constData(), text.constData() + text.size());
            return parsed.size() > 0;
        });
    state.counters["bytes"] = double(text.size());
}

void BM_XmlAnswer(benchmark::State& state) {
    const QString text = XmlAnswer(state.range(0));
    Compare(
        state,
        [&] {
            const auto values = modXml::XML_ReadChildAsNamedValues(text, QStringLiteral("serviceData"));
            return values && *values && (*values)->Count() > 0;
        },
        [&] {
            QXmlStreamReader reader(text);
            qint64 tokens = 0;
            while (!reader.atEnd()) {
                reader.readNext();
                ++tokens;
            }
            return !reader.hasError() && tokens > 0;
        });
    state.counters["bytes"] = double(text.toUtf8().size());
}

BENCHMARK(BM_JsonAnswer)->Arg(500000)->Arg(1000000)->Arg(2000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlAnswer)->Arg(500000)->Arg(1000000)->Arg(2000000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
