#include "system/FileHelpers.h"
#include "core/values/TestSeams.h"

#include <cxxabi.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <typeinfo>

#include "core/text/modKeys.h"
#include "core/text/modStrings.h"
#include "core/values/Environment.h"
#include "core/values/TextCodec.h"
#include "system/FolderScan.h"
#include "system/LinkRule.h"
#include "system/PathTokens.h"

namespace {

constexpr int kTries = 5;
constexpr int kWaitStepMs = 200;

QMutex gSeamMutex;
std::function<void(int)> gSleeper;  // guarded by gSeamMutex
std::function<void(const QString&)> gFolderMadeHook;  // guarded by gSeamMutex
std::function<void(const QString&)> gEntryLookedHook;  // guarded by gSeamMutex

// Sleeps after failed try `attempt` (1..5): attempt x 200 ms.
void WaitAfterTry(int attempt) {
    const auto sleeper = TestSeams::Current(gSeamMutex, gSleeper);
    const int ms = attempt * kWaitStepMs;
    if (sleeper)
        sleeper(ms);
    else
        QThread::msleep(ms);
}

// Deletes one entry: an empty folder with rmdir, anything else (files, links)
// with unlink, so a link is removed and never what it points to. Answers the
// platform's error code, 0 on success.
int DeleteEntry(const FolderItem& item) {
    const QByteArray path = QFile::encodeName(item.NativePath());
    const bool realFolder = item.IsFolder() && !item.IsSymLink();
    const int rc = realFolder ? ::rmdir(path.constData()) : ::unlink(path.constData());
    return rc == 0 ? 0 : errno;
}

bool IsUtf8(const QByteArray& encoding) {
    QByteArray name = encoding.toLower();
    name.replace('-', QByteArray()).replace('_', QByteArray());
    return name == "utf8";
}

QByteArray EncodingOrUtf8(const QByteArray& encoding) {
    return encoding.isEmpty() ? modFiles::kEncodingUTF8 : encoding;
}

// Opens the folder that holds the entry at the native path and answers its
// descriptor (one that only names the folder: its contents need not be
// readable), or -1 with errno set; `name` receives the entry's name. The path
// is walked once (LinkRule::Reach), and the entry is then reached through the
// descriptor alone. A link on the way that the rule for links does not let
// the walk follow ends it with ELOOP (as a link not followed at the name
// does), its text in *refusal when asked for. With `followLast`, a link at the
// entry's own name is followed by the same rule, and `name` is its target's.
int OpenParentFolder(const QString& nativePath, QByteArray& name, bool followLast = false,
                     QString* refusal = nullptr) {
    LinkRule::Walk walk = LinkRule::Reach(nativePath, followLast);
    switch (walk.outcome) {
    case LinkRule::Walk::Outcome::Reached:
        name = walk.name;
        return walk.folder.Release();
    case LinkRule::Walk::Outcome::Refused:
        if (refusal)
            *refusal = QStringLiteral("Einem symbolischen Link auf dem Weg zur Datei wird nicht gefolgt. ") +
                       LinkRule::RefusalText(walk);
        errno = ELOOP;
        return -1;
    case LinkRule::Walk::Outcome::Failed:
        break;
    }
    errno = walk.error;
    return -1;
}

// Opens the folder or file that `seen` describes, without following a link,
// and answers its descriptor with its state in `opened`; -1 when the entry is
// gone, a link now, or another than the one seen (swapped in after the look).
// Where the entry may not be read, the descriptor only names it (`namesOnly`).
int OpenSeenEntry(int parent, const QByteArray& name, const struct stat& seen, struct stat& opened, bool& namesOnly) {
    const int kind = S_ISDIR(seen.st_mode) ? O_DIRECTORY : 0;
    // Without waiting: a FIFO swapped in for the file would block an open.
    int fd = ::openat(parent, name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC | kind);
    namesOnly = false;
    if (fd < 0 && errno == EACCES) {
        // The owner may set the mode of a folder or file it may not read.
        fd = ::openat(parent, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC | kind);
        namesOnly = true;
    }
    if (fd < 0)
        return -1;
    if (::fstat(fd, &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino ||
        (opened.st_mode & S_IFMT) != (seen.st_mode & S_IFMT)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sets the mode of the folder or file a descriptor of OpenSeenEntry stands for.
// False with errno set.
bool SetModeThrough(int fd, bool namesOnly, mode_t mode) {
    if (!namesOnly)
        return ::fchmod(fd, mode) == 0;
    // A descriptor that only names the entry takes no fchmod. Its name in
    // /proc stands for the opened folder or file itself, not for a path.
    const QByteArray own = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
    return ::chmod(own.constData(), mode) == 0;
}

// Opens a file for writing, created (with the mode) or emptied in place.
std::unique_ptr<QFile> OpenForWriting(const FolderItem& file, int mode = modFiles::kModeSharedFile) {
    const int fd = modFiles::OpenCreating(file.NativePath(), O_WRONLY | O_TRUNC, mode);
    if (fd < 0)
        return nullptr;
    auto stream = std::make_unique<QFile>(file.NativePath());
    if (!stream->open(fd, QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return stream;
}

// Entries of a real folder (a link to a folder has none), "." and ".." left
// out, hidden and system entries included, sorted by name.
QStringList FolderEntryNames(const FolderItem& folder) {
    if (!folder.IsFolder() || folder.IsSymLink())
        return {};
    return QDir(folder.NativePath())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString Demangle(const char* name) {
    if (!name || !*name)
        return QStringLiteral("Unknown RuntimeException");
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : name);
}

}  // namespace

// ---------------------------------------------------------------------------
// TextOutputStream
// ---------------------------------------------------------------------------

TextOutputStream::TextOutputStream(std::unique_ptr<QFile> file) : eoFile(std::move(file)) {
    if (!eoFile || !eoFile->isOpen())
        Fail(QStringLiteral("Die Datei ist nicht zum Schreiben geöffnet."));
}

TextOutputStream::~TextOutputStream() {
    Close();
}

void TextOutputStream::SetEncoding(const QByteArray& encoding) {
    esEncoding = EncodingOrUtf8(encoding);
}

bool TextOutputStream::Write(const QString& text) {
    if (ebError || ebClosed)
        return false;
    if (!TextCodec::IsKnown(esEncoding.constData())) {
        Fail(QStringLiteral("Unbekannte Textkodierung: %1").arg(QString::fromLatin1(esEncoding)));
        return false;
    }
    return WriteBytes(TextCodec::Encode(text, esEncoding.constData()));
}

bool TextOutputStream::WriteLine(const QString& text) {
    return Write(text + QLatin1Char('\n'));
}

bool TextOutputStream::WriteBytes(const QByteArray& bytes) {
    if (ebError || ebClosed)
        return false;
    if (eoFile->write(bytes) != bytes.size()) {
        Fail(eoFile->errorString());
        return false;
    }
    return true;
}

bool TextOutputStream::Close() {
    if (!ebClosed) {
        ebClosed = true;
        if (eoFile && eoFile->isOpen()) {
            if (!eoFile->flush() && !ebError)
                Fail(eoFile->errorString());
            eoFile->close();
            if (eoFile->error() != QFileDevice::NoError && !ebError)
                Fail(eoFile->errorString());
        }
    }
    return !ebError;
}

bool TextOutputStream::IsOpen() const {
    return !ebClosed && eoFile && eoFile->isOpen();
}

void TextOutputStream::Fail(const QString& text) {
    if (!ebError) {
        ebError = true;
        esErrorText = text;
    }
}

// ---------------------------------------------------------------------------
// modExtends
// ---------------------------------------------------------------------------

namespace modExtends {

std::unique_ptr<QFile> CreateBinaryFile_TryFiveTimes(const FolderItem& file, const QString& /*fileType*/) {
    if (file.IsNull())
        return nullptr;
    // Hiddenness follows from the name on this platform: the file keeps its
    // name, so a hidden file stays hidden and nothing must be restored.
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        if (auto stream = OpenForWriting(file))
            return stream;
        // A link not followed (see OpenCreating) is left as it is, and so is
        // what lies behind it; no later try would follow it either.
        if (errno == ELOOP)
            break;
        WaitAfterTry(attempt);
        // Replacing a file that cannot be opened for writing (read-only, say)
        // works by deleting it first. Not after the last try: no try follows,
        // and deleting would only lose the old file while reporting failure.
        if (attempt >= 2 && attempt < kTries && file.Exists() &&
            !(file.IsFolder() && !file.IsSymLink()))
            DeleteEntry(file);
    }
    return nullptr;
}

std::unique_ptr<TextOutputStream> CreateTextFile_TryFiveTimes(const FolderItem& file, int newFileMode) {
    if (file.IsNull())
        return nullptr;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        if (auto stream = OpenForWriting(file, newFileMode))
            return std::make_unique<TextOutputStream>(std::move(stream));
        WaitAfterTry(attempt);
    }
    return nullptr;
}

std::unique_ptr<TextOutputStream> CreateNewTextFile_TryFiveTimes(const FolderItem& file, QString* error,
                                                                 int newFileMode) {
    if (error)
        error->clear();
    if (file.IsNull()) {
        if (error)
            *error = QStringLiteral("Kein Dateiname.");
        return nullptr;
    }
    int lastError = 0;
    QString refusal;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        // The folder through a walk that follows only the links the rule
        // allows; O_EXCL also refuses a link at the place, so nothing outside
        // the folder can be reached through the new name.
        QByteArray name;
        const int folder = OpenParentFolder(file.NativePath(), name, false, &refusal);
        if (folder < 0) {
            lastError = errno;
            if (!refusal.isEmpty())
                break;
        } else if (const int fd = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                   fd >= 0) {
            if (::fchmod(fd, mode_t(newFileMode)) == 0) {
                auto stream = std::make_unique<QFile>(file.NativePath());
                if (stream->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
                    ::close(folder);
                    return std::make_unique<TextOutputStream>(std::move(stream));
                }
                lastError = EIO;
            } else {
                lastError = errno;
            }
            ::close(fd);
            ::unlinkat(folder, name.constData(), 0);
            ::close(folder);
        } else {
            lastError = errno;
            ::close(folder);
            if (lastError == EEXIST)
                break;
        }
        if (attempt < kTries)
            WaitAfterTry(attempt);
    }
    if (error) {
        if (!refusal.isEmpty())
            *error = refusal;
        else
            *error = lastError == EEXIST ? QStringLiteral("Die Datei existiert bereits.")
                                         : modFiles::SystemErrorText(lastError);
    }
    return nullptr;
}

void Delete_TryFiveTimes(const FolderItem& item) {
    if (item.IsNull())
        return;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        const int error = DeleteEntry(item);
        if (!item.Exists() || error == 0)
            return;
        WaitAfterTry(attempt);
    }
}

QString Data_AbsolutePath(const FolderItem& item) {
    if (item.IsNull())
        return QString();
    QString path = FolderItem::AbsolutePathFromNative(item.NativePath());
    if (item.IsFolder() && !path.endsWith(QLatin1Char(':')))
        path += QLatin1Char(':');
    return path;
}

QString Data_FileName(const FolderItem& item) {
    if (item.IsNull() || item.IsFolder())
        return QString();
    return FolderItem_GetFullFilename(item);
}

QString FolderItem_GetFullFilename(const FolderItem& item) {
    if (item.IsNull())
        return QString();
    const QString name = item.Name();
    // A name with "#" is shown by its display name; this platform hides no
    // extensions, so nothing has to be added back.
    return name.contains(QLatin1Char('#')) ? item.DisplayName() : name;
}

bool IsFolderOrVolume(const FolderItem& item) {
    if (item.IsNull())
        return false;
    if (item.IsFolder())
        return true;
    if (!item.Parent().IsNull())
        return false;
    return !item.Child(QStringLiteral("test")).IsNull();
}

bool IsWriteInFolderPossible(const FolderItem& item) {
    if (item.IsNull())
        return false;
    const FolderItem place = IsFolderOrVolume(item) ? item : item.Parent();
    if (place.IsNull())
        return false;
    const QString stamp = Environment::Now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString name =
        QStringLiteral("pv_") +
        modFiles::TrimFileName(stamp + QLatin1Char('_') + modKeys::Key_Generate(QString()) + QStringLiteral(".tmp"));
    const FolderItem testFile = place.Child(name);
    if (testFile.IsNull())
        return false;
    // Created and removed through the folder the walk reached (LinkRule), as
    // every file the program writes: nothing is created through a link.
    QByteArray entry;
    const int folder = OpenParentFolder(testFile.NativePath(), entry);
    if (folder < 0)
        return false;
    const int fd = ::openat(folder, entry.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const bool result = fd >= 0;
    if (result) {
        ::close(fd);
        ::unlinkat(folder, entry.constData(), 0);
    }
    ::close(folder);
    return result;
}

QString ExceptionTypeCaption(const std::exception& error) {
    return Demangle(typeid(error).name());
}

QString ExceptionTypeCaption(const std::exception_ptr& error) {
    if (!error)
        return QStringLiteral("Unknown RuntimeException");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return ExceptionTypeCaption(e);
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        if (!type)
            return QStringLiteral("Unknown RuntimeException");
        return Demangle(type->name());
    }
}

void SetRetrySleeperForTests(std::function<void(int)> sleeper) {
    if (sleeper)
        TestSeams::Remember("modFiles.RetrySleeper", [] { SetRetrySleeperForTests({}); });
    QMutexLocker lock(&gSeamMutex);
    gSleeper = std::move(sleeper);
}

}  // namespace modExtends

// ---------------------------------------------------------------------------
// modFiles
// ---------------------------------------------------------------------------

namespace modFiles {

QString ReadTextFile(const FolderItem& file, const QByteArray& encoding) {
    if (file.IsNull())
        return QString();
    QFile stream(file.NativePath());
    if (!stream.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = stream.readAll();
    stream.close();
    const QByteArray source = EncodingOrUtf8(encoding);
    if (!TextCodec::IsKnown(source.constData()))
        return QString();
    return TextCodec::Decode(bytes, source.constData());
}

QByteArray ReadBinaryFile(const FolderItem& file, const QByteArray& /*encoding*/) {
    if (file.IsNull() || !file.Exists())
        return QByteArray();
    QFile stream(file.NativePath());
    if (!stream.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray bytes = stream.readAll();
    if (stream.error() != QFileDevice::NoError)
        return QByteArray();
    return bytes;
}

bool WriteTextFile(const FolderItem& file, const QString& text, const QByteArray& encoding, bool withBOM,
                   int newFileMode) {
    auto stream = modExtends::CreateTextFile_TryFiveTimes(file, newFileMode);
    if (!stream)
        return false;
    const QByteArray target = EncodingOrUtf8(encoding);
    if (withBOM) {
        const QString bom = GetTextEncoding_BOM(target);
        if (!bom.isEmpty()) {
            stream->SetEncoding(kEncodingWindows1252);
            stream->Write(bom);
        }
    }
    stream->SetEncoding(target);
    stream->Write(text);
    return stream->Close();
}

bool AppendToTextFile(const FolderItem& file, const QString& text, const QByteArray& encoding) {
    FolderItem target = file;
    if (target.IsNull()) {
        const FolderItem desktop = FolderItem_Desktop();
        const FolderItem exe = FolderItem_StartExe();
        if (desktop.IsNull() || !desktop.IsFolder() || exe.IsNull())
            return false;
        target = desktop.Child(ChangeFileExtension(exe.DisplayName(), QStringLiteral("log")));
        if (target.IsNull())
            return false;
    }
    const QByteArray encodingUsed = encoding.isEmpty() ? kEncodingMacRoman : encoding;
    if (!TextCodec::IsKnown(encodingUsed.constData()))
        return false;
    return AppendBytes(target, TextCodec::Encode(text + QLatin1Char('\n'), encodingUsed.constData())) ==
           AppendOutcome::Written;
}

int OpenCreating(const QString& nativePath, int flags, int mode) {
    flags &= ~(O_CREAT | O_EXCL);
    // A link at the name is followed only where the caller does not forbid it,
    // and like every link on the way only as the rule for links allows.
    const bool followLink = (flags & O_NOFOLLOW) == 0;
    int error = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        QByteArray name;
        const int folder = OpenParentFolder(nativePath, name, followLink);
        if (folder < 0)
            return -1;
        // Created here: the mode is set on the descriptor, so no other mode
        // is ever visible at the path.
        int fd = ::openat(folder, name.constData(), flags | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (::fchmod(fd, mode_t(mode)) != 0) {
                error = errno;
                ::close(fd);
                ::unlinkat(folder, name.constData(), 0);
                ::close(folder);
                errno = error;
                return -1;
            }
            ::close(folder);
            return fd;
        }
        error = errno;
        if (error == EEXIST) {
            // What the walk found at the name is opened without following a
            // link: one put there since is judged by the next walk.
            fd = ::openat(folder, name.constData(), flags | O_NOFOLLOW | O_CLOEXEC);
            error = errno;
        }
        ::close(folder);
        if (fd >= 0)
            return fd;
        // Removed between the two opens, or a link put there: try again.
        if (error != ENOENT && !(error == ELOOP && followLink))
            break;
    }
    errno = error;
    return -1;
}

bool CreateSharedFolder(const QString& nativePath) {
    // The parent is looked up once: the folder is made and opened through
    // the parent's descriptor, and given its mode through its own.
    QByteArray name;
    const int parent = OpenParentFolder(nativePath, name);
    if (parent < 0)
        return false;
    bool made = ::mkdirat(parent, name.constData(), mode_t(kModeSharedFolder)) == 0;
    if (made) {
        if (const auto hook = TestSeams::Current(gSeamMutex, gFolderMadeHook))
            hook(nativePath);
        // Not followed: a link swapped in meanwhile (the parent may be the
        // group's) is left alone, and so is a folder another user put there.
        const int folder = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat info {};
        made = folder >= 0 && ::fstat(folder, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
        if (made) {
            // The umask may have taken bits away. The set-group-ID bit that a
            // parent of a shared tree hands down stays, or files made in the
            // folder would get the creator's group instead of the tree's. The
            // mode is only set when it differs: the system drops that bit on
            // every change of mode by a user outside the folder's group.
            const mode_t wanted = mode_t(kModeSharedFolder) | (info.st_mode & S_ISGID);
            if ((info.st_mode & 07777) != wanted)
                ::fchmod(folder, wanted);
        }
        if (folder >= 0)
            ::close(folder);
    }
    ::close(parent);
    return made;
}

void SetFolderMadeHookForTests(std::function<void(const QString&)> hook) {
    if (hook)
        TestSeams::Remember("modFiles.FolderMadeHook", [] { SetFolderMadeHookForTests({}); });
    QMutexLocker lock(&gSeamMutex);
    gFolderMadeHook = std::move(hook);
}

AppendOutcome AppendBytes(const FolderItem& file, const QByteArray& bytes, int mode) {
    if (file.IsNull())
        return AppendOutcome::Failed;
    // No link is followed: in a folder the group may write (the logs'), one
    // planted there would carry the bytes into any file of this user. Opened
    // without waiting: a FIFO planted there would block an ordinary open
    // until someone reads it.
    const int fd = OpenCreating(file.NativePath(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK, mode);
    if (fd < 0) {
        switch (errno) {
        case ELOOP:
            return AppendOutcome::SymbolicLink;
        case EISDIR:  // a folder
        case ENXIO:   // a FIFO without a reader, a socket, a device without its driver
            return AppendOutcome::NotRegularFile;
        default:
            return AppendOutcome::Failed;
        }
    }
    struct stat info {};
    const bool statted = ::fstat(fd, &info) == 0;
    if (!statted || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return statted ? AppendOutcome::NotRegularFile : AppendOutcome::Failed;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    const bool closed = ::close(fd) == 0;
    return done == bytes.size() && closed ? AppendOutcome::Written : AppendOutcome::Failed;
}

QString SystemErrorText(int error) {
    switch (error) {
    case ENOSPC:
        return QStringLiteral("Kein Speicherplatz mehr auf dem Gerät");
    case EFBIG:
        return QStringLiteral("Datei zu groß");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("Der zugewiesene Plattenplatz (Quota) ist überschritten");
#endif
    case EACCES:
        return QStringLiteral("Keine Berechtigung");
    case EPERM:
        return QStringLiteral("Die Operation ist nicht erlaubt");
    case EROFS:
        return QStringLiteral("Das Dateisystem ist nur lesbar");
    case EIO:
        return QStringLiteral("Eingabe-/Ausgabefehler");
    case ENOENT:
        return QStringLiteral("Datei oder Verzeichnis nicht gefunden");
    case EISDIR:
        return QStringLiteral("Ist ein Verzeichnis");
    case ENOTDIR:
        return QStringLiteral("Ist kein Verzeichnis");
    case ELOOP:
        return QStringLiteral("Zu viele Ebenen aus symbolischen Links");
    case ENAMETOOLONG:
        return QStringLiteral("Der Dateiname ist zu lang");
    case EBUSY:
        return QStringLiteral("Das Gerät oder die Ressource ist belegt");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Zu viele offene Dateien");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString GetTextEncoding_BOM(const QByteArray& encoding) {
    if (!IsUtf8(encoding))
        return QString();
    return QString(QChar(239)) + QChar(187) + QChar(191);
}

QString GetFileExtension(const QString& name) {
    const QString tail = name.right(5);
    const qsizetype dot = tail.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    return tail.mid(dot + 1).toLower().trimmed();
}

QString ChangeFileExtension(const QString& name, const QString& newExtension) {
    if (name.isEmpty())
        return QString();
    QString extension = newExtension;
    if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    const QString old = GetFileExtension(name);
    if (old.isEmpty()) {
        if (extension.isEmpty())
            return name;
        return name.endsWith(QLatin1Char('.')) ? QString(name + extension)
                                               : QString(name + QLatin1Char('.') + extension);
    }
    // The old extension is counted without the white space that may follow it,
    // so that white space is cut first ("a.txt " -> base "a.").
    QString base = name;
    while (!base.isEmpty() && base.back().isSpace()) base.chop(1);
    base.chop(old.size());
    while (!base.isEmpty() && base.back() == QLatin1Char(' ')) base.chop(1);
    if (!extension.isEmpty())
        return base + extension;
    if (base.endsWith(QLatin1Char('.')))
        base.chop(1);
    return base;
}

QString TrimFileName(const QString& text) {
    QString name = text.trimmed();
    if (name.isEmpty())
        return name;
    name = modStrings::ReplaceUmlaute(name, true, false, true);
    name.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    for (const char c : {'/', '\\', '>', '<'}) name.replace(QLatin1Char(c), QLatin1Char('-'));
    for (const char c : {':', ';'}) name.replace(QLatin1Char(c), QLatin1Char(','));
    for (const char c : {'#', '?', '*', '|'}) name.replace(QLatin1Char(c), QLatin1Char('_'));
    return name;
}

qint64 CountFilesInFolder(const FolderItem& item) {
    if (item.IsNull())
        return 0;
    if (!modExtends::IsFolderOrVolume(item))
        return item.Exists() ? 1 : 0;
    // A link to a folder is an entry, not a folder to look into.
    if (item.IsSymLink())
        return 0;
    // The input folder may hold 100,000 files and is counted every ten
    // seconds: one unsorted pass, no names kept.
    return Folder_Scan(item, 0).Files;
}

bool FolderItem_DeleteAll(const FolderItem& item) {
    if (item.IsNull() || !item.Exists())
        return false;
    const QStringList names = FolderEntryNames(item);
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        const FolderItem entry = item.Child(names.at(i));
        if (entry.IsNull() || !entry.Exists())
            continue;
        if (!FolderItem_DeleteAll(entry))
            return false;
    }
    if (!FolderEntryNames(item).isEmpty())
        return false;
    modExtends::Delete_TryFiveTimes(item);
    return !item.Exists();
}

void Permissions_Set_ToAll(const FolderItem& item) {
    if (item.IsNull())
        return;
    // Never by path: the folder that holds the item may be writable by a
    // group (the shared data folder's parent; the shared data folder for the
    // settings file in it), whose members could swap the item for a link to
    // this user's home. The entry is looked at and changed relative to its
    // folder's descriptor, and a link found there is left as it is.
    QByteArray name;
    const int parent = OpenParentFolder(item.NativePath(), name);
    if (parent < 0)
        return;
    struct stat seen {};
    if (::fstatat(parent, name.constData(), &seen, AT_SYMLINK_NOFOLLOW) == 0 &&
        (S_ISDIR(seen.st_mode) || S_ISREG(seen.st_mode))) {
        if (const auto hook = TestSeams::Current(gSeamMutex, gEntryLookedHook))
            hook(item.NativePath());
        struct stat entry {};
        bool namesOnly = false;
        const int fd = OpenSeenEntry(parent, name, seen, entry, namesOnly);
        if (fd >= 0) {
            // A folder keeps the set-group-ID bit of a tree shared through a
            // group; the mode is set only where it differs (see
            // CreateSharedFolder). Files keep the execute bits only when they
            // were executable already (scripts): nothing is made executable.
            mode_t wanted = mode_t(kModeSharedFile);
            if (S_ISDIR(entry.st_mode))
                wanted = mode_t(kModeSharedFolder) | (entry.st_mode & S_ISGID);
            else if ((entry.st_mode & S_IXUSR) != 0)
                wanted |= S_IXUSR | S_IXGRP | S_IXOTH;
            if ((entry.st_mode & 07777) != wanted)
                SetModeThrough(fd, namesOnly, wanted);
            ::close(fd);
        }
    }
    ::close(parent);
}

bool SetMode(const QString& nativePath, int mode) {
    QByteArray name;
    const int parent = OpenParentFolder(nativePath, name, true);
    if (parent < 0)
        return false;
    // The entry the walk reached, not a link put there since.
    const int fd = ::openat(parent, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    ::close(parent);
    if (fd < 0)
        return false;
    struct stat entry {};
    const bool set = ::fstat(fd, &entry) == 0 && !S_ISLNK(entry.st_mode) && SetModeThrough(fd, true, mode_t(mode));
    ::close(fd);
    return set;
}

void SetEntryLookedHookForTests(std::function<void(const QString&)> hook) {
    if (hook)
        TestSeams::Remember("modFiles.EntryLookedHook", [] { SetEntryLookedHookForTests({}); });
    QMutexLocker lock(&gSeamMutex);
    gEntryLookedHook = std::move(hook);
}

QStringList Folder_EntryNames(const FolderItem& folder) { return FolderEntryNames(folder); }

}  // namespace modFiles
