#pragma once

#include "settings/CSettings.h"
#include "settings/store/modSettingsFile.h"
#include "system/FolderItem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class CSettingsIni;
using CSettingsIniRef = std::shared_ptr<CSettingsIni>;

// A settings store kept in an INI text file.
//
// The file is read once, on the first access that needs data (Init), and Save
// rewrites the whole file. Into the file the store was loaded from, a save
// writes the store's changes onto the file as it is then: under
// the file's lock it reads the file, and where that is no longer what the
// store loaded or last saved (another instance or an editor wrote it since),
// it applies only what the store changed since (keys set, keys and sections
// deleted, sections added; see SettingsChanges.h) onto that content, read
// with this store's own reader, and keeps everything else there in its place
// and order; a key both changed gets this save's value. An unchanged file
// gets exactly the store's bytes, and so does a file that is gone since the
// load. After a save the store holds what the file then holds. A load finds the sections and reads
// each section's items when the section is first used (through Section_Find,
// which every getter, setter and removal uses, or by saving, WriteToStream or
// Copy); what a program sees is the same as if every item had been read at
// the load, the item states and IsModified included.
//
// Comments, blank lines, leading white space and remembered defaults do not
// survive a rewrite; the order of sections and items, the letter case of
// names and the exact texts of keys and values do.
//
// Modes (by the store's encoding flags):
//   default            read and written as Mac Roman, the platform's line end
//   WindowsANSI        read and written as Windows-1252, CR LF
//   WindowsANSIorUTF8  read as Windows-1252, written as UTF-8 with a byte
//                      order mark, CR LF
// The mode's encoding is what a file is read in unless it shows another, and
// a file is written in the encoding it was read in:
// - A file without a byte order mark whose bytes are valid UTF-8 and hold
//   non-ASCII is read as UTF-8 in every mode, and every save of the store
//   (until Clear) writes UTF-8 without a mark, with the mode's line end
//   (Encoding_Default then gives "UTF-8"). Only 8-bit texts that no one
//   writes (such as "√§" in Mac Roman, "Ã¤" in Windows-1252) give bytes that
//   are valid UTF-8: an 8-bit file of such texts, or a save in the mode's
//   encoding that comes out so, reads as UTF-8 and keeps its bytes through
//   every save.
// - A file that starts with the UTF-8 byte order mark is read as UTF-8 in
//   every mode (further marks right after the first are dropped as well),
//   and every save of the store (until Clear) writes UTF-8 after one mark,
//   with the mode's line end: in the default and WindowsANSI modes the mark
//   stands right before the first line, as editors write it (an empty line
//   between them only where that line would start with a mark itself). A
//   name, key or value of such a file that is no valid UTF-8 is read in the
//   mode's own encoding for reading and written in its encoding for writing,
//   so that it keeps its bytes: every file that loads can be saved again,
//   the lines nobody changed as they stood.
// - Any other file (ASCII only, or holding bytes that are no UTF-8) is read
//   and written in the mode's encoding, byte for byte as it stood.
// A value whose encoding had to be guessed (one that is no UTF-8 in a marked
// file, one that is UTF-8 holding non-ASCII in a file read in the mode's
// encoding) is read as said, and Value_ReadProblem names it: no folder is
// made from such a path (CSettings::Folder_Path).
//
// Line format: leading white space is dropped; empty lines and lines starting
// with ";" are skipped; "[name]" (trailing white space ignored) starts a
// section; any other line is an item, split at its first "=" (a line without
// "=" is a key with the empty value). Items above the first header belong to
// the section with the empty name. CR LF, LF and a lone CR all end a line.
//
// Writing: the section with the empty name first (without a header, or as
// "[]" when it holds nothing), one empty line between sections, none at the
// end; "key=value", a bare "key" for an empty value ("key=" when the bare key
// would read as a header, such as "[x]"), "=value" for the empty key. A key
// holding "=" is written as it is and reads back split at its first "=". A
// section that only a read created is left out while it holds no value to
// write. A line end inside a value is written as "%0D%0A" so that it cannot
// start a line of its own. A section name or key that cannot be read back
// (a line end; a key starting with ";" or a blank; a key whose line would
// read as a header), and a section name, key or value holding a character
// that the encoding the file is written in cannot hold, cannot be written:
// the write fails (-1), the file stays as it was and SaveErrorText names
// the section, key or value's key (and the characters the encoding lacks).
// Nothing is written as a replacement. A file written without a byte order
// mark whose first bytes would look like one begins with an empty line.
// After a save the store holds exactly what the file then holds: a text the
// writer wrote otherwise (a line end escaped, a key holding "=", 8-bit bytes
// that read as UTF-8) is in the store as a load of the file reads it, so that
// no difference between the store and its file can count as a change of the
// store at a later save.
//
// The file is read and written through modSettingsFile
// (settings/store/modSettingsFile.h), which states what a save guarantees
// where the file is shared: a load finds the old or the new content of a
// save, whenever any process is killed. A file that does not exist yet
// comes into being complete, with mode 0660 (it holds scrambled passwords:
// shared with the service through the group, never readable by others; the
// umask plays no part); an existing one keeps its mode, owner and group.
class CSettingsIni : public CSettings {
public:
    CSettingsIni();
    ~CSettingsIni() override;

    // ---- File --------------------------------------------------------------
    // The bound file, or none.
    FolderItem File() const { return eoFile; }
    // Binds the file (or none) without reading it or clearing the store. A
    // missing file whose lower-case or title-case name exists beside it binds
    // that one instead. Forgets the writability answer.
    void SetFile(const FolderItem& file);
    // An absolute path text (the program's HFS-style form) turned into a file
    // reference and bound; the empty text does nothing.
    virtual void SetFilename(const QString& absolutePathText);
    // Binds the file when it is not none, then reads the bound file unless
    // the store has been read already (until Clear).
    virtual void Load(const FolderItem& file = FolderItem());

    // ---- Hooks of the store ------------------------------------------------
    // Reads the bound file (File_Load). No file: the store stays empty.
    bool Item_Init() override;
    // Whether the file can be written; the answer is remembered until the file
    // is bound again. False without a file. When the file's attributes say
    // no, a real write test decides (it rewrites the file twice).
    bool IsWritable() override;
    // Writes the whole store into the bound file (Item_SaveAll_ToFile).
    qint64 Item_SaveAll() override;
    // "UTF-8" for reading and writing once a load (or the merge of a save)
    // since the last Clear read a file as UTF-8 (with a byte order mark or
    // without one); else the mode's encoding.
    QByteArray Encoding_Default(bool forReading) const override;
    // A value the loads since the last Clear read by a guess between
    // encodings (see the header comment), or one such value without its one
    // trailing "\", "/" or ":" (as a folder field shows a path of four or
    // more characters and gives it back): why it may not be what the file's
    // writer wrote, naming the file; "" for every other text.
    QString Value_ReadProblem(const QString& value) const override;

    // ---- Sections (their items read on first use) ----------------------------
    CListedValuesRef Section_Find(const QString& name) override;
    void Section_AddByValues(const QString& name, const CListedValuesRef& values) override;
    void Section_Delete(const QString& name) override;
    void Clear() override;
    QString WriteToStream() override;

    // Writes the store into the file (into the file it was loaded from, its
    // changes onto the file as it is then; see above): the number of item
    // lines written (0 or more), or -1 when there is no file, the file cannot
    // be written (up to five tries), the store holds a key or section name
    // that cannot be read back or a text the file's encoding cannot hold, an
    // entry that no writer of the file made blocks a save in place, or the
    // writing fails. On -1 the file holds its old bytes (see
    // modSettingsFile::File_Write for a failed flush) and SaveErrorText the
    // reason (the system's, such as "Kein Speicherplatz mehr auf dem Gerät",
    // or the text naming the blocking entry). Into the file the store was
    // loaded from, the save refuses when its folder is no longer the one the
    // load saw, or when that load failed with a reason.
    qint64 Item_SaveAll_ToFile(const FolderItem& file);
    // Writes the store into its bound file by other means than its own save
    // (the privileged replacement): `write` gets the bytes and answers whether
    // they are now in the file. As a save into the file the store was loaded
    // from does, it writes the store's changes onto the file's content as it
    // is now (read as a load reads it; where that load keeps a companion with
    // the file, onto the old bytes it kept: ReadReport::saveBase; the other
    // means take no lock of the file, so another instance's save at that very
    // moment can still be lost), and afterwards the store holds what the file
    // holds. The number of item lines, or -1 with SaveErrorText set when the
    // file cannot be read (the load's German reason), a name cannot be
    // written or `write` answers false (the store then stays as it was).
    qint64 Item_SaveAll_Through(const std::function<bool(const QByteArray& bytes)>& write);

    // Binds the store to the settings file of that name found by the
    // settings-file search (both flags are ignored).
    void Filename_App(bool writeTest, const QString& name, bool writing);
    // Save, and when the file cannot be written, the privileged replacement;
    // -8 without asking for rights when nothing is modified.
    qint64 SaveWithAuth();

    // ---- Bytes ---------------------------------------------------------------
    // Adds the items of a file image to the store as File_Load does (each as
    // a tracked Item_Add adds it, IsModified cleared at the end). Always true.
    bool Load_FromBytes(const QByteArray& bytes);
    // The file image of the whole store in the store's mode and the encoding
    // its loads decided; the number of item lines, or -1 (output emptied,
    // SaveErrorText set) when a key or section name cannot be read back or a
    // text cannot be written in that encoding. Loads the store first if it
    // has not been read.
    qint64 SaveAll_ToBytes(QByteArray& output);

    // ---- Snapshot ------------------------------------------------------------
    // Reads every section still unread first, so that the copy is whole.
    SnapshotRef Snapshot_Take() override;
    // The restored sections are all read: nothing a later load left unread
    // stays behind.
    void Snapshot_Restore(const SnapshotRef& snapshot) override;

protected:
    // Reads the file into the store (adding to what it holds). False when the
    // file is none or cannot be opened; the store then stays as it was.
    // LoadProblemText tells what the load reported. A load that failed with a
    // reason (the file could not be read, or a save beside it made no
    // progress) keeps every later save from replacing that file with what the
    // store holds, until the next load.
    virtual bool File_Load(const FolderItem& file);
    // Appends the line's bytes and the mode's line end (CR LF with either
    // Windows flag, else the platform's) to the stream.
    virtual void Item_Save_WriteLine(QByteArray& stream, QByteArrayView line);
    // The mode's line end.
    QByteArray LineEnd() const;

    FolderItem eoFile;

private:
    struct UnreadPart;
    struct UnreadSection;
    // Adds the lines of one part of a load to its section: kept unread for a
    // new section (or one still unread), read at once into one already read.
    void Section_AddLines(UnreadPart part);
    // Reads what the load left unread of the list, once.
    void Section_ReadUnread(const CListedValues* items);
    void Sections_ReadAllUnread();
    // Forgets the unread lines of the section of that name (it is replaced
    // or deleted).
    void Section_DropUnread(const QString& name);
    // Adds the part's items to the list as Item_Add does (tracked).
    void Part_Read(const CListedValuesRef& items, const UnreadPart& part);

    qint64 eiIsWriteable = -1;
    // The file the last load read, the folder it found it in (a save into
    // that file refuses when the folder was swapped since), and the reason it
    // could not be read, if any.
    QString esLoadedPath;
    std::optional<modSettingsFile::FolderIdentity> eoLoadedFolder;
    QString esLoadFailure;
    // The sections whose items are still unread, by their list. eoSections
    // holds them empty until then: reach a section's items through
    // Section_Find.
    std::unordered_map<const CListedValues*, std::unique_ptr<UnreadSection>> eaUnread;
    // The bytes of a load once all its sections are read: the next save
    // empties them and writes into their room. Held until then or Clear.
    QByteArray eaSaveBuffer;
    // How saves write the file: as a load read it (the first load since Clear
    // that read UTF-8 decides), or as the merge of a save found it.
    enum class Writing {
        ModesEncoding,  // the mode's encoding and mark
        Utf8,           // UTF-8 without a byte order mark
        Utf8WithMark    // UTF-8 after a byte order mark
    };
    Writing eeWriting = Writing::ModesEncoding;
    // The names, keys and values that loads of files marked as UTF-8 read in
    // the mode's encoding (they were no UTF-8): a save after a mark writes
    // them in that encoding again, as they stood. Few. Until Clear.
    QSet<QString> eaTextsInModesEncoding;
    // The values the loads read by a guess between encodings (few: only a
    // file that mixes encodings has them). Until Clear.
    QSet<QString> eaValuesByGuess;
    // The file's content as the last load read it (none: there was no file)
    // or the last save wrote it: what a save finds the file changed against,
    // and the base the store's changes are measured from.
    std::optional<QByteArray> eaFileContent;

    // Whether a save into the file is refused (no file; into the file the
    // store was loaded from, after a load that failed with a reason), with
    // SaveErrorText set; `loadedFrom` tells whether it is that file.
    bool Save_Refused(const FolderItem& file, bool& loadedFrom);
    // A store of this one's modes holding the bytes as its load reads them.
    std::unique_ptr<CSettingsIni> Parsed(const QByteArray& bytes) const;
    // The file image (as SaveAll_ToBytes); `readsOtherwise`: a text of it is
    // written otherwise than the store holds it, so that a load reads
    // another text (a line end escaped, a key holding "=", bytes in the mode's
    // encoding that read as UTF-8).
    qint64 Bytes_Write(QByteArray& output, bool& readsOtherwise);
    // The bytes a save writes and their item lines (`written`): the store's
    // own where the file is unchanged since the last load or save, or none
    // (`current`, whose buffer it then writes into); else the store's changes since then written onto the
    // file's content now. `merged`: the store that holds what the bytes
    // read as, where this one does not (the merge, or a text written
    // otherwise); else null. False with SaveErrorText set when a name or
    // text cannot be written.
    bool Compose(std::optional<QByteArray>& current, QByteArray& bytes, std::unique_ptr<CSettingsIni>& merged,
                 qint64& written);
    // Whether the parts hold the same lines (each line's bytes, comments and
    // blank lines left out), decoded alike.
    static bool Parts_SameLines(const std::vector<UnreadPart>& a, const std::vector<UnreadPart>& b);
    // Makes the store hold what `source` holds (the store's own lists or new
    // ones), in its order; the lists of sections both have stay this store's
    // own (refilled).
    void Sections_Adopt(CSettingsIni& source);
};
