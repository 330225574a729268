// The same whole-process settings work as settings_store.cpp through
// QSettings in INI format (Qt reads and writes the file as UTF-8: the Mac
// Roman umlauts become one replacement character each, so text lengths and
// the checksum stay the same).

#include <QElapsedTimer>
#include <QSettings>

#include "SettingsWork.h"

int main(int argc, char** argv) {
    using namespace SettingsWork;
    const Arguments arguments = Parse(argc, argv);
    QElapsedTimer clock;
    clock.start();

    QSettings settings(arguments.path, QSettings::IniFormat);
    settings.contains(QStringLiteral("x"));  // the lazy load: the file read, its sections found
    const double load = clock.nsecsElapsed() / 1e6;

    long long checksum = 0;
    for (int s = 1; s <= arguments.sections; ++s) {
        const QString section = SectionName(s) + u'/';
        for (int k = 1; k <= arguments.keysPerSection; ++k) {
            const QVariant value = settings.value(section + KeyName(k));
            switch (KindOf(k)) {
                case Kind::Count:
                case Kind::Number:
                    checksum += value.toLongLong();
                    break;
                case Kind::Flag:
                    checksum += value.toBool() ? 1 : 0;
                    break;
                case Kind::Text:
                    checksum += value.toString().size();
                    break;
            }
        }
    }
    const double read = clock.nsecsElapsed() / 1e6 - load;

    SaveOfAnother(arguments);
    settings.setValue(SectionName(1) + u'/' + KeyName(1), 4711);
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        std::fprintf(stderr, "sync failed\n");
        return 1;
    }
    Report(checksum, load, read, clock.nsecsElapsed() / 1e6 - load - read);
    return 0;
}
