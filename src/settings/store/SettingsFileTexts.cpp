/*
 * Builds every German message the settings file shows the user about its loads and saves. Each
 * function fills a fixed text with the names of the file, folder or companion and, where given, an
 * errno turned into text by modFiles::SystemErrorText. Some choose one of several reasons from an
 * enum, a Trust value or a flag. A few join pieces with +, so that each .arg fills only its own
 * piece. The functions hold no state and touch no files; the callers choose which text fits.
 */
#include "settings/store/SettingsFileTexts.h"

#include "system/FileHelpers.h"

namespace modSettingsFile::texts {

// The waiting time in this text is a fixed ten seconds; the function does not read LoadDeadlineMs.
QString LoadTimedOut(const QString& file) {
    return QStringLiteral("Die Einstellungsdatei „%1“ kann nicht gelesen werden: Ein anderer Vorgang schreibt sie "
                          "und ist seit über zehn Sekunden nicht fertig geworden. Bitte versuchen Sie es später "
                          "erneut.")
        .arg(file);
}

// Unreadable and LockRefused share one form: the file name first, then the errno as text from
// modFiles::SystemErrorText.
QString Unreadable(const QString& file, int error) {
    return QStringLiteral("Die Einstellungsdatei „%1“ kann nicht gelesen werden: %2")
        .arg(file, modFiles::SystemErrorText(error));
}

QString LockRefused(const QString& file, int error) {
    return QStringLiteral("Die Einstellungsdatei „%1“ kann nicht gesperrt werden: %2")
        .arg(file, modFiles::SystemErrorText(error));
}

// Names both the file and the folder whose open failed, with the errno text last.
QString FolderUnreadable(const QString& file, const QString& folder, int error) {
    return QStringLiteral("Die Einstellungsdatei „%1“ kann nicht gelesen werden, weil sich ihr Ordner „%2“ nicht "
                          "öffnen lässt: %3")
        .arg(file, folder, modFiles::SystemErrorText(error));
}

// A notice with no errno. It tells the user that the file is read without a lock, and saved only
// where it can be replaced as a whole.
QString ReadWithoutLocks(const QString& file) {
    return QStringLiteral("Das Dateisystem der Einstellungsdatei „%1“ gewährt keine Sperren: Andere Instanzen des "
                          "Programms können beim Laden und Speichern nicht ausgeschlossen werden. Die Datei wird "
                          "ohne Sperre gelesen und nur gespeichert, wo sie als Ganzes ersetzt werden kann.")
        .arg(file);
}

// The arguments go in the order folder, file, owner, because %1 in the text is the folder and %2
// the file; the parameter order is different. owner is a ready text, as LinkRule::OwnerText gives
// it.
QString FolderPlacedByOthers(const QString& file, const QString& folder, const QString& owner) {
    return QStringLiteral("Der Ordner „%1“ der Einstellungsdatei „%2“ gehört dem %3; auch andere können ihn an seine "
                          "Stelle gesetzt haben, weil sie einen Ordner darüber ändern können. Die Datei darin ist dann "
                          "vielleicht nicht die richtige, und was gespeichert wird (auch Kennwörter), lesen womöglich "
                          "andere. Bitte prüfen Sie den Ordner: In einem gemeinsamen Ordner mit dem Sticky-Bit (Modus "
                          "3775) können Mitglieder die Ordner anderer nicht umbenennen.")
        .arg(folder, file, owner);
}

// error is used only for Unfinished::Error; Locked and Readers give fixed reasons and ignore it.
// The chosen reason fills %3, after file and companion.
QString NotCompleted(const QString& file, const QString& companion, Unfinished why, int error) {
    QString reason;
    switch (why) {
    case Unfinished::Locked:
        reason = QStringLiteral("Eine andere Instanz des Programms hält die Datei gesperrt");
        break;
    case Unfinished::Readers:
        reason = QStringLiteral("Ein anderer Vorgang liest die Datei und ist seit über zehn Sekunden nicht fertig "
                                "geworden");
        break;
    case Unfinished::Error:
        reason = modFiles::SystemErrorText(error);
        break;
    }
    return QStringLiteral("Die Einstellungsdatei „%1“ konnte nicht aus „%2“ vervollständigt werden: %3. Ihr neuer "
                          "Inhalt wurde von dort gelesen; das nächste Laden vervollständigt die Datei.")
        .arg(file, companion, reason);
}

// Any Trust other than OthersMayChange gets the second reason: the companion comes from no user
// who may write the settings file.
QString MixNotice(const QString& file, const QString& companion, modCompanion::Trust trust) {
    const QString why = trust == modCompanion::Trust::OthersMayChange
                            ? QStringLiteral("auch Benutzer ihn ändern können, die die Einstellungsdatei nicht "
                                             "schreiben dürfen")
                            : QStringLiteral("er nicht von einem Benutzer stammt, der die Einstellungsdatei "
                                             "schreiben darf");
    return QStringLiteral("Die Einstellungsdatei „%1“ ist offenbar nur zum Teil geschrieben: „%2“ würde sie "
                          "vervollständigen, zählt aber nicht, weil %3. Die Datei wird gelesen, wie sie ist; "
                          "bitte prüfen Sie beide.")
        .arg(file, companion, why);
}

// For a load whose file kept being replaced by other files; ReplacedAllTheTime is the same message
// for a save.
QString ReplacedWhileLoading(const QString& file) {
    return QStringLiteral("Die Einstellungsdatei „%1“ wird fortwährend durch andere Dateien ersetzt und kann "
                          "nicht gelesen werden.")
        .arg(file);
}

// saving chooses the verb, "gespeichert" or "gelesen". why, from LinkRule::RefusalText, stands as
// its own sentence before the closing request to check the link.
QString LinkRefused(const QString& file, const QString& why, bool saving) {
    return QStringLiteral("Die Einstellungsdatei „%1“ wird nicht %2: Einem symbolischen Link auf dem Weg zu ihr wird "
                          "nicht gefolgt. %3 Bitte prüfen Sie den Link.")
        .arg(file, saving ? QStringLiteral("gespeichert") : QStringLiteral("gelesen"), why);
}

// The placeholders run %1 file, %2 verb, %3 folder, %4 link, %5 owner, and the argument list
// follows that order, not the parameter order.
QString LinkAppeared(const QString& file, const QString& link, const QString& owner, const QString& folder,
                     bool saving) {
    return QStringLiteral("Die Einstellungsdatei „%1“ wird nicht %2: An ihrer Stelle im Ordner „%3“ steht nun der "
                          "symbolische Link „%4“, der dem %5 gehört und erst nach der Prüfung des Weges dorthin "
                          "gesetzt wurde. Einem solchen Link wird nicht gefolgt. Bitte prüfen Sie den Link.")
        .arg(file, saving ? QStringLiteral("gespeichert") : QStringLiteral("gelesen"), folder, link, owner);
}

QString CompanionNotApplied(const QString& file, const QString& companion, NotApplied why) {
    // Only ForAnotherFile gets the first text. Every other NotApplied value gets the second: the
    // new settings were read from the companion, and only a user who may write the file can
    // complete it.
    if (why == NotApplied::ForAnotherFile)
        return QStringLiteral("Die Einstellungsdatei „%1“ wird gelesen, wie sie ist: „%2“ stammt von einer "
                              "unterbrochenen oder noch laufenden Speicherung neuerer Einstellungen, gehört nach "
                              "seinem Eintrag aber zu einer anderen Datei (etwa vor dem Kopieren des Ordners) und "
                              "wird nicht angewandt. Bitte prüfen Sie beide.")
            .arg(file, companion);
    return QStringLiteral("Die Einstellungsdatei „%1“ ist von einer unterbrochenen Speicherung nicht fertig "
                          "geschrieben: Gelesen wurden die neuen Einstellungen aus „%2“; vervollständigen kann die "
                          "Datei nur ein Benutzer, der sie schreiben darf.")
        .arg(file, companion);
}

// No errno here; the text says the companion holds both the old and the new settings and stays
// until the next save.
QString NeitherOldNorNew(const QString& file, const QString& companion) {
    return QStringLiteral("Die Einstellungsdatei „%1“ enthält nach einer fehlgeschlagenen Speicherung weder die "
                          "alten noch die neuen Einstellungen; sie wurde gelesen, wie sie ist. „%2“ enthält beide "
                          "und bleibt liegen, bis die Einstellungen wieder gespeichert werden.")
        .arg(file, companion);
}

QString NotAppliedPastReach(const QString& file, const QString& companion, bool torn, qint64 seconds) {
    // torn chooses both the state sentence and the extra sentence then; with torn false, then is
    // empty and the message goes straight on to the closing request. then has its %1 filled with
    // the companion before it goes in as %5. %3 occurs twice in the outer text, and the one
    // multi-argument arg call fills both with the companion. For example, seconds 600 puts "600"
    // in %4.
    const QString state = torn ? QStringLiteral("ist offenbar bei einer unterbrochenen Speicherung nur zum Teil "
                                                "geschrieben worden")
                               : QStringLiteral("enthält die Einstellungen von vor einer unterbrochenen Speicherung");
    const QString then = torn ? QStringLiteral(" Beim nächsten Speichern werden die Änderungen auf die alten "
                                               "Einstellungen aus „%1“ geschrieben.")
                                    .arg(companion)
                              : QString();
    return QStringLiteral("Die Einstellungsdatei „%1“ %2: „%3“ würde diese Speicherung vollenden, wird aber nicht "
                          "angewandt, weil die Datei mehr als %4 Sekunden danach geändert wurde und seither "
                          "überschrieben worden sein kann. Die Datei wurde gelesen, wie sie ist; „%3“ bleibt liegen, "
                          "bis die Einstellungen wieder gespeichert werden.%5 Bitte prüfen Sie beide.")
        .arg(file, state, companion, QString::number(seconds), then);
}

// NotAFile, OthersMayChange and any other Trust give three different phrases. The last two end in
// a comma so that they read correctly before "und wird nicht angetastet".
QString EntryInTheWay(const QString& entry, modCompanion::Trust trust) {
    const QString what = trust == modCompanion::Trust::NotAFile ? QStringLiteral("ist keine gewöhnliche Datei")
                         : trust == modCompanion::Trust::OthersMayChange
                             ? QStringLiteral("kann auch von Benutzern geändert werden, die die Einstellungsdatei "
                                              "nicht schreiben dürfen,")
                             : QStringLiteral("stammt nicht von einem Benutzer, der die Einstellungsdatei "
                                              "schreiben darf,");
    return QStringLiteral("Die Einstellungsdatei kann nicht gespeichert werden, weil „%1“ im Weg ist: Dieser "
                          "Eintrag %2 und wird nicht angetastet. Bitte prüfen und entfernen Sie ihn.")
        .arg(entry, what);
}

// error 0 stands for an entry that changed while it was being examined. Any other errno is shown
// in parentheses as the reason it could not be examined.
QString EntryNotExamined(const QString& entry, int error) {
    const QString why = error == 0 ? QStringLiteral("hat sich geändert, während er geprüft wurde,")
                                   : QStringLiteral("kann nicht geprüft werden (%1)")
                                         .arg(modFiles::SystemErrorText(error));
    return QStringLiteral("Die Einstellungsdatei kann nicht gespeichert werden, weil „%1“ im Weg ist: Dieser "
                          "Eintrag %2 und wird nicht angetastet. Bitte prüfen und entfernen Sie ihn.")
        .arg(entry, why);
}

// For an entry at the companion's name that is not a complete companion of this program; the text
// names only that entry.
QString NoCompanionInTheWay(const QString& entry) {
    return QStringLiteral("Die Einstellungsdatei kann nicht gespeichert werden, weil „%1“ im Weg ist: Dieser "
                          "Eintrag ist keine vollständige Begleitdatei dieses Programms und wird nicht angetastet. "
                          "Bitte prüfen und entfernen Sie ihn.")
        .arg(entry);
}

// Asks the user to retry in some minutes, because the companion may belong to a save of another
// version of the file that is still running.
QString OtherSaveRunning(const QString& companion) {
    return QStringLiteral("Die Einstellungsdatei kann gerade nicht gespeichert werden, weil „%1“ zu einer "
                          "Speicherung einer anderen Fassung der Datei gehört, die noch laufen kann. Bitte "
                          "versuchen Sie es in einigen Minuten erneut.")
        .arg(companion);
}

// %2, the companion, appears twice in the text, and the one arg call fills both.
QString CompanionNotAppliedInTheWay(const QString& file, const QString& companion) {
    return QStringLiteral("Die Einstellungsdatei „%1“ kann nicht gespeichert werden, weil „%2“ im Weg ist: Er "
                          "stammt von einer vor über zehn Minuten unterbrochenen Speicherung neuerer Einstellungen, "
                          "gehört nach seinem Eintrag aber zu einer anderen Datei (etwa vor dem Kopieren des "
                          "Ordners) und wird weder angewandt noch entfernt. Bitte prüfen Sie beide und entfernen "
                          "Sie „%2“.")
        .arg(file, companion);
}

// The changes are not stored, so the text asks the user to reload the settings and save them
// again.
QString ReplacedWhileSaving(const QString& file) {
    return QStringLiteral("Die Einstellungsdatei „%1“ wurde während des Speicherns durch eine andere Datei "
                          "ersetzt; die Änderungen sind nicht gespeichert. Bitte laden Sie die Einstellungen "
                          "neu und speichern Sie sie erneut.")
        .arg(file);
}

// As in LoadTimedOut, the ten seconds are fixed in the text.
QString ReadersStall(const QString& file) {
    return QStringLiteral("Die Einstellungsdatei „%1“ kann gerade nicht gespeichert werden: Ein anderer "
                          "Vorgang liest sie und ist seit über zehn Sekunden nicht fertig geworden. Die "
                          "Änderungen sind nicht gespeichert; bitte versuchen Sie es später erneut.")
        .arg(file);
}

// error 0 stands for readers still busy after ten seconds, and any other value is shown as a write
// errno. removeError is always shown as an errno text.
QString CompanionLeftAfterFailure(const QString& file, const QString& companion, int error, int removeError) {
    const QString reason = error == 0 ? QStringLiteral("ein anderer Vorgang liest die Datei seit über zehn Sekunden")
                                      : modFiles::SystemErrorText(error);
    return QStringLiteral("Die Einstellungen konnten nicht in „%1“ geschrieben werden (%2), und „%3“ konnte danach "
                          "nicht entfernt werden (%4): Beim nächsten Laden wird die Einstellungsdatei mit den neuen "
                          "Einstellungen vervollständigt.")
        .arg(file, reason, companion, modFiles::SystemErrorText(removeError));
}

// For a save that stored the file but could not remove a companion left from an earlier save. The
// text asks the user to remove it before the next load.
QString CompanionNotRemoved(const QString& file, const QString& companion, int error) {
    return QStringLiteral("Die Einstellungen sind in „%1“ gespeichert, aber „%2“ einer früher unterbrochenen "
                          "Speicherung konnte nicht entfernt werden (%3) und würde die Datei beim nächsten Laden "
                          "verändern. Bitte entfernen Sie „%2“, bevor die Einstellungen wieder geladen werden.")
        .arg(file, companion, modFiles::SystemErrorText(error));
}

// Names only the folder; the text says it is no longer the folder the settings were loaded from.
QString FolderChanged(const QString& folder) {
    return QStringLiteral("Die Einstellungsdatei kann nicht gespeichert werden, weil der Ordner „%1“ nicht "
                          "mehr der ist, aus dem sie geladen wurde. Bitte laden Sie die Einstellungen neu.")
        .arg(folder);
}

QString ReplacedAllTheTime(const QString& file) {
    return QStringLiteral("Die Einstellungsdatei „%1“ wird fortwährend durch andere Dateien ersetzt und "
                          "kann nicht gespeichert werden.")
        .arg(file);
}

// Each .arg binds to its own literal before the +, so no later arg searches an errno text for
// placeholders. completedByCompanion chooses between "completed at the next load" and "only partly
// written"; only the second names the file.
QString RestoreFailed(const QString& file, int error, int restoreError, bool completedByCompanion) {
    const QString reason = modFiles::SystemErrorText(error) +
                           QStringLiteral(". Die alten Einstellungen konnten nicht zurückgeschrieben werden (%1); ")
                               .arg(modFiles::SystemErrorText(restoreError));
    if (completedByCompanion)
        return reason + QStringLiteral("die Einstellungsdatei wird beim nächsten Laden mit den neuen Einstellungen "
                                       "vervollständigt.");
    return reason + QStringLiteral("die Einstellungsdatei „%1“ ist nur zum Teil geschrieben. Bitte speichern Sie "
                                   "die Einstellungen erneut.")
                        .arg(file);
}

// No errno here: the text says every write was reported as a success, yet the file did not hold
// the new settings, and it holds the old ones again.
QString NotKeptAsWritten(const QString& file) {
    return QStringLiteral("Die Einstellungsdatei „%1“ enthielt nach dem Schreiben nicht die neuen Einstellungen, "
                          "obwohl das Dateisystem jedes Schreiben als gelungen gemeldet hat. Sie enthält wieder "
                          "die alten Einstellungen; die Änderungen sind nicht gespeichert. Bitte speichern Sie "
                          "die Einstellungen erneut.")
        .arg(file);
}

// An empty companion leaves out the sentence saying the companion holds both versions and stays.
// Either way, the message opens with the errno and the file.
QString LeftNeitherOldNorNew(const QString& file, const QString& companion, int error) {
    const QString reason = modFiles::SystemErrorText(error) +
                           QStringLiteral(". Danach enthält die Einstellungsdatei „%1“ weder die alten noch die neuen "
                                          "Einstellungen. ")
                               .arg(file);
    if (companion.isEmpty())
        return reason + QStringLiteral("Bitte speichern Sie die Einstellungen erneut.");
    return reason + QStringLiteral("„%1“ enthält beide und bleibt liegen. Bitte speichern Sie die Einstellungen "
                                   "erneut.")
                        .arg(companion);
}

// No errno; the text suggests a retry in a few seconds, because the other instance holds the lock
// only while it loads or saves.
QString HeldByAnotherInstance(const QString& file) {
    return QStringLiteral("Die Einstellungsdatei „%1“ kann gerade nicht gespeichert werden, weil eine andere "
                          "Instanz des Programms sie gesperrt hält, während sie die Datei lädt oder speichert. Die "
                          "Änderungen sind nicht gespeichert; ein erneuter Versuch in einigen Sekunden kann "
                          "gelingen.")
        .arg(file);
}

// For a save that would have to overwrite the file in place on a file system that gives no locks;
// the text says the changes are not stored.
QString InPlaceWithoutLocks(const QString& file) {
    return QStringLiteral("Die Einstellungsdatei „%1“ kann nicht gespeichert werden: Sie muss an Ort und Stelle "
                          "überschrieben werden, doch ihr Dateisystem gewährt keine Sperren, ohne die andere "
                          "Instanzen des Programms dabei nicht ausgeschlossen werden können. Die Änderungen sind "
                          "nicht gespeichert.")
        .arg(file);
}

// SaveLockRefused, FolderUnwritable and UnreadableAtSave are the save-side forms of LockRefused,
// FolderUnreadable and Unreadable, each ending in the errno text; UnreadableAtSave adds that the
// file stays unchanged.
QString SaveLockRefused(const QString& file, int error) {
    return QStringLiteral("Die Einstellungsdatei „%1“ kann nicht gespeichert werden, weil sie sich nicht sperren "
                          "lässt: %2")
        .arg(file, modFiles::SystemErrorText(error));
}

QString FolderUnwritable(const QString& file, const QString& folder, int error) {
    return QStringLiteral("Die Einstellungsdatei „%1“ kann nicht gespeichert werden, weil sich ihr Ordner „%2“ "
                          "nicht öffnen lässt: %3")
        .arg(file, folder, modFiles::SystemErrorText(error));
}

QString UnreadableAtSave(const QString& file, int error) {
    return QStringLiteral("Die Einstellungsdatei „%1“ kann nicht gespeichert werden, weil sie sich nicht lesen "
                          "lässt: %2. Die Datei bleibt unverändert.")
        .arg(file, modFiles::SystemErrorText(error));
}

}  // namespace modSettingsFile::texts
