#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <exception>
#include <functional>
#include <memory>

#include "system/FolderItem.h"

// File helpers: creating, reading, writing and deleting files, file-name rules
// and counting, in two modules of stateless functions:
//  - modExtends (the file part): the five-try create and delete, the absolute
//    path text, the full file name, the folder test, the folder write test and
//    the caption of an exception's type;
//  - modFiles: text and binary file reading and writing in a chosen encoding,
//    file-name rules, counting and deleting folder contents, permissions and
//    revealing a folder in the file browser.
//
// File references are FolderItem values (see FolderItem.h for why). Every
// operation accepts a null item and then answers with the empty value of its
// result ("", false, 0, nullptr) without touching anything; the one exception
// is modFiles::AppendToTextFile, which falls back to a log file on the desktop.
//
// No function here shows a message or writes a log line: failures come back as
// that empty value and callers test for it.
//
// Encodings are named as the platform's converters know them ("UTF-8",
// "windows-1252", "macintosh"); the empty name means "no encoding given".
// Text is converted through TextCodec: a character the encoding cannot hold
// becomes "?" in every encoding.
// All functions may run on any thread; none keeps state, except the test seams
// SetRetrySleeperForTests, SetFolderMadeHookForTests and
// SetEntryLookedHookForTests.

namespace modFiles {
inline const QByteArray kEncodingUTF8 = QByteArrayLiteral("UTF-8");
inline const QByteArray kEncodingWindows1252 = QByteArrayLiteral("windows-1252");
inline const QByteArray kEncodingMacRoman = QByteArrayLiteral("macintosh");

// Modes of the files the program creates; the umask plays no part. Files
// that hold a scrambled secret (settings and task files) are shared with the
// service through the group and never readable by others; logs and other
// files are readable by all. Existing files keep their mode.
inline constexpr int kModeSecretFile = 0660;
inline constexpr int kModeSharedFile = 0664;
// Folders the program creates for logs and working data: the service's group
// may add files, others may only look in.
inline constexpr int kModeSharedFolder = 0775;
}  // namespace modFiles

// A text output stream on a file opened for writing. Texts are converted to the
// stream's encoding (UTF-8 until set otherwise) and written byte-exact: no line
// ends are translated and no byte order mark is added. The file is closed by
// Close() or by the destructor. After the first failed write every further
// write is refused and Close() answers false, so a caller never takes a
// half-written file for a complete one.
class TextOutputStream final {
public:
    explicit TextOutputStream(std::unique_ptr<QFile> file);
    ~TextOutputStream();
    TextOutputStream(const TextOutputStream&) = delete;
    TextOutputStream& operator=(const TextOutputStream&) = delete;

    // Sets the encoding of the following writes; "" means UTF-8. An encoding the
    // platform does not know makes the following writes fail.
    void SetEncoding(const QByteArray& encoding);
    QByteArray Encoding() const { return esEncoding; }

    // Converts the text to the stream's encoding and writes it. Characters the
    // encoding cannot hold become "?" (TextCodec), in every encoding. False on
    // error.
    bool Write(const QString& text);
    // Writes the text followed by the platform's line end (LF here).
    bool WriteLine(const QString& text);
    // Writes bytes unchanged.
    bool WriteBytes(const QByteArray& bytes);

    // Flushes and closes the file; true when every write and the close succeeded.
    // Calling it again answers the same result.
    bool Close();
    bool IsOpen() const;
    bool HasError() const { return ebError; }
    // The first error's text ("" while there is none).
    QString ErrorText() const { return esErrorText; }

    // The file underneath (for seeking or size); valid while the stream lives.
    QFile* Device() const { return eoFile.get(); }

private:
    void Fail(const QString& text);

    std::unique_ptr<QFile> eoFile;
    QByteArray esEncoding = modFiles::kEncodingUTF8;
    bool ebError = false;
    bool ebClosed = false;
    QString esErrorText;
};

namespace modExtends {

// Creates (or empties in place; a new file gets kModeSharedFile) the file and
// answers a binary stream open for writing on it, or nullptr. Up to five tries; after failed try i the thread
// sleeps i x 200 ms and, from try 2 on, an existing non-folder item at the
// place is deleted (errors ignored) before the next try, unless the try met a
// link it does not follow (see modFiles::OpenCreating). At most 3000 ms of
// sleep in all. fileType has no effect (callers pass "any" or "").
// A hidden file stays hidden (hiddenness follows from the name here).
std::unique_ptr<QFile> CreateBinaryFile_TryFiveTimes(const FolderItem& file, const QString& fileType = QString());

// Creates (or empties in place) the file and answers a text output stream on it
// (encoding UTF-8 until set), or nullptr. Up to five tries, sleeping i x 200 ms
// after failed try i; nothing is deleted between tries. A new file gets
// newFileMode.
std::unique_ptr<TextOutputStream> CreateTextFile_TryFiveTimes(const FolderItem& file,
                                                              int newFileMode = modFiles::kModeSharedFile);

// Creates the file only when nothing stands at its place yet (exclusive
// creation, never an existing file emptied or a link followed) and answers a
// text output stream on it, or nullptr with the reason in German in *error.
// A link on the way to its folder is followed only as LinkRule allows; one it
// refuses ends the tries, named in *error.
// Up to five tries, sleeping i x 200 ms after failed try i; an item already at
// the place ends at once. The new file gets newFileMode.
std::unique_ptr<TextOutputStream> CreateNewTextFile_TryFiveTimes(const FolderItem& file, QString* error = nullptr,
                                                                 int newFileMode = modFiles::kModeSharedFile);

// Deletes the file, the link or the empty folder. Up to five tries; it returns
// as soon as the item is gone, or still exists although the deletion reported
// no error; otherwise it sleeps i x 200 ms after try i. A missing item returns
// after one try without sleeping. A folder with contents is not emptied; use
// modFiles::FolderItem_DeleteAll for that. The item may remain.
void Delete_TryFiveTimes(const FolderItem& item);

// The program's text form of the item's absolute path: the volume name, then
// each folder, joined by ":" (FolderItem::AbsolutePathFromNative); an existing
// folder's text always ends in ":". "" for none.
QString Data_AbsolutePath(const FolderItem& item);

// "" for a folder, otherwise FolderItem_GetFullFilename. "" for none.
QString Data_FileName(const FolderItem& item);

// The item's name; a name holding "#" is replaced by the display name, which on
// this platform is the same name (no extension is ever hidden). "" for none.
QString FolderItem_GetFullFilename(const FolderItem& item);

// True for an existing folder, and for the root (a child reference "test" can
// be formed in it). False for everything else: files, missing items, none.
bool IsFolderOrVolume(const FolderItem& item);

// The write test: true when a file can be created in the item (a folder or
// volume) or in its parent folder (anything else). The test file
// "pv_<date time>_<key>.tmp" is created empty and deleted again; nothing is
// written into it. Its folder is reached as the writers reach theirs
// (LinkRule): false where a link on the way is one they do not follow. False
// for none, an item without parent, or a failure.
bool IsWriteInFolderPossible(const FolderItem& item);

// The full class name of the exception as the run-time type information gives
// it (demangled, namespaces included, e.g. "IOException", "std::out_of_range");
// "Unknown RuntimeException" when there is none (a null exception_ptr or a
// thrown non-class value).
QString ExceptionTypeCaption(const std::exception& error);
QString ExceptionTypeCaption(const std::exception_ptr& error);

// Test seam: replaces the sleep of the five-try operations (milliseconds) for
// the calling process until reset with an empty function. Thread-safe.
void SetRetrySleeperForTests(std::function<void(int)> sleeper);

}  // namespace modExtends

namespace modFiles {

// The whole file decoded from the encoding ("" = UTF-8, the text's natural
// form). "" when the file cannot be opened.
QString ReadTextFile(const FolderItem& file, const QByteArray& encoding = QByteArray());

// The whole file as bytes, not converted (the encoding is only what the caller
// declares them to be; a QByteArray carries no mark). "" for a missing file or
// a read error.
QByteArray ReadBinaryFile(const FolderItem& file, const QByteArray& encoding = QByteArray());

// Writes the text into the file, replacing it (CreateTextFile_TryFiveTimes):
// converted to the encoding ("" = UTF-8). With withBOM and UTF-8 the file
// starts with EF BB BF; no other encoding gets a mark. Answers true when the
// file was written completely; a file that cannot be created is left alone and
// gives false. Callers that follow the "nothing reported" contract may ignore
// the result. A new file gets newFileMode.
bool WriteTextFile(const FolderItem& file, const QString& text, const QByteArray& encoding, bool withBOM,
                   int newFileMode = kModeSharedFile);

// Appends the text plus the platform's line end, converted to the encoding
// ("" = Mac Roman), to the file, creating it when missing (kModeSharedFile). A null file means
// the fall-back on the desktop (FolderItem_Desktop): the display name of
// FolderItem_StartExe with the extension "log" (no desktop: nothing).
// True when the text was appended.
bool AppendToTextFile(const FolderItem& file, const QString& text, const QByteArray& encoding = QByteArray());

// The text of the byte order mark for the encoding: for UTF-8 the three
// characters U+00EF U+00BB U+00BF (the bytes EF BB BF once encoded as
// Windows-1252); "" for every other encoding and for none.
QString GetTextEncoding_BOM(const QByteArray& encoding);

// The lower-cased, trimmed text after the last "." within the name's last five
// characters; "" when those hold no ".". So ".TXT" gives "txt", ".jpeg2" and a
// trailing "." give "".
QString GetFileExtension(const QString& name);

// The name with its extension (GetFileExtension) replaced by newExtension (a
// leading "." dropped), or removed when newExtension is empty; without an
// extension the new one is appended ("archiv.backup" + "log" ->
// "archiv.backup.log"). "" for an empty name.
QString ChangeFileExtension(const QString& name, const QString& newExtension);

// A text made usable as a file name: trimmed, umlauts spelled out ("ä" ->
// "ae", "Ä" -> "Ae"), accents folded, line ends removed, "/ \ > <" -> "-",
// ": ;" -> ",", "# ? * |" -> "_". Blanks and "." stay; "ß" stays.
QString TrimFileName(const QString& text);

// 1 for an existing item that is not a folder, 0 for a missing one; for a
// folder the number of its direct entries that are not folders (links are not
// followed; hidden files count). 0 for none.
qint64 CountFilesInFolder(const FolderItem& item);

// Deletes a file, a link (never what it points to) or a folder with all its
// contents, entries from last to first. True when the item is gone at the end;
// false for a missing item or when an entry could not be deleted (what was
// deleted stays deleted).
bool FolderItem_DeleteAll(const FolderItem& item);

// Opens the native path with the open flags (O_WRONLY, O_APPEND, O_TRUNC,
// ...; O_CREAT and O_EXCL are this function's business). A missing file is
// created with exactly `mode`, whatever the umask; an existing one keeps its
// mode. The descriptor (close-on-exec), or -1 with errno set. The path is
// walked once (LinkRule::Reach): a link on the way, and one at the name unless
// the flags hold O_NOFOLLOW, is followed only as LinkRule allows (the user's
// own and root's, others' where the folder's owner vouches for them); one it
// refuses (ELOOP) is left as it is, and so is
// what it names. A link at a missing target is not followed to create it.
int OpenCreating(const QString& nativePath, int flags, int mode);

// Creates the folder (one level; its parent exists and is reached by a path
// whose links LinkRule allows) with kModeSharedFolder, whatever the umask,
// keeping the set-group-ID bit it inherits from its parent (a tree shared
// through a group keeps handing its group down). The
// mode is set through a descriptor of the folder made, opened without
// following a link: a link or another user's folder swapped in at the name
// meanwhile is left as it is. True when this call created the folder and it
// is still the one at the name. Where the umask took bits away and the user
// is not in the folder's group, the system drops the set-group-ID bit as the
// mode is set.
bool CreateSharedFolder(const QString& nativePath);

// Test seam: called right after CreateSharedFolder made a folder, before it
// is opened, with its native path; empty for none. Thread-safe.
void SetFolderMadeHookForTests(std::function<void(const QString& nativePath)> hook);

// What AppendBytes did, and what kept it from writing.
enum class AppendOutcome {
    Written,         // every byte
    Failed,          // not opened (errno set) or not every byte written
    SymbolicLink,    // a symbolic link at the name, or one on the way LinkRule refuses: not followed
    NotRegularFile,  // a FIFO, device, socket or folder stands there
};

// Appends the bytes to the file in one write, creating it with `mode` when
// missing. Only a regular file is written: a symbolic link at its name is not
// followed, and the file is opened without waiting, so that a FIFO without a
// reader (or a device) cannot block the caller; such an entry is left as it
// is.
AppendOutcome AppendBytes(const FolderItem& file, const QByteArray& bytes, int mode = kModeSharedFile);

// The system's reason for the error number, in German where the program
// knows it ("Kein Speicherplatz mehr auf dem Gerät" for ENOSPC), else the
// system's own text.
QString SystemErrorText(int error);

// Opens the item's permissions for the group (shared use with the service
// program): folders 0775 (keeping their set-group-ID bit), files 0664 (0775
// when executable). Errors are ignored. Deliberately not world-writable.
// The item is reached through a descriptor of the folder that holds it (the
// path to it walked by LinkRule's rule) and changed through its own, opened
// without following a link: a symbolic link at its name is left as it is, and
// so is what it points to, an entry swapped in after the look, and anything
// that is no folder or regular file.
void Permissions_Set_ToAll(const FolderItem& item);

// Sets exactly the mode on the file or folder at the native path. The path,
// the entry's own name included, is walked as in OpenCreating: a link is
// followed only as LinkRule allows, and the mode goes to the entry the walk
// reached, never through a link put at its name since. False when it was not
// set.
bool SetMode(const QString& nativePath, int mode);

// Test seam: called by Permissions_Set_ToAll after it looked at a folder or
// file, before it opens it, with its native path; empty for none.
// Thread-safe.
void SetEntryLookedHookForTests(std::function<void(const QString& nativePath)> hook);

// The names of a real folder's entries (a link to a folder has none), "." and
// ".." left out, hidden and system entries included, sorted by name. Empty
// for anything that is no folder.
QStringList Folder_EntryNames(const FolderItem& folder);

}  // namespace modFiles
