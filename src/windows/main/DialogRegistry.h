#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Where the main window finds the dialog of a row key.
//
// The settings and task dialogs live in libraries above the main window
// (dialogs/settings, dialogs/tasks), so the window cannot name them. Instead
// each dialog library registers, once at start-up, one factory per row key it
// serves; the main window looks the key up when a row is opened and shows
// whatever the factory answers with modPVDialogs::Dialog_Show.
//
// How a dialog library registers its dialogs (one function per library,
// called by the program's entry before the main window opens):
//
//     #include "windows/main/DialogRegistry.h"
//
//     void RegisterSettingsDialogs() {
//         DialogRegistry::Settings().Register(QStringLiteral("enable"),
//             [](const QString&) { return dlgSettings_Enable(); });
//         ...
//     }
//
// A factory answers the dialog's shared instance (the open window of its
// class, or a new one) and nullptr when it cannot make one; the key it was
// looked up with is passed along, so one factory can serve several keys (the
// script editor of the task page takes its section from it).
//
// The two tables:
//  - Settings(): the rows of the page "Einstellungen" and the solution link
//    of the overview ("enable", "sv", "db", "hosting", "mail", ...).
//  - Tasks(): the rows of the page "Eigenständige Aufgaben" and "new" for the
//    creation of a task ("task", "mail", "path", "script_before", ...).
//
// Keys are compared without regard to letter case. A key without a factory
// opens nothing; the window then behaves as for an unknown key. Registering a
// key again replaces its factory. Main thread only.
class DialogRegistry final {
public:
    using Factory = std::function<QWidget*(const QString& key)>;

    static DialogRegistry& Settings();
    static DialogRegistry& Tasks();

    void Register(const QString& key, Factory factory);
    // Removes the key's factory (tests); unknown keys are ignored.
    void Unregister(const QString& key);
    void Clear();

    bool Contains(const QString& key) const;
    // The registered keys, lower-cased, in order of first registration.
    QStringList Keys() const;
    // The dialog for the key: the factory's answer, nullptr without one.
    QWidget* Dialog(const QString& key) const;

private:
    DialogRegistry() = default;
    struct Entry {
        QString Key;
        Factory Make;
    };
    const Entry* Find(const QString& key) const;
    QList<Entry> eaEntries;
};
