#pragma once

#include <QString>

// Settings addresses (section=key=default) of the service settings file that
// more than one place of the program reads, so that a default is written
// once. The service program reads the same file, so sections, keys and
// defaults are an external format. An address read in one place only stays
// there.
namespace SettingsAddress {

// The school-administration solution; no default.
inline const QString kSystemSv = QStringLiteral("system=sv");
// The service switched on; missing counts as off.
inline const QString kSystemEnabled = QStringLiteral("system=enabled=0");

// The service's main folder and its working folders.
inline const QString kPathMain = QStringLiteral("path=main=%Anwendungsdaten%\\Pedavo_Service");
inline const QString kPathInput = QStringLiteral("path=input=%main%\\Eingang");
inline const QString kPathExport = QStringLiteral("path=export=%main%\\Export");
inline const QString kPathProcess = QStringLiteral("path=process=%main%\\Verarbeitung");
inline const QString kPathArchiv = QStringLiteral("path=archiv=%main%\\Archiv");
inline const QString kPathFailure = QStringLiteral("path=failure=%main%\\Fehlerhaft");
inline const QString kPathBackup = QStringLiteral("path=backup=%main%\\Datensicherungen");
inline const QString kPathLog = QStringLiteral("path=log=%main%\\Protokolle");
inline const QString kPathTask = QStringLiteral("path=task=%main%\\Aufgaben");

// The description of the chosen solution: its support contact.
inline const QString kCompanySupport = QStringLiteral("company=support");

// The type of a task file.
inline const QString kTaskName = QStringLiteral("task=name=tasks");


// Sending mail (test mail, notifications, the mail settings dialog).
inline const QString kSmtpUseSendmail = QStringLiteral("smtp=usesendmail=0");
inline const QString kSmtpSendmail = QStringLiteral("smtp=sendmail=/usr/sbin/sendmail -t -bm");
inline const QString kSmtpHost = QStringLiteral("smtp=host=localhost");
inline const QString kSmtpPort = QStringLiteral("smtp=port=25");
inline const QString kSmtpUsername = QStringLiteral("smtp=username");
inline const QString kSmtpPassword = QStringLiteral("smtp=pwd");
inline const QString kSmtpTimeout = QStringLiteral("smtp=timeout=15");
inline const QString kSmtpConnectionType = QStringLiteral("smtp=connectiontype=0");
inline const QString kSmtpTo = QStringLiteral("smtp=to");
inline const QString kSmtpFrom = QStringLiteral("smtp=from");
inline const QString kSmtpSubject = QStringLiteral("smtp=subject=Service-Benachrichtigung");

// The hosting server's description (captions, mail subjects).
inline const QString kHostingDescription = QStringLiteral("hosting=description=Lokaler CubeSQL Server");

// The service-wide keys that a task file may override (same section, key and
// default in both files).
inline const QString kBackupServer = QStringLiteral("backup=server=0");
inline const QString kBackupFilename = QStringLiteral("backup=filename=Sicherung");
inline const QString kBackupOrder = QStringLiteral("backup=order=%F%_%DB%_%D%");
inline const QString kBackupMinsize = QStringLiteral("backup=minsize=512");
inline const QString kSmtpSend = QStringLiteral("smtp=send=0");
inline const QString kCleanupEnabled = QStringLiteral("cleanup=enabled=1");
inline const QString kCleanupArchivDays = QStringLiteral("cleanup=archivdays=5");
inline const QString kCleanupBackupDays = QStringLiteral("cleanup=backupdays=5");
inline const QString kCleanupLogDays = QStringLiteral("cleanup=logdays=30");
inline const QString kCleanupExcludePrefix = QStringLiteral("cleanup=excludeprefix=");

}  // namespace SettingsAddress
