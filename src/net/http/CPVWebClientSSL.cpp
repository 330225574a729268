/*
 * Builds the HTTPS client by picking one libcurl back-end in the constructor through a fixed
 * series of checks, then applying the TLS settings to it. The forced flags and the OS check assign
 * unconditionally, so they replace any earlier pick. Every later step runs only while no back-end
 * is chosen yet. Settings are read from the application's settings store by full key text.
 * eoExtLib and eoCrtFile record the files looked at, so ExtLib and CrtFile can report them. The
 * two setters forward to the base class or to the chosen back-end.
 */
#include "CPVWebClientSSL.h"

#include <QCoreApplication>

#include "app/interfaces/AppAccess.h"
#include "settings/CSettings.h"
#include "system/FileHelpers.h"
#include "system/PathTokens.h"
#include "system/modSystem.h"

CPVWebClientSSL::CPVWebClientSSL() : CPVWebClient(NoTransferObject{}) {
    infApp* app = AppAccess::App();
    const std::shared_ptr<CSettings> settings = app ? app->Settings_App() : nullptr;
    if (!settings) {
        eoCURL = std::make_unique<NBCURLExternal>();
        Init();  // fails for want of the settings store
        return;
    }
    // Reads a boolean setting by its full key text. The settings store is known to be non-null
    // here because of the early return above.
    auto is = [&](const char* address) { return settings->AsBoolean(QLatin1String(address)); };

    // Each flag overwrites the previous assignment, so with several flags set OpenSSL beats
    // native, and native beats external.
    if (is(kForceExtLib))
        eoCURL = std::make_unique<NBCURLExternal>();
    if (is(kForceNative))
        eoCURL = std::make_unique<NBCURLNativeSSL>();
    if (is(kForceOpenSSL))
        eoCURL = std::make_unique<NBCURLOpenSSL>();
    if (eoCURL)
        Log(QStringLiteral("CURL Bibliothek wurde forciert."));

    // This check also runs after a forced choice and replaces it, so on these OS versions OpenSSL
    // is used whatever is forced.
    const QString osVersion = modSystem::System_Version(true);
    if (!osVersion.isEmpty() &&
        (osVersion.left(5) == QLatin1String("10.6.") || osVersion.left(5) == QLatin1String("10.7."))) {
        Log(QStringLiteral("OpenSSL Bibliothek, da OS X ") + osVersion);
        eoCURL = std::make_unique<NBCURLOpenSSL>();
    }

    // From here on, each step runs only while eoCURL is still empty.
    if (!eoCURL) {
        const QString extLib = settings->AsString(QLatin1String(kExtLib));
        if (!extLib.isEmpty()) {
            // eoExtLib keeps this path even when loading fails, so ExtLib() reports the file that
            // was tried.
            eoExtLib = modFiles::FolderItem_From(extLib);
            if (eoExtLib.IsNull() || !eoExtLib.Exists()) {
                Log(QStringLiteral("Fehler: Definierte SSL Bibliothek nicht gefunden: ") +
                    (eoExtLib.IsNull() ? extLib : eoExtLib.NativePath()));
            } else if (CURLMBS::LoadLibrary(eoExtLib.NativePath())) {
                Log(QStringLiteral("Definierte SSL Bibliothek wird verwendet."));
                eoCURL = std::make_unique<NBCURLExternal>();
            } else {
                Log(QStringLiteral("Fehler: Definierte SSL Bibiothek konnte nicht gefunden werden: ") +
                    eoExtLib.NativePath());
            }
        }
    }

    // applicationDirPath needs a QCoreApplication, so without one this step is skipped. When the
    // step runs, eoExtLib is overwritten with the bundled path even if that file is absent.
    if (!eoCURL && QCoreApplication::instance()) {
        const FolderItem folder(QCoreApplication::applicationDirPath());
        eoExtLib = folder.Child(QLatin1String(kBundledLibrary));
        if (folder.Exists() && eoExtLib.Exists()) {
            if (CURLMBS::LoadLibrary(eoExtLib.NativePath())) {
                Log(QStringLiteral("Mitgelieferte SSL Bibliothek wird verwendet."));
                eoCURL = std::make_unique<NBCURLExternal>();
            } else {
                Log(QStringLiteral("Fehler: Mitgelieferte SSL Bibiothek konnte nicht geladen werden: ") +
                    eoExtLib.NativePath());
            }
        }
    }

    // The CA file is resolved whatever back-end was picked. It selects OpenSSL only when none is
    // chosen yet, but once found it is applied below to any back-end.
    const QString caFile = settings->AsString(QLatin1String(kCAFile));
    if (!caFile.isEmpty()) {
        eoCrtFile = modFiles::FolderItem_From(modFiles::Path_Full(caFile));
        if (eoCrtFile.IsNull() || !eoCrtFile.Exists()) {
            Log(QStringLiteral("Fehler: Zertifikatsdatei wurde nicht gefunden: ") +
                (eoCrtFile.IsNull() ? caFile : eoCrtFile.NativePath()));
        } else if (!eoCURL) {
            Log(QStringLiteral("OpenSSL Bibliothek wird verwendet"));
            eoCURL = std::make_unique<NBCURLOpenSSL>();
        }
    }

    if (!eoCURL) {
        // Reached only with no back-end, and it replaces any missing cafile path stored above.
        eoCrtFile = modFiles::FolderItem_Zertifikat_Kunde(QStringLiteral("Pedavo"));
        if (!eoCrtFile.IsNull() && eoCrtFile.Exists()) {
            Log(QStringLiteral("Kundenspezifisches Zertifikat vorhanden. OpenSSL Bibliothek wird verwendet"));
            eoCURL = std::make_unique<NBCURLOpenSSL>();
        }
    }

    if (!eoCURL) {
        Log(QStringLiteral("Native SSL Bibliothek wird verwendet."));
        eoCURL = std::make_unique<NBCURLNativeSSL>();
    }

    // Init runs once eoCURL is set on every path; the log line and setters below all act on the
    // chosen object.
    Init();
    Log(QStringLiteral("CURL: ") + eoCURL->GetLibraryUsed() + QStringLiteral(", ") + eoCURL->GetLibraryVersion());

    eoCURL->SetSSLVersion(settings->AsInteger(QLatin1String(kVersion)));
    eoCURL->SetSSLOptions(is(kNoRevoke), is(kRevokeBestEffort));
    Set_VerifyHost(is(kVerifyHost));
    Set_VerifyPeer(is(kVerifyPeer));

    // Only an OpenSSL back-end that has no CA file yet falls back to this certificate; other
    // back-ends get one only if a file was found above.
    if (dynamic_cast<NBCURLOpenSSL*>(eoCURL.get()) && eoCrtFile.IsNull())
        eoCrtFile = modFiles::FolderItem_Zertifikat(QStringLiteral("Pedavo"));
    // A folder or a missing file is never handed to the back-end.
    if (!eoCrtFile.IsNull() && eoCrtFile.Exists() && !eoCrtFile.IsFolder()) {
        eoCURL->SetCAFile(eoCrtFile);
        Log(QStringLiteral("Zertifikatsdatei: ") + eoCrtFile.NativePath());
    }
}

CPVWebClientSSL::~CPVWebClientSSL() = default;

void CPVWebClientSSL::Set_Proxy(const QString& proxy) {
    CPVWebClient::Set_Proxy(proxy, 8080, 0);
}

void CPVWebClientSSL::Set_SSLClientCertificate(const QString& file, const QString& password, const QString& type) {
    // Forwarded unchanged; every constructor path leaves eoCURL set.
    eoCURL->SetSSLClientCertificate(file, password, type);
}
