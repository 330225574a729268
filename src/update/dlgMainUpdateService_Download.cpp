// The download of the offered setup archive, its check (size and SHA-1), the
// bookkeeping with the update service and the installation through the
// bundle's update script.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "UpdateBookkeeping.h"
#include "app/ProgramResources.h"
#include "app/interfaces/AppAccess.h"
#include "core/text/modConvert.h"
#include "core/text/modFormat.h"
#include "dlgMainUpdateService.h"
#include "net/http/CPVWebClientSSL.h"
#include "net/services/NBWebService.h"
#include "settings/CSettings.h"
#include "system/FileLockFlag.h"
#include "system/FolderItem.h"
#include "system/PathTokens.h"
#include "system/modSystem.h"
#include "ui/look/WindowPlacement.h"
#include "ui/messages/modPVDialogs.h"
#include "system/desktop/modSystem_Desktop.h"

namespace {

const QString kEOL = QStringLiteral("\n");
QString gBundlePath;
std::function<bool(const QString&)> gLauncher;
std::function<QString(const QString&)> gReplaceCheck;
qint64 gInstallerLimitForTests = 0;

void Log(const QString& text) {
    if (infApp* app = AppAccess::App())
        app->Log(text, false);
}

// A figure of bytes in MiB as the limit texts give it ("2048 MiB").
QString MiBText(qint64 bytes) {
    return QString::number(double(bytes) / 1048576.0, 'g', 6) + QStringLiteral(" MiB");
}

const QString kSetupFolderPrefix = QStringLiteral("pv-update-");
const QString kFallbackSetupName = QStringLiteral("Setup.zip");

// Empties the download folder open as folderFd (its files only: it never
// holds anything else), removes it and closes folderFd. The descriptor, not
// the path, names what is emptied, so nothing outside the folder is touched.
void RemoveFolderAt(int folderFd, const QByteArray& path) {
    if (const int scanFd = ::dup(folderFd); scanFd >= 0) {
        if (DIR* dir = ::fdopendir(scanFd)) {
            while (const dirent* entry = ::readdir(dir)) {
                if (::strcmp(entry->d_name, ".") != 0 && ::strcmp(entry->d_name, "..") != 0)
                    ::unlinkat(folderFd, entry->d_name, 0);
            }
            ::closedir(dir);
        } else {
            ::close(scanFd);
        }
    }
    // Removed before the lock goes with the descriptor: no other run can
    // take the folder for a stale one in between.
    ::rmdir(path.constData());
    ::close(folderFd);
}

}  // namespace

QString dlgMainUpdateService::BundlePath() {
    if (!gBundlePath.isEmpty())
        return gBundlePath;
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    dir.cdUp();
    return dir.absolutePath();
}

void dlgMainUpdateService::SetBundlePathForTests(const QString& path) {
    gBundlePath = path;
}

namespace {

// Deeper than any bundle: what lies below is left to the installer to judge.
constexpr int kRemovableDepth = 64;

// Whether "rm -rf" run by this user (uid `user`) would remove the entry
// `name` of the folder open as folderFd, whose status is `folder` and which
// gives this user write and search access: with the sticky bit only when the
// entry or the folder is the user's (or the user is root); a folder only
// once all it holds has gone, which needs write and search access to it. A
// folder this user cannot list goes where it is empty, which only the
// removal finds out: it counts as removable.
bool EntryRemovable(int folderFd, const struct stat& folder, const char* name, uid_t user, int depth) {
    struct stat own {};
    if (::fstatat(folderFd, name, &own, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if ((folder.st_mode & S_ISVTX) && user != 0 && user != folder.st_uid && user != own.st_uid)
        return false;
    if (!S_ISDIR(own.st_mode) || depth >= kRemovableDepth)
        return true;
    const int fd = ::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return true;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return true;
    }
    const bool changeable = ::faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) == 0;
    bool removable = true;
    while (const dirent* entry = ::readdir(dir)) {
        if (::strcmp(entry->d_name, ".") == 0 || ::strcmp(entry->d_name, "..") == 0)
            continue;
        if (!changeable || !EntryRemovable(fd, own, entry->d_name, user, depth + 1)) {
            removable = false;
            break;
        }
    }
    ::closedir(dir);
    return removable;
}

}  // namespace

QString dlgMainUpdateService::Setup_ReplaceRefusal(const QString& bundle, const QString& version) {
    const QString folder = QFileInfo(bundle).absolutePath();
    const QByteArray folderName = QFile::encodeName(folder);
    struct stat info {};
    if (::stat(folderName.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return QString();
    // The system itself judges with the ids the installer will run with.
    if (::faccessat(AT_FDCWD, folderName.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return QStringLiteral("Im Ordner \"%1\", in dem das Programm liegt, darf dieser Benutzer keine Dateien "
                              "anlegen oder umbenennen. Das Update kann die bisherige Version darin nicht ersetzen.")
            .arg(folder);
    // In a folder with the sticky bit only the owner of an entry (or of the
    // folder, or the administrator) may rename it.
    const uid_t user = ::geteuid();
    const QByteArray bundleName = QFile::encodeName(bundle);
    struct stat own {};
    if (::lstat(bundleName.constData(), &own) != 0)
        return QString();
    if ((info.st_mode & S_ISVTX) && user != 0 && user != info.st_uid && own.st_uid != user)
        return QStringLiteral("Im Ordner \"%1\" darf nur der Eigentümer von \"%2\" das Programm umbenennen oder "
                              "ersetzen, und das ist dieser Benutzer nicht. Das Update kann die bisherige Version "
                              "darin nicht ersetzen.")
            .arg(folder, QFileInfo(bundle).fileName());
    // The exchange moves the bundle into another folder, which needs write
    // access to a bundle that is a folder; the two renames need the name
    // "<bundle>.<version>.old", which a copy there must give up. One of the
    // two ways suffices.
    if (!S_ISDIR(own.st_mode) || ::faccessat(AT_FDCWD, bundleName.constData(), W_OK, AT_EACCESS) == 0)
        return QString();
    const QString bundleFile = QFileInfo(bundle).fileName();
    const QString oldFile = bundleFile + QLatin1Char('.') + version + QStringLiteral(".old");
    const int folderFd = ::open(folderName.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return QString();
    const bool oldGoes = EntryRemovable(folderFd, info, QFile::encodeName(oldFile).constData(), user, 0);
    ::close(folderFd);
    if (oldGoes)
        return QString();
    return QStringLiteral("Im Ordner \"%1\" darf dieser Benutzer \"%2\" nicht ändern und die ältere Kopie \"%3\" "
                          "nicht entfernen, die dem Update im Weg ist. Das Update kann die bisherige Version darin "
                          "nicht ersetzen.")
        .arg(folder, bundleFile, oldFile);
}

void dlgMainUpdateService::SetReplaceCheckForTests(std::function<QString(const QString&)> check) {
    gReplaceCheck = std::move(check);
}

namespace {

const QString kReplaceRefusedTitle = QStringLiteral("Programmordner schreibgeschützt");

// The version text the installer is given: it names the old copy
// "<bundle>.<version>.old" that the two renames leave.
QString RunningVersion() {
    return modSystem::App_Version(true, false);
}

// Why the new version could not take the bundle's place; "" when it could.
QString ReplaceRefusal() {
    const QString bundle = dlgMainUpdateService::BundlePath();
    return gReplaceCheck ? gReplaceCheck(bundle) : dlgMainUpdateService::Setup_ReplaceRefusal(bundle, RunningVersion());
}

QString ReplaceRefusedText(const QString& refusal) {
    return refusal + kEOL + kEOL +
           QStringLiteral("Es wurde nichts heruntergeladen. Bitte führen Sie das Update mit einem Benutzer aus, der "
                          "diesen Ordner ändern darf.");
}

}  // namespace

void dlgMainUpdateService::SetLauncherForTests(std::function<bool(const QString&)> launcher) {
    gLauncher = std::move(launcher);
}

qint64 dlgMainUpdateService::InstallerLimit() {
    // The build reads the figure from the installer script itself.
    static_assert(qint64(PV_INSTALLER_MAX_BYTES) > 0);
    return gInstallerLimitForTests > 0 ? gInstallerLimitForTests : qint64(PV_INSTALLER_MAX_BYTES);
}

void dlgMainUpdateService::SetInstallerLimitForTests(qint64 bytes) {
    gInstallerLimitForTests = std::max<qint64>(0, bytes);
}

bool dlgMainUpdateService::SetupNameIsSafe(const QString& name) {
    // A leading "." also covers "." and "..".
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString dlgMainUpdateService::SetupFileName(const QString& url) {
    if (url.trimmed().isEmpty())
        return QString();
    // The path as sent, so that an encoded "/" or ":" is decoded only here.
    const QString path = QUrl(url.trimmed()).path(QUrl::FullyEncoded);
    const QString name = QUrl::fromPercentEncoding(path.section(QLatin1Char('/'), -1).toUtf8());
    return SetupNameIsSafe(name) ? name : kFallbackSetupName;
}

void dlgMainUpdateService::RemoveStaleSetupFolders() {
    const QString temp = QDir::tempPath();
    const QStringList names =
        QDir(temp).entryList({kSetupFolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QByteArray path = QFile::encodeName(QDir(temp).filePath(name));
        // Only real folders of this user; a link is never followed.
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        // A running download holds its folder's lock: only unheld folders are stale.
        if (::fstat(fd, &info) != 0 || info.st_uid != ::getuid() || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        RemoveFolderAt(fd, path);
    }
}

bool dlgMainUpdateService::MakeSetupFolder() {
    RemoveSetupFolder();
    // mkdtemp makes the folder 0700: the server's name can only ever name a file inside it.
    QByteArray pattern = QFile::encodeName(QDir(QDir::tempPath()).filePath(kSetupFolderPrefix + QStringLiteral("XXXXXX")));
    if (!::mkdtemp(pattern.data()))
        return false;
    const int fd = ::open(pattern.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (fd >= 0)
            ::close(fd);
        ::rmdir(pattern.constData());
        return false;
    }
    eiSetupFolderFd = fd;
    esSetupFolder = QFile::decodeName(pattern);
    return true;
}

bool dlgMainUpdateService::CreateSetupFile() {
    if (eiSetupFolderFd < 0 || eoSetupFile.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(QFileInfo(eoSetupFile).fileName());
    // The file of an earlier attempt goes; the new one is made inside the
    // folder itself, never through a link and never over an entry left there.
    ::unlinkat(eiSetupFolderFd, name.constData(), 0);
    const int fd = ::openat(eiSetupFolderFd, name.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void dlgMainUpdateService::RemoveSetupFolder() {
    if (eiSetupFolderFd >= 0)
        RemoveFolderAt(eiSetupFolderFd, QFile::encodeName(esSetupFolder));
    eiSetupFolderFd = -1;
    esSetupFolder.clear();
}

// ---- Preparation ---------------------------------------------------------------------

void dlgMainUpdateService::Download_Version_PrepareDownload() {
    eiStep = 30;
    Log(labMainTitle()->Caption());
    edtMemoBox* memo = Memo("edtVersion_Info");
    QString text = memo->toPlainText().trimmed();
    text = text.isEmpty() ? QString(kEOL + kEOL) : QString(text + kEOL + kEOL + kEOL + kEOL);
    text += QStringLiteral("Setup zum Downloaden: ") + esSetupName + kEOL + kEOL;
    text += Get_DownloadURLsAsString();
    memo->setPlainText(text);
    Download_Setup_Prepare();
}

void dlgMainUpdateService::Download_Setup_Prepare() {
    QString refusal;
    if (!Error_Available() && eiHint == 0 && !SetupNameIsSafe(esSetupName)) {
        Error_Break(QStringLiteral("Keine Datei zum Downloaden vorhanden"),
                    QStringLiteral("Zurzeit steht keine neue Programmdatei für ") + modSystem::App_VLMTitle(false) +
                        QStringLiteral(" zur Verfügung.") + kEOL + kEOL +
                        QStringLiteral("Bitte Update allenfalls zu einem späteren Zeitpunkt wiederholen."));
    }
    // A folder in which this user cannot replace the bundle is named before
    // anything is fetched: the installer would refuse it only after the download.
    if (!Error_Available() && eiHint == 0) {
        if (const QString replace = ReplaceRefusal(); !replace.isEmpty()) {
            Log(QStringLiteral("Download abgelehnt: ") + replace);
            Error_Break(kReplaceRefusedTitle, ReplaceRefusedText(replace));
        }
    }
    if (!Error_Available() && eiHint == 0) {
        const QString bundleFolder = QFileInfo(BundlePath()).absolutePath();
        if (QFileInfo(bundleFolder).isDir() && FileLockFlag::IsLocked(bundleFolder)) {
            eiHint = 1;
            refusal = QStringLiteral("Programmdatei ist gesperrt.");
        }
    }
    // The old setup file needs no deletion: every download gets a new private folder.
    Label("labHintText1")->setToolTip(refusal);
    if (!refusal.isEmpty())
        Log(QStringLiteral("Fehlerbeschreibung: ") + refusal);
    Download_Init(false);
    if (!Error_Available() && eiHint == 0)
        return;
    if (eiHint != 0)
        eiStep = 45;
    if (!StartedByUser()) {
        timClose()->setSingleShot(true);
        timClose()->setInterval(100);
        timClose()->start();
    }
}

void dlgMainUpdateService::Download_Init(bool busy) {
    Assistent_ShowProgress(busy);
    if (!busy) {
        if (webClientHTTPS())
            webClientHTTPS()->Cancel();
        if (btnNext()->isEnabled())
            btnNext()->setFocus();
    }
}

// ---- Transfer ---------------------------------------------------------------------------

void dlgMainUpdateService::Download_Setup_Begin() {
    labLabel* wait = Label("labDownload_Wait");
    QFont font = wait->font();
    font.setPointSize(16);
    wait->setFont(font);
    btnCancel()->setText(QStringLiteral("Abbre&chen"));
    wait->show();
    Download_Init(true);
    Assistent_Title(QStringLiteral("Download vorbereiten..."));
    eoSetupFile.clear();
    // Asked again, since the folder may have changed since the offer.
    if (const QString replace = ReplaceRefusal(); !replace.isEmpty()) {
        RefuseDownload(replace, kReplaceRefusedTitle, ReplaceRefusedText(replace));
        return;
    }
    if (SetupNameIsSafe(esSetupName) && MakeSetupFolder())
        eoSetupFile = esSetupFolder + QLatin1Char('/') + esSetupName;
    Log(QStringLiteral("Setupdatei: ") + esSetupName);
    Log(QStringLiteral("Ablage vom Setup: ") + eoSetupFile);
    Assistent_Title(QStringLiteral("Update anfragen..."));
    Download_Setup_Server_Start();
}

// Logs why the download is refused and, once the current call has returned,
// shows the error page, unless the wizard has left the step meanwhile.
void dlgMainUpdateService::RefuseDownload(const QString& reason, const QString& title, const QString& text) {
    Log(QStringLiteral("Download abgelehnt: ") + reason);
    QTimer::singleShot(0, this, [this, title, text] {
        if (eiStep != 30)
            return;
        RemoveSetupFolder();
        eoSetupFile.clear();
        Download_Setup_Error(title, text);
    });
}

void dlgMainUpdateService::Download_Setup_Server_Start() {
    ebDownloadFailed = false;
    // Every download is bounded by the smaller of the announced size and the
    // installer's limit; an offer above the limit is refused unfetched, as
    // the installer would refuse the file.
    const qint64 announced = Download_Setup_AnnouncedSize();
    const qint64 limit = InstallerLimit();
    if (announced > limit) {
        const QString text = QStringLiteral(
                                 "Das angebotene Update ist mit %1 grösser als die Obergrenze der "
                                 "Installation von %2.")
                                 .arg(MiBText(announced), MiBText(limit));
        RefuseDownload(text, QStringLiteral("Update zu gross"),
                       text + kEOL +
                           QStringLiteral("Bitte versuchen Sie das Update allenfalls zu einem späteren Zeitpunkt."));
        return;
    }
    const bool created = CreateSetupFile();
    Download_Setup_Post_Progress(QStringLiteral("PROCESS_UPDATE_DOWNLOAD_STARTED"));
    const QString address = Get_DownloadURL();
    Log(QStringLiteral("Starte Download von ") + address + QStringLiteral("..."));
    eoDownloadStartSeconds = QDateTime::currentSecsSinceEpoch();
    CPVWebClientSSL* client = webClientHTTPS();
    client->Set_VerifyPeer(ebSecureConnection);
    client->Set_VerifyHost(ebSecureConnection);
    QPointer<dlgMainUpdateService> self(this);
    client->Progress = [self](qint64 total, qint64 now, qint64, qint64) {
        // Raised on the transfer's thread: the window is reached on its own.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, total, now] {
                if (self)
                    self->Socket_ReceiveProgress(now, total);
            },
            Qt::QueuedConnection);
    };
    client->DownloadComplete = [self](const FolderItem& file) {
        if (!self)
            return;
        // A transfer that failed (refused, cut off, larger than announced)
        // leaves no usable file, whatever its first bytes are.
        if (file.IsNull()) {
            self->ebDownloadFailed = true;
            Log(QStringLiteral("Download fehlgeschlagen: ") + self->webClientHTTPS()->ErrorMessageAndNumber());
        }
        self->Socket_DownloadComplete();
    };
    // More bytes than announced end the transfer; without an announced size
    // the installer's own limit does.
    if (announced > 0)
        client->Set_DownloadLimit(announced);
    else
        client->Set_DownloadLimit(limit, QStringLiteral("Der Download ohne angekündigte Grösse überschreitet die "
                                                        "Obergrenze der Installation von %1.")
                                             .arg(MiBText(limit)));
    // Only https is fetched: a plain address (or a redirect to one) is refused.
    const bool started = address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) && created &&
                         client->DownloadURToFile_Asynchronous(address, FolderItem(eoSetupFile));
    if (!started)
        // No transfer and no event follow: the check finds no file.
        QTimer::singleShot(0, this, [this] {
            if (eiStep == 30)
                Download_Setup_Finish();
        });
}

void dlgMainUpdateService::Download_Setup_Post_Progress(const QString& state) {
    if (eiUpdateRequestID > 0 && eoUpdateService)
        (void)eoUpdateService->UpdateProgress(1, eiUpdateRequestID, state);
}

QString dlgMainUpdateService::ProgressText(qint64 bytesReceived, qint64 totalBytes) const {
    auto megabytes = [](qint64 bytes) { return modFormat::Format_Float(double(bytes) / 1048576.0, 1, true); };
    // Without an announced size the bytes so far are all there is to show.
    QString text = totalBytes >= 1 ? megabytes(bytesReceived) + QStringLiteral(" von ") + megabytes(totalBytes)
                                   : megabytes(bytesReceived);
    text += QStringLiteral(" MB");
    if (eiStep == 20)
        text += QStringLiteral(" der Versionsgeschichte");
    else if (eiStep == 30)
        text += QStringLiteral(" des Updates");
    if (ebSecureConnection)
        text += QStringLiteral(" über sichere Verbindung");
    return text + QStringLiteral(" empfangen...");
}

qint64 dlgMainUpdateService::ProgressPercent(qint64 bytesReceived, qint64 totalBytes, qint64 maximum) {
    if (bytesReceived < 1 || totalBytes < 1)
        return 0;
    return qint64(double(bytesReceived * maximum) / double(totalBytes));
}

void dlgMainUpdateService::Socket_ReceiveProgress(qint64 bytesReceived, qint64 totalBytes) {
    if (eiStep == -1)
        return;
    if (ebDownloadingFromThreadVersion) {
        CThreadEvents::EventData data;
        data.insert(QStringLiteral("bytesReceived"), bytesReceived);
        data.insert(QStringLiteral("totalBytes"), totalBytes);
        thrDownloadVersion()->PushEventAndWait(QStringLiteral("socket_receive_progress"), data);
        return;
    }
    if (bytesReceived >= 1)
        Assistent_Title(ProgressText(bytesReceived, totalBytes));
    QProgressBar* bar = advProgress();
    if (totalBytes >= 1 && bar->maximum() != 100) {
        bar->setValue(0);
        bar->setMaximum(100);
    }
    if (bytesReceived >= 1 && totalBytes >= 1) {
        const int percent = int(ProgressPercent(bytesReceived, totalBytes, bar->maximum()));
        if (percent != bar->value())
            bar->setValue(percent);
    }
}

void dlgMainUpdateService::Socket_DownloadComplete() {
    if (eiStep != 30)
        return;
    Assistent_Title(QStringLiteral("Update") +
                    (ebSecureConnection ? QStringLiteral(" über sichere Verbindung") : QString()) +
                    QStringLiteral(" vollständig empfangen..."));
    QTimer::singleShot(100, this, [this] {
        if (eiStep == 30)
            Download_Setup_Finish();
    });
}

// ---- Check and completion ----------------------------------------------------------------

QString dlgMainUpdateService::FileSHA1(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Streamed in blocks: an archive is never held in memory whole.
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

qint64 dlgMainUpdateService::Download_Setup_AnnouncedSize() const {
    // The answer's figure is kept as read, so a negative one stands here as
    // one beyond qint64.
    return eiFileSize <= quint64(std::numeric_limits<qint64>::max()) ? qint64(eiFileSize) : 0;
}

bool dlgMainUpdateService::Download_Setup_Server_Check() {
    esDownloadSetupHint.clear();
    ebDownloadHintIgnorable = false;
    Log(QStringLiteral("Download abgeschlossen nach ") +
        modConvert::IntToAlpha(QDateTime::currentSecsSinceEpoch() - eoDownloadStartSeconds) +
        QStringLiteral(" Sekunden."));
    Download_Setup_Post_Progress(QStringLiteral("PROCESS_UPDATE_DOWNLOAD_FINISHED"));
    const QFileInfo info(eoSetupFile);
    if (ebDownloadFailed || eoSetupFile.isEmpty() || !info.isFile() || info.size() < 10000)
        return false;
    const qint64 length = info.size();
    if (const qint64 expected = Download_Setup_AnnouncedSize()) {
        // Both are positive: their differences cannot overflow, as a sum
        // with a figure near the largest would.
        if (length - expected > 4096 || expected - length > 4096) {
            esDownloadSetupHint += QStringLiteral("Dateigrössen stimmen nicht überein.") + kEOL;
            Log(QStringLiteral("Dateigrössen stimmen nicht überein. Soll-Wert: %1 bytes, Ist-Wert: %2 bytes.")
                    .arg(expected)
                    .arg(length));
        } else {
            Log(QStringLiteral("Prüfung der Dateigrösse war erfolgreich."));
        }
    } else {
        esDownloadSetupHint += QStringLiteral("Dateigrösse konnte nicht geprüft werden.") + kEOL;
    }
    bool checksumMatched = false;
    if (esFileChecksum.isEmpty()) {
        esDownloadSetupHint += QStringLiteral("Prüfsumme konnte nicht verifiziert werden.") + kEOL;
    } else {
        const QString actual = FileSHA1(eoSetupFile);
        checksumMatched = !actual.isEmpty() && actual.compare(esFileChecksum.trimmed(), Qt::CaseInsensitive) == 0;
        if (!checksumMatched) {
            esDownloadSetupHint += QStringLiteral("Prüfsummen stimmen nicht überein.") + kEOL;
            Log(QStringLiteral("Prüfsummen stimmen nicht überein. Soll-Wert: ") + esFileChecksum +
                QStringLiteral(", Ist-Wert: ") + actual);
        }
    }
    ebDownloadHintIgnorable = checksumMatched;
    return true;
}

void dlgMainUpdateService::Download_Setup_Finish() {
    const bool usable = Download_Setup_Server_Check();
    if ((!usable || !esDownloadSetupHint.isEmpty()) && eiDownloadURLIndex < esDownloadURLs.size() - 1) {
        ++eiDownloadURLIndex;
        Log(QStringLiteral("Download war nicht erfolgreich. Neuer Versuch über nächste URL..."));
        Download_Setup_Server_Start();
        return;
    }
    if (!usable) {
        RemoveSetupFolder();
        eoSetupFile.clear();
        Download_Setup_Error(
            QStringLiteral("Download unvollständig"),
            QStringLiteral("Der Download konnte nicht erfolgreich abgeschlossen werden.") + kEOL +
                QStringLiteral("Bitte versuchen Sie das Update allenfalls zu einem späteren Zeitpunkt."));
        return;
    }
    Assistent_Title(QStringLiteral("Download abschliessen..."));
    eiStep = 35;
    Download_Setup_Finish_SaveSettings();
    Label("labDownload_Wait")->hide();
    Download_Init(false);
    if (!esDownloadSetupHint.isEmpty()) {
        eiStep = 50;
        advPages()->Page_Goto(7);
        advPages()->History_Clear();
        return;
    }
    eiStep = 55;
    advPages()->Page_Goto(8);
    advPages()->History_Clear();
    if (!Setup_IsRunningModal())
        btnNext()->setText(QStringLiteral("&Installieren"));
}

void dlgMainUpdateService::Download_Setup_Finish_SaveSettings() {
    auto store = UpdateBookkeeping::Update_Settings_App();
    if (!store || !store->IsWritable())
        return;
    const QDate today = QDateTime::currentDateTime().date();
    store->SetAsDateTime_ByNames(QStringLiteral("Update"),
                                 UpdateBookkeeping::Update_Settings_SetName(QStringLiteral("lastcheck")),
                                 Date::Create(today.year(), today.month(), today.day()));
    UpdateBookkeeping::Count_Increment(store.get());
}

void dlgMainUpdateService::Download_Setup_Error(const QString& title, const QString& text) {
    Error_Break(title, text);
    Download_Init(false);
    advPages()->Page_Goto(9);
}

// ---- Installation ---------------------------------------------------------------------------

QString dlgMainUpdateService::Setup_GetFileExtension(const QString& name) {
    const QString tail = name.right(5);
    const int dot = tail.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : tail.mid(dot + 1).toLower().trimmed();
}

bool dlgMainUpdateService::Setup_IsRunningModal() const {
    return Setup_GetFileExtension(eoSetupFile) == QLatin1String("zip");
}

QString dlgMainUpdateService::Setup_ResultMessage(const QString& answer, const QString& archive, const QString& bundle,
                                                  QString& detail) {
    detail.clear();
    const QString trimmed = answer.trimmed();
    bool numeric = false;
    const qint64 code = trimmed.toLongLong(&numeric);
    // The runner answers "" for a failed start, a crash or a time-out: never "installed".
    if (!numeric) {
        detail = bundle;
        return QStringLiteral("Die bestehende Programmversion konnte nicht aktualisiert werden.");
    }
    switch (code) {
        case 0:
            return QString();
        case 5:
            detail = archive;
            return QStringLiteral("Fehler beim Download. Die geladene ZIP-Datei wurde nicht gefunden.");
        case 10:
            // The installer refused the archive or the new version did not
            // start; either way it kept the installed version in its place.
            detail = archive;
            return QStringLiteral(
                "Die neue Version konnte nicht entpackt oder nicht gestartet werden. Die bisherige Version bleibt "
                "installiert.");
        case 20:
            // The installer did not replace the installed version: this user
            // may not replace it in its folder, its rename failed, or the
            // installation was ended before the new version was in place.
            return QStringLiteral(
                "Aktuelle Version konnte nicht umbenannt werden oder die Installation wurde vom Benutzer "
                "abgebrochen.");
        case 30:
            detail = bundle;
            return QStringLiteral("Entpackte neue Version konnte nicht in den Programmordner verschoben werden.");
        default:
            detail = bundle;
            return QStringLiteral("Unbekannter Fehler ") + trimmed;
    }
}

QString dlgMainUpdateService::Setup_Run(QString& detail) {
    detail.clear();
    try {
        const QString bundle = BundlePath();
        const QString bundleFolder = QFileInfo(bundle).absolutePath();
        const VariantList arguments = ProgramResources::UpdateService_Arguments(
            eoSetupFile, QFileInfo(eoSetupFile).absolutePath(), bundle, bundleFolder, Get_MacOSAppName(),
            RunningVersion());
        const QString answer = ProgramResources::AppleScript_update_service(arguments);
        return Setup_ResultMessage(answer, eoSetupFile, bundle, detail);
    } catch (const std::exception& error) {
        detail = modSystem::Error_Name(&error);
        return QStringLiteral("Die bestehende Programmversion konnte nicht aktualisiert werden.");
    }
}

qint64 dlgMainUpdateService::Assistent_FinishAndRunSetup() {
    if (Error_Available()) {
        chkCheckBox* homepage = chkHomepage();
        if (StartedByUser() && homepage->isChecked() && homepage->isEnabled()) {
            Assistent_Title(QStringLiteral("Webseite für Update öffnen..."));
            modSystem::Call_Homepage(esSetupWebsite);
        }
        return -1;
    }
    if (eiStep != 55)
        return 1;
    if (auto user = UpdateBookkeeping::Update_Settings_UserLoc())
        (void)user->Save();
    if (auto store = UpdateBookkeeping::Update_Settings_App())
        (void)store->Save();
    QString message;
    QString detail;
    if (eoSetupFile.isEmpty() || !QFileInfo(eoSetupFile).isFile()) {
        // A setup file that vanished is a failed installation, not a quit.
        message = QStringLiteral("Fehler beim Download. Die geladene ZIP-Datei wurde nicht gefunden.");
        detail = eoSetupFile;
    } else {
        Assistent_ShowProgress(true);
        message = Setup_Run(detail);
        Assistent_ShowProgress(false);
    }
    if (!message.isEmpty()) {
        esError_Title = QStringLiteral("Fehler beim Installieren vom Update");
        esError_Text = message + kEOL + kEOL + detail;
        Log(message + QStringLiteral(": ") + detail);
        btnNext()->setEnabled(true);
        // Nothing can be installed from this page on: the download goes.
        RemoveSetupFolder();
        advPages()->Page_Goto(9);
        return -2;
    }
    RemoveSetupFolder();
    Log(QStringLiteral("Anwendung wird durch Updatefunktion nun beendet."));
    // The new bundle's program, started detached with no arguments of outside origin.
    const QString program = QDir(BundlePath())
                                .filePath(QStringLiteral("Contents/MacOS/") +
                                          QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (gLauncher)
        gLauncher(program);
    else
        QProcess::startDetached(program, {});
    modPVDialogs::ModalResult(1);
    modExtends::QuitApplication(false, 0);
    return 1;
}
