#pragma once

// The file scheme of bench/make_settings_file.py, shared by the whole-process
// programs: section and key names, and what kind each key holds.

#include <QLatin1Char>
#include <QString>
#include <QFile>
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
    // The file as another instance saved it since this one's load: renamed
    // over the file between the reads and the change (empty: none).
    QString changedByOther;
};

// program FILE KEYS [SECTIONS [CHANGED_BY_OTHER]]
inline Arguments Parse(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE KEYS [SECTIONS]\n", argv[0]);
        std::exit(2);
    }
    Arguments arguments;
    arguments.path = QString::fromLocal8Bit(argv[1]);
    if (argc > 3)
        arguments.sections = std::atoi(argv[3]);
    if (argc > 4)
        arguments.changedByOther = QString::fromLocal8Bit(argv[4]);
    arguments.keysPerSection = std::atoi(argv[2]) / arguments.sections;
    return arguments;
}

// Another instance's save by rename, after this one's load: its save then
// meets a changed file. Nothing when none is given.
inline void SaveOfAnother(const Arguments& arguments) {
    if (arguments.changedByOther.isEmpty())
        return;
    if (std::rename(QFile::encodeName(arguments.changedByOther).constData(),
                    QFile::encodeName(arguments.path).constData()) != 0) {
        std::perror("rename");
        std::exit(1);
    }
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
