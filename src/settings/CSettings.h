#pragma once

#include "core/values/CListedValues.h"
#include "core/values/CNamedValues.h"
#include "core/values/Color.h"
#include "core/values/Date.h"
#include "core/values/Variant.h"
#include "system/FolderItem.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class CSettings;
using CSettingsRef = std::shared_ptr<CSettings>;

// The in-memory settings store.
//
// A store holds named sections in order of creation; each section is a
// CListedValues of items (name = key, value = the stored text, Variant = record
// id, Tag = item state). Every value is held as text; the typed getters and
// setters convert with the storage texts of modConvert.
//
// A value is addressed by one text "section=key=default" (the settings
// address). Decode splits it at the first two "=": section and key are
// lower-cased, the default keeps its letter case and any further "=". The
// _ByNames forms take section and key apart and use them exactly as passed.
// Names are found without regard to letter case.
//
// Item states (Tag): 0 saved, 1 appended, 2 changed, 3 remembered default (the
// default a getter used because the key had no value; never saved).
//
// A key stored with an empty text reads like a missing key: getters give
// their default (without remembering it, since the key has an item) and
// Exists gives false.
//
// A plain CSettings lives only in memory: its hooks load nothing and save
// nothing, IsWritable is false, so Save answers -9. A backend (CSettingsIni)
// overrides the hooks Item_Init, Item_Load, Item_Save, Item_SaveAll and
// IsWritable.
//
// The store takes no lock: use one store from one thread at a time.
class CSettings : public Object {
public:
    CSettings();
    ~CSettings() override;
    CSettings(const CSettings&) = delete;
    CSettings& operator=(const CSettings&) = delete;

    // ---- Save results ----------------------------------------------------
    static constexpr qint64 kSaveWriteFailed = -1;
    static constexpr qint64 kSaveNothingModified = -8;
    static constexpr qint64 kSaveNotWritable = -9;

    // ---- Public state ----------------------------------------------------
    // The memory holds changes that have not been handed to the backend.
    bool IsModified = false;
    // The backend keeps its file as Windows-1252 text (CR LF line ends).
    bool WindowsANSI = false;
    // The backend reads Windows-1252 (UTF-8 with a byte order mark) and writes UTF-8.
    bool WindowsANSIorUTF8 = false;

    // ---- Settings address ------------------------------------------------
    // Splits "section=key=default". False for the empty address (the three
    // outputs then stay untouched). Nothing is trimmed.
    virtual bool Decode(const QString& address, QString& section, QString& key, QString& defaultValue) const;
    // The default part of the address; "" for the empty address.
    virtual QString DefaultValue(const QString& address) const;

    // ---- Typed access by address -----------------------------------------
    // Getters by address convert whatever AsString gives, the empty text
    // included (false, black, the zero date, 0.0, 0). Setters by address do
    // nothing for the empty address; the default part plays no role.
    virtual bool AsBoolean(const QString& address);
    virtual void SetAsBoolean(const QString& address, bool value);
    virtual Color AsColor(const QString& address);
    virtual void SetAsColor(const QString& address, const Color& value);
    virtual DateRef AsDateTime(const QString& address);
    virtual void SetAsDateTime(const QString& address, const DateRef& value);
    virtual double AsDouble(const QString& address);
    virtual void SetAsDouble(const QString& address, double value);
    // Same as AsDouble.
    virtual double AsFloat(const QString& address);
    virtual void SetAsFloat(const QString& address, double value);
    virtual qint64 AsInteger(const QString& address);
    virtual void SetAsInteger(const QString& address, qint64 value);
    // The text without NUL characters and line ends is stored; read unchanged.
    virtual QString AsRTF(const QString& address);
    virtual void SetAsRTF(const QString& address, const QString& value);
    virtual QString AsString(const QString& address);
    virtual void SetAsString(const QString& address, const QString& value);
    // Multi-line text: stored with every line end as "%0D%0A", read back with
    // the platform's line end.
    virtual QString AsText(const QString& address);
    virtual void SetAsText(const QString& address, const QString& value);

    // ---- Typed access by names -------------------------------------------
    // The typed getters pass their default's stored text to AsString_ByNames
    // and return the default argument itself when the result is empty (for
    // the date, the very object passed in).
    virtual bool AsBoolean_ByNames(const QString& section, const QString& key, bool defaultValue);
    virtual void SetAsBoolean_ByNames(const QString& section, const QString& key, bool value);
    virtual Color AsColor_ByNames(const QString& section, const QString& key, const Color& defaultValue);
    virtual void SetAsColor_ByNames(const QString& section, const QString& key, const Color& value);
    virtual DateRef AsDateTime_ByNames(const QString& section, const QString& key, const DateRef& defaultValue);
    virtual void SetAsDateTime_ByNames(const QString& section, const QString& key, const DateRef& value);
    virtual double AsDouble_ByNames(const QString& section, const QString& key, double defaultValue);
    virtual void SetAsDouble_ByNames(const QString& section, const QString& key, double value);
    virtual qint64 AsInteger_ByNames(const QString& section, const QString& key, qint64 defaultValue);
    virtual void SetAsInteger_ByNames(const QString& section, const QString& key, qint64 value);
    virtual QString AsRTF_ByNames(const QString& section, const QString& key, const QString& defaultValue);
    virtual void SetAsRTF_ByNames(const QString& section, const QString& key, const QString& value);
    // The lookup of every getter: the item's text when it holds a non-empty
    // one (after asking Item_Load once); otherwise the default, remembered as
    // an item in state 3 when the key has no item yet. A missing section is
    // created to hold it; a read never sets IsModified, and a section that
    // only a read created counts as absent for the backend (see
    // Section_CreatedByRead).
    virtual QString AsString_ByNames(const QString& section, const QString& key, const QString& defaultValue);
    // Init, then Item_Add(section, key, value, tracking true, record id 0).
    virtual void SetAsString_ByNames(const QString& section, const QString& key, const QString& value);
    virtual QString AsText_ByNames(const QString& section, const QString& key, const QString& defaultValue);
    virtual void SetAsText_ByNames(const QString& section, const QString& key, const QString& value);

    // ---- Presence and removal --------------------------------------------
    // True when the key's item holds a non-empty text (a remembered default
    // counts). A missing section gives false and is not created.
    virtual bool Exists(const QString& address);
    virtual bool Exists_ByNames(const QString& section, const QString& key);
    // Removes the first item of the key and sets IsModified; a missing
    // section or key changes nothing.
    virtual void Delete(const QString& address);
    virtual void Delete_ByNames(const QString& section, const QString& key);

    // ---- Sections ----------------------------------------------------------
    // The store's own list of the section (changes through it are untracked),
    // or nullptr. Calls Init.
    virtual CListedValuesRef Section_Find(const QString& name);
    virtual bool Section_Exists(const QString& name);
    // A new empty list, appended under the name unless a section of that name
    // exists (the new list is returned either way). Sets IsModified; no Init.
    // A section that only a read had created now counts as created on purpose.
    virtual CListedValuesRef Section_Add(const QString& name);
    // Puts the list in as the section of that name (replacing or appending);
    // tags stay as they are. Sets IsModified; no Init.
    virtual void Section_AddByValues(const QString& name, const CListedValuesRef& values);
    // Removes the section and sets IsModified when it existed. Calls Init.
    virtual void Section_Delete(const QString& name);
    // Calls Init.
    virtual qint64 Section_Count();
    // The name at the position (from 0); no Init. "" outside the list.
    virtual QString Section_Name(qint64 position);
    // True when the section at the position was created by a read (a getter or
    // Item_RecordID on a missing section) and not by Section_Add, a setter or
    // a load. A backend does not write such a section unless it holds a value
    // to write. No Init.
    bool Section_CreatedByRead(qint64 position) const;

    // ---- Items and hooks ---------------------------------------------------
    // The one operation that adds or changes an item: an equal value (exact
    // text comparison) changes nothing; a different one is stored and, with
    // tracking, handed to Item_Save (true: state 0, false: state 2 and
    // IsModified). A new item gets state 1 with tracking (then Item_Save as
    // above), state 0 without. The key "-" with an empty value is always
    // appended anew. A record id of 1 or more goes into the Variant column.
    virtual void Item_Add(const QString& section, const QString& key, const QString& value, bool tracking,
                          qint64 recordId);
    // The record id of the key's item, 0 when there is none. A missing
    // section is created as a read creates it.
    virtual qint64 Item_RecordID(const QString& section, const QString& key);
    // Runs Item_Init once, until Clear.
    virtual void Init();
    // Hook: load the backend. Base: true, nothing loaded.
    virtual bool Item_Init();
    // Hook: fetch a single missing value. Base: nothing.
    virtual void Item_Load(const QString& section, const QString& key);
    // Hook: save a single item. Base: false (not saved).
    virtual bool Item_Save(const QString& section, const QString& key, const QString& value);
    // Hook: whether Save may write. Base: false.
    virtual bool IsWritable();
    // Hook: save every appended or changed item through Item_Save; the count
    // of items reported saved, or a negative failure code.
    virtual qint64 Item_SaveAll();
    // -9 (kSaveNotWritable) when IsWritable is false, -8 (kSaveNothingModified)
    // when nothing changed, a negative code of Item_SaveAll passed on
    // (IsModified stays set), else Item_SaveAll's count (IsModified cleared).
    [[nodiscard]] virtual qint64 Save();
    // Why the last save that reached the backend failed, in German words
    // ("Kein Speicherplatz mehr auf dem Gerät"), for the caller's error box;
    // "" after a save that succeeded and before the first one.
    QString SaveErrorText() const { return esSaveErrorText; }
    // What the last load of the backend found worth telling the user and the
    // log, in German words (why it failed, or an entry beside the file that
    // shows it half-written); "" when there is nothing to tell.
    QString LoadProblemText() const { return esLoadProblemText; }
    // What the last load found about where the file lies that the log should
    // tell once per run, in German words (a file system that gives no locks);
    // "" when there is nothing to tell.
    QString LoadNoticeText() const { return esLoadNoticeText; }
    // What the last load found about the folder that holds the file that the
    // user should see, in German words: others could have put that folder at
    // its name, so the file may be another's (naming the folder and its
    // owner); "" when there is nothing to tell. The load and saves go on.
    QString LoadFolderText() const { return esLoadFolderText; }

    // ---- Whole store -------------------------------------------------------
    // Empties the store; the next access loads again. IsModified stays.
    virtual void Clear();
    // Copies every item of the source (remembered defaults included) through
    // SetAsString_ByNames. nullptr does nothing.
    virtual void Copy(CSettings* source);
    // The plain dump: "[name]" and "key=value" lines, every item included,
    // each line ended by the platform's line end.
    virtual QString WriteToStream();
    // Writes WriteToStream to the file of the path text (tokens expanded).
    virtual void WriteToIniFile(const QString& path);
    // The encoding the backend reads (forReading) or writes its file in, as
    // a QStringConverter name: "macintosh" (neither flag), "windows-1252"
    // (WindowsANSI; also reading with WindowsANSIorUTF8), "UTF-8" (writing
    // with WindowsANSIorUTF8).
    virtual QByteArray Encoding_Default(bool forReading) const;
    // Why the text, as a value of this store, may not be what the backend's
    // file holds as its writer wrote it, in German words naming the file; ""
    // when it was read as written. Base: always "".
    virtual QString Value_ReadProblem(const QString& value) const;

    // ---- Folders -----------------------------------------------------------
    // The folder of the path text the address holds: Folder_FromValue of
    // AsString(address) for value and path.
    FolderItem Folder_Path(const QString& address, QString* refusal = nullptr);
    // The folder of the path text (modFiles::FolderItem_Path: tokens
    // expanded, every missing level created) made from one of the store's
    // values (the value itself, or the value with a caption put in). A value
    // the backend could not read as written (Value_ReadProblem) gives only a
    // folder that exists already: nothing is created from it, and refusal
    // (when given) tells why, in German words; it is emptied otherwise.
    FolderItem Folder_FromValue(const QString& value, const QString& path, QString* refusal = nullptr) const;

    // ---- Snapshot ----------------------------------------------------------
    // A copy of what the store holds, to put it back after a save that failed.
    struct Snapshot;
    using SnapshotRef = std::shared_ptr<const Snapshot>;
    // Copies the store after Init (a backend's data is in the copy): every
    // section in order, every item with all its columns and its state, which
    // sections only a read created, and IsModified.
    virtual SnapshotRef Snapshot_Take();
    // Gives the store the snapshot's content again; the store then counts as
    // loaded (no Init follows). The section lists of the snapshot are
    // refilled in place, so references to them stay valid. The same snapshot
    // may be restored more than once; nullptr does nothing.
    virtual void Snapshot_Restore(const SnapshotRef& snapshot);

protected:
    // Item_Add into the section's list, found or made already (a backend
    // filling a section it has just found).
    void Item_AddTo(const CListedValuesRef& items, const QString& section, const QString& key, const QString& value,
                    bool tracking, qint64 recordId);

    // The sections: name = section name, value = its CListedValues.
    CNamedValuesRef eoSections;
    // Set by a backend whose Item_SaveAll fails; cleared by Save before it
    // calls Item_SaveAll.
    QString esSaveErrorText;
    // Set by a backend's load (see LoadProblemText, LoadNoticeText,
    // LoadFolderText).
    QString esLoadProblemText;
    QString esLoadNoticeText;
    QString esLoadFolderText;

private:
    // A missing section made for a read: appended without IsModified and
    // marked as created by a read.
    CListedValuesRef Section_AddForRead(const QString& name);
    void Section_ForgetRead(const CListedValuesRef& items);
    // Forgets the last list Section_Find gave (a section is replaced or
    // deleted, or the store emptied).
    void Section_ForgetFound();

    bool ebInitDone = false;
    // The section name Decode gave last, lower case: getters mostly read
    // several keys of one section in a row, and then share this text instead
    // of lower-casing the section again.
    mutable QString esDecodedSection;
    // The list Section_Find found last, under the name it was asked for:
    // getters mostly read several keys of one section in a row. Kept in step
    // by every change that replaces or removes a section's list.
    CListedValuesRef eoFoundSection;
    QString esFoundSectionName;
    // The sections that only a read created (few: one per section a dialog
    // reads that the file lacks).
    std::vector<std::weak_ptr<CListedValues>> eaCreatedByRead;
};
