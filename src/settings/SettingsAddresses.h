#pragma once

#include <QString>

// Settings addresses ("section=key=default") that more than one place reads:
// the controller and the settings dialogs share these, so a default is
// written once. An address read in one place only stays there.
namespace SettingsAddress {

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

}  // namespace SettingsAddress
