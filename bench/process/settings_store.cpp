// Whole-process settings work through the program's INI store: load the file,
// read every key typed, change one value, save (with a fourth argument onto
// the file as another instance saved it since the load: see SettingsWork.h).
// scripts/bench times the whole process and reads the phase times and the
// checksum this prints.

#include <QElapsedTimer>

#include "SettingsWork.h"
#include "settings/CSettingsIni.h"

int main(int argc, char** argv) {
    using namespace SettingsWork;
    const Arguments arguments = Parse(argc, argv);
    QElapsedTimer clock;
    clock.start();

    CSettingsIni store;
    store.Load(FolderItem(arguments.path));
    store.Section_Count();  // the lazy load: the file read, its sections found
    const double load = clock.nsecsElapsed() / 1e6;

    long long checksum = 0;
    for (int s = 1; s <= arguments.sections; ++s) {
        const QString section = SectionName(s) + u'=';
        for (int k = 1; k <= arguments.keysPerSection; ++k) {
            const QString address = section + KeyName(k);
            switch (KindOf(k)) {
                case Kind::Count:
                case Kind::Number:
                    checksum += store.AsInteger(address);
                    break;
                case Kind::Flag:
                    checksum += store.AsBoolean(address) ? 1 : 0;
                    break;
                case Kind::Text:
                    checksum += store.AsString(address).size();
                    break;
            }
        }
    }
    const double read = clock.nsecsElapsed() / 1e6 - load;

    SaveOfAnother(arguments);
    store.SetAsInteger(SectionName(1) + u'=' + KeyName(1), 4711);
    if (store.Save() < 0) {
        std::fprintf(stderr, "save failed\n");
        return 1;
    }
    Report(checksum, load, read, clock.nsecsElapsed() / 1e6 - load - read);
    return 0;
}
