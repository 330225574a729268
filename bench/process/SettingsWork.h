#pragma once

// The file scheme of bench/make_settings_file.py, shared by the whole-process
// programs: section and key names, and what kind each key holds.

#include <QLatin1Char>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace SettingsWork {

enum class Kind { Count, Flag, Text, Number };

inline Kind KindOf(int key) {
    return Kind((key - 1) % 4);
}

inline QString SectionName(int section) {
    return QStringLiteral("Mandant_%1").arg(section, 4, 10, QLatin1Char('0'));
}

inline QString KeyName(int key) {
    static const char* const kinds[] = {"Anzahl", "Aktiv", "Text", "Wert"};
    return QString::fromLatin1(kinds[(key - 1) % 4]) + QStringLiteral("_%1").arg(key, 3, 10, QLatin1Char('0'));
}

struct Arguments {
    QString path;
    int sections = 800;
    int keysPerSection = 0;
};

// program FILE KEYS [SECTIONS]
inline Arguments Parse(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE KEYS [SECTIONS]\n", argv[0]);
        std::exit(2);
    }
    Arguments arguments;
    arguments.path = QString::fromLocal8Bit(argv[1]);
    if (argc > 3)
        arguments.sections = std::atoi(argv[3]);
    arguments.keysPerSection = std::atoi(argv[2]) / arguments.sections;
    return arguments;
}

// One line for scripts/bench: the checksum and the phases in milliseconds.
// load_ms is a lazy load on both sides (the file read and split into its
// sections; a section's keys are parsed when it is first used, inside
// read_ms), so load_read_ms, the load plus all typed reads, is the figure to
// compare.
inline void Report(long long checksum, double load, double read, double save) {
    std::printf("checksum=%lld load_ms=%.3f read_ms=%.3f load_read_ms=%.3f save_ms=%.3f\n", checksum, load, read,
                load + read, save);
}

}  // namespace SettingsWork
