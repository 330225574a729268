#include "settings/CSettingsIni.h"

#include "settings/SettingsLocation.h"
#include "settings/modFilesAuth.h"

#include "core/text/modDecode.h"
#include "core/text/modKeys.h"
#include "core/values/TextCodec.h"
#include "system/PathTokens.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QThread>

#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// ---- Test seams --------------------------------------------------------------

SettingsIniTesting::WriteFunction& WriteSeam() {
    static SettingsIniTesting::WriteFunction function;
    return function;
}

bool& ForceInPlace() {
    static bool force = false;
    return force;
}

int& RetryWaitMs() {
    static int milliseconds = 200;
    return milliseconds;
}

qint64 WriteBytes(QIODevice& device, QByteArrayView bytes) {
    if (const auto& seam = WriteSeam())
        return seam(device, bytes);
    return device.write(bytes.data(), bytes.size());
}

// ---- Reading -------------------------------------------------------------------

// White space that the reader drops at the start of a line (and, for the
// header test, at its end). Only blanks and tabs and their ASCII relatives:
// a non-breaking space is part of the text.
inline bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f'; }

// ---- Name fallback -------------------------------------------------------------

// Every letter after a blank (or at the start) upper case, all other letters lower case.
QString TitleCase(const QString& text) {
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar& c : result) {
        if (c.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            c = c.toUpper();
            wordStart = false;
        }
    }
    return result;
}

// ---- Writing the file -------------------------------------------------------------

enum class WriteOutcome { Done, OpenFailed, WriteFailed };

#ifdef Q_OS_UNIX
void SyncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
#endif

// Rewrites the existing file in place: it is never shortened before all new
// bytes are in it, and gets its old bytes back when the writing fails. Used
// only where no temporary file can take the file's place.
WriteOutcome WriteInPlace(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return WriteOutcome::OpenFailed;
    // The old bytes are the way back; without them nothing is overwritten.
    const QByteArray old = file.readAll();
    if (file.error() != QFileDevice::NoError || old.size() != file.size())
        return WriteOutcome::OpenFailed;
    bool ok = file.seek(0) && WriteBytes(file, bytes) == bytes.size() && file.flush() && file.resize(bytes.size());
#ifdef Q_OS_UNIX
    ok = ok && ::fsync(file.handle()) == 0;
#endif
    if (!ok) {
        file.unsetError();
        if (file.seek(0) && file.write(old) == old.size())
            file.resize(old.size());
        file.flush();
        file.close();
        return WriteOutcome::WriteFailed;
    }
    file.close();
    return file.error() == QFileDevice::NoError ? WriteOutcome::Done : WriteOutcome::WriteFailed;
}

// A file that does not exist yet: created exclusively (with the mode the
// process gives new files) and removed again when the writing fails, so that
// no half-written file remains.
WriteOutcome WriteNewFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return WriteOutcome::OpenFailed;
    bool ok = WriteBytes(file, bytes) == bytes.size() && file.flush();
#ifdef Q_OS_UNIX
    ok = ok && ::fsync(file.handle()) == 0;
#endif
    file.close();
    if (!ok || file.error() != QFileDevice::NoError) {
        file.remove();
        return WriteOutcome::WriteFailed;
    }
    return WriteOutcome::Done;
}

// One try to replace the file atomically: the new bytes go to a temporary
// file in the same folder, which gets the file's mode and owner, is flushed to
// disk and renamed over the file. A read-only file in a writable folder is
// replaced like any other (as deleting and creating it would do).
WriteOutcome WriteOnce(const QString& requestedPath, const QByteArray& bytes) {
    const QFileInfo requested(requestedPath);
    // Write through a symbolic link to its target, so that the link stays.
    const QString path = requested.exists() ? requested.canonicalFilePath() : requestedPath;
    const QFileInfo info(path);
    if (!info.exists())
        return WriteNewFile(path, bytes);
    if (!info.isFile())
        return WriteOutcome::OpenFailed;
    if (ForceInPlace())
        return WriteInPlace(path, bytes);

#ifdef Q_OS_UNIX
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return WriteOutcome::OpenFailed;
    // The file is shared with the service program: when another user owns it
    // and that owner cannot be given to a new file, rewrite it in place.
    if (status.st_uid != ::geteuid() && ::geteuid() != 0)
        return WriteInPlace(path, bytes);

    QTemporaryFile temporary(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                             QStringLiteral(".XXXXXX"));
    temporary.setAutoRemove(true);
    if (!temporary.open())
        return WriteInPlace(path, bytes);  // the folder takes no new file
    const int fd = temporary.handle();
    if (status.st_uid != ::geteuid() || status.st_gid != ::getegid()) {
        if (::fchown(fd, status.st_uid, status.st_gid) != 0)
            return WriteInPlace(path, bytes);  // the temporary file goes with its guard
    }
    if (::fchmod(fd, status.st_mode & 07777) != 0)
        return WriteInPlace(path, bytes);

    if (WriteBytes(temporary, bytes) != bytes.size() || !temporary.flush() || ::fsync(fd) != 0)
        return WriteOutcome::WriteFailed;
    if (::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return WriteOutcome::WriteFailed;
    temporary.setAutoRemove(false);
    SyncFolder(info.absolutePath());
    return WriteOutcome::Done;
#else
    QSaveFile save(path);
    save.setDirectWriteFallback(false);
    if (!save.open(QIODevice::WriteOnly))
        return WriteInPlace(path, bytes);
    if (WriteBytes(save, bytes) != bytes.size()) {
        save.cancelWriting();
        return WriteOutcome::WriteFailed;
    }
    return save.commit() ? WriteOutcome::Done : WriteOutcome::WriteFailed;
#endif
}

// Up to five tries to open the file for writing, waiting try x 200 ms after
// each failed one. A failure while writing is not retried: the old file is
// intact and the caller learns of it at once.
bool WriteFileSafely(const QString& path, const QByteArray& bytes) {
    constexpr int kTries = 5;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        switch (WriteOnce(path, bytes)) {
        case WriteOutcome::Done:
            return true;
        case WriteOutcome::WriteFailed:
            return false;
        case WriteOutcome::OpenFailed:
            if (attempt < kTries && RetryWaitMs() > 0)
                QThread::msleep(static_cast<unsigned long>(attempt * RetryWaitMs()));
            break;
        }
    }
    return false;
}

bool HasLineEnd(const QString& text) { return text.contains(u'\r') || text.contains(u'\n'); }

}  // namespace

namespace SettingsIniTesting {
void SetWriteFunction(WriteFunction function) { WriteSeam() = std::move(function); }
void SetForceInPlace(bool force) { ForceInPlace() = force; }
void SetRetryWaitMs(int milliseconds) { RetryWaitMs() = milliseconds; }
}  // namespace SettingsIniTesting

CSettingsIni::CSettingsIni() = default;

CSettingsIni::~CSettingsIni() = default;

// ---- File ----------------------------------------------------------------------------

void CSettingsIni::SetFile(const FolderItem& file) {
    FolderItem chosen = file;
    if (!file.IsNull() && !file.Exists()) {
        const FolderItem parent = file.Parent();
        if (!parent.IsNull()) {
            const QString name = file.Name();
            const FolderItem lower = parent.Child(name.toLower());
            const FolderItem title = parent.Child(TitleCase(name));
            if (!lower.IsNull() && lower.Exists())
                chosen = lower;
            else if (!title.IsNull() && title.Exists())
                chosen = title;
        }
    }
    eiIsWriteable = -1;
    eoFile = chosen;
}

void CSettingsIni::SetFilename(const QString& absolutePathText) {
    if (absolutePathText.isEmpty())
        return;
    SetFile(modFiles::FolderItem_From(absolutePathText));
}

void CSettingsIni::Load(const FolderItem& file) {
    if (!file.IsNull())
        SetFile(file);
    if (!eoFile.IsNull())
        Init();
}

// ---- Hooks ---------------------------------------------------------------------------------

bool CSettingsIni::Item_Init() { return File_Load(eoFile); }

qint64 CSettingsIni::Item_SaveAll() { return Item_SaveAll_ToFile(eoFile); }

bool CSettingsIni::IsWritable() {
    if (eoFile.IsNull())
        return false;
    if (eiIsWriteable != -1)
        return eiIsWriteable == 1;

    eiIsWriteable = 1;
    // This platform has no lock flag; the permission test alone speaks for the
    // attributes. A file that does not exist yet may be written when its
    // folder takes new files.
    const QFileInfo info(eoFile.NativePath());
    if (info.exists())
        eiIsWriteable = info.isWritable() && info.isFile() ? 1 : 0;
    else
        eiIsWriteable = QFileInfo(info.absolutePath()).isWritable() ? 1 : 0;

    if (eiIsWriteable == 0) {
        // The attributes may be wrong (network shares, ACLs): a real write decides.
        try {
            Section_Add(QStringLiteral("WriteTestSection"));
            SetAsString(QStringLiteral("WriteTestSection=WriteTestString"),
                        QStringLiteral("WriteTestValue_") + modKeys::Key_Generate(QString()));
            if (Item_SaveAll() >= 1)
                eiIsWriteable = 1;
        } catch (...) {
        }
        Section_Delete(QStringLiteral("WriteTestSection"));
        if (eiIsWriteable == 1)
            Item_SaveAll();
    }
    return eiIsWriteable == 1;
}

// ---- Reading -----------------------------------------------------------------------------------

bool CSettingsIni::File_Load(const FolderItem& file) {
    if (file.IsNull())
        return false;
    QFile device(file.NativePath());
    if (QFileInfo(device.fileName()).isDir() || !device.open(QIODevice::ReadOnly))
        return false;
    // A regular file is read in one call into a buffer of its size; a device
    // without a size (a pipe, a special file) is read to its end.
    QByteArray bytes;
    if (const qint64 size = device.size(); size > 0 && !device.isSequential()) {
        bytes.resize(size);
        const qint64 read = device.read(bytes.data(), size);
        if (read < 0)
            return false;
        bytes.truncate(read);
        if (read == size && !device.atEnd())
            bytes += device.readAll();  // the file grew while it was read
    } else {
        bytes = device.readAll();
    }
    device.close();
    return Load_FromBytes(bytes);
}

bool CSettingsIni::Load_FromBytes(const QByteArray& bytes) {
    QByteArray encoding = Encoding_Default(true);
    QByteArrayView data(bytes);
    // Only the ANSI-or-UTF-8 mode knows the byte order mark: it switches to
    // UTF-8 and is no text of the first line.
    if (WindowsANSIorUTF8 && data.startsWith(QByteArrayView(kUtf8Bom, 3))) {
        encoding = QByteArrayLiteral("UTF-8");
        data = data.sliced(3);
    }
    // The lines are split on the bytes (line ends, blanks, "[", ";" and "="
    // are ASCII in every encoding the file may have); only names and values
    // are decoded, each straight from the file's bytes.
    const TextCodec::Decoder decode(encoding);

    // First the lines that carry something (no blank lines, no comments),
    // then the items: every section learns at its header how many items
    // follow, so its columns are made once in their final size.
    struct Line {
        qsizetype start, end;
        bool header;
    };
    std::vector<Line> lines;
    const char* const begin = data.data();
    const qsizetype size = data.size();
    lines.reserve(size_t(size / 24 + 16));
    qsizetype position = 0;
    while (position < size) {
        // One line: up to CR LF, LF or a lone CR.
        qsizetype end = position;
        while (end < size && begin[end] != '\n' && begin[end] != '\r')
            ++end;
        qsizetype next = end;
        if (next < size) {
            next += (begin[next] == '\r' && next + 1 < size && begin[next + 1] == '\n') ? 2 : 1;
        }

        qsizetype start = position;
        while (start < end && IsBlank(QLatin1Char(begin[start])))
            ++start;
        position = next;
        if (start == end || begin[start] == ';')
            continue;

        bool header = false;
        if (begin[start] == '[') {
            qsizetype last = end;
            while (last > start && IsBlank(QLatin1Char(begin[last - 1])))
                --last;
            if (last - start >= 2 && begin[last - 1] == ']') {
                header = true;
                end = last;
            }
        }
        lines.push_back({start, end, header});
    }

    QString section;
    for (size_t i = 0; i < lines.size(); ++i) {
        const QByteArrayView line(begin + lines[i].start, lines[i].end - lines[i].start);
        if (lines[i].header) {
            section = decode(line.sliced(1, line.size() - 2));
            size_t items = 0;
            while (i + 1 + items < lines.size() && !lines[i + 1 + items].header)
                ++items;
            if (items > 0) {
                CListedValuesRef list = Section_Find(section);
                if (!list)
                    list = Section_Add(section);
                list->Reserve(list->Count() + qint64(items));
            }
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            Item_Add(section, decode(line), QString(), true, 0);
        else
            Item_Add(section, decode(line.first(equals)), decode(line.sliced(equals + 1)), true, 0);
    }

    IsModified = false;
    return true;
}

// ---- Writing -----------------------------------------------------------------------------------

QByteArray CSettingsIni::LineEnd() const {
    if (WindowsANSI || WindowsANSIorUTF8)
        return QByteArrayLiteral("\r\n");
    return modDecode::NativeLineEnd().toLatin1();
}

void CSettingsIni::Item_Save_WriteLine(QByteArray& stream, QByteArrayView line) {
    stream.append(line);
    stream.append(LineEnd());
}

qint64 CSettingsIni::SaveAll_ToBytes(QByteArray& output) {
    output.clear();
    const qint64 sectionCount = Section_Count();
    // One converter for every line; a character the encoding cannot hold
    // becomes "?".
    TextCodec::Encoder encoder(Encoding_Default(false));

    qint64 total = 0;
    for (qint64 i = 0; i < sectionCount; ++i) {
        if (const CListedValuesRef items = eoSections->Value(i).ObjectAs<CListedValues>())
            total += items->Count();
    }
    output.reserve(qsizetype(total) * 32 + 64);

    if (WindowsANSIorUTF8)
        Item_Save_WriteLine(output, QByteArrayView(kUtf8Bom, 3));

    qint64 written = 0;
    QString line;
    for (qint64 i = 0; i < sectionCount; ++i) {
        if (i >= 1)
            Item_Save_WriteLine(output, QByteArrayView());
        const QString name = Section_Name(i);
        // A line end in a name would start a line of its own (a new section or
        // item on the next read): refuse to write rather than corrupt the file.
        if (HasLineEnd(name)) {
            output.clear();
            return -1;
        }
        if (!name.isEmpty())
            Item_Save_WriteLine(output, encoder(u'[' + name + u']'));

        const CListedValuesRef items = eoSections->Value(i).ObjectAs<CListedValues>();
        if (!items)
            continue;
        const qint64 last = items->Last();
        for (qint64 j = 0; j <= last; ++j) {
            if (items->Tag(j) == 3)
                continue;
            const QString key = items->Name(j);
            if (HasLineEnd(key)) {
                output.clear();
                return -1;
            }
            QString value = items->Value(j).StringValue();
            if (HasLineEnd(value))
                value = modDecode::Text_Encode(value);
            if (key.isEmpty())
                line = u'=' + value;
            else if (value.isEmpty())
                line = key;
            else
                line = key + u'=' + value;
            Item_Save_WriteLine(output, encoder(line));
            ++written;
        }
    }
    return written;
}

qint64 CSettingsIni::Item_SaveAll_ToFile(const FolderItem& file) {
    if (file.IsNull())
        return -1;
    QByteArray bytes;
    qint64 written = -1;
    try {
        written = SaveAll_ToBytes(bytes);
    } catch (...) {
        return -1;
    }
    if (written < 0)
        return -1;
    if (!WriteFileSafely(file.NativePath(), bytes))
        return -1;
    return written;
}

void CSettingsIni::Filename_App(bool flag1, const QString& name, bool flag2) {
    SettingsLocation::Filename_App(*this, flag1, name, flag2);
}

qint64 CSettingsIni::SaveWithAuth() { return modFilesAuth::SaveWithAuth(*this); }
