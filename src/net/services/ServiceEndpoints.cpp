/*
 * Maps environment words to stages, reads host settings with their built-in defaults, formats
 * endpoint entries and collects the distinct origins of all listed hosts. Every endpoint passes
 * through HostSetting and then Entry. HostSetting picks the host text, and Entry turns it into an
 * https URL with path and version.
 */
#include "net/services/ServiceEndpoints.h"

#include <QStringList>
#include <QUrl>

#include "app/interfaces/AppAccess.h"
#include "net/services/NBAuthService.h"
#include "net/services/NBWebService.h"
#include "settings/CSettings.h"

namespace ServiceEndpoints {

Stage StageOf(const QString& environment) {
    // Surrounding blanks and letter case are ignored, so " Prod " counts as production.
    const QString word = environment.trimmed().toLower();
    static const QStringList production{"public", "prod", "produktiv", "produktion", "production"};
    static const QStringList test{"test", "testumgebung", "dev", "develop", "development"};
    if (production.contains(word))
        return Stage::Production;
    if (word == QLatin1String("beta"))
        return Stage::Beta;
    if (test.contains(word))
        return Stage::Test;
    // Any other word, the empty one included, selects the local stage.
    return Stage::Local;
}

QString HostSetting(const char* address) {
    const QString text = QString::fromLatin1(address);
    // The default is everything after the second "=": "s=k=h" gives "h", and any further "=" stays
    // in the default.
    const QString fallback = text.section(QLatin1Char('='), 2);
    infApp* app = AppAccess::App();
    const std::shared_ptr<CSettings> settings = app ? app->Settings_App() : nullptr;
    if (!settings)
        return fallback;
    // The whole address text is the settings key, and a configured value wins only when it is not
    // blank.
    const QString value = settings->AsString(text).trimmed();
    return value.isEmpty() ? fallback : value;
}

QString Entry(const QString& host, const QString& path, qint64 version) {
    QString bare = host.trimmed();
    const qsizetype scheme = bare.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        bare = bare.mid(scheme + 3);
    QString middle = path;
    if (!middle.startsWith(QLatin1Char('/')))
        middle.prepend(QLatin1Char('/'));
    if (!middle.endsWith(QLatin1Char('/')))
        middle += QLatin1Char('/');
    return QStringLiteral("https://") + bare + middle + QLatin1Char('v') + QString::number(version) + QLatin1Char('/');
}

QStringList CredentialHosts() {
    static const char* const addresses[] = {
        NBUpdateService::kHost1,         NBUpdateService::kHost2,    NBUpdateService::kHost3,
        NBUpdateService::kHostStage,     NBUpdateService::kHostLocal, NBAuthService::kHostProduction1,
        NBAuthService::kHostProduction2, NBAuthService::kHostBeta,   NBAuthService::kHostStage,
        NBAuthService::kHostLocal,
    };
    QStringList origins;
    for (const char* address : addresses) {
        // The entry itself, so that its port is read as the requests read it.
        const QString origin = Entry(HostSetting(address), QString(), 1);
        // Entries without a readable host are dropped. Duplicates are compared without letter
        // case, and the first spelling is kept.
        if (!QUrl(origin).host().isEmpty() && !origins.contains(origin, Qt::CaseInsensitive))
            origins << origin;
    }
    return origins;
}

}  // namespace ServiceEndpoints
