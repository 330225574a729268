#pragma once

#include <QStringList>

#include "lstKeyedList.h"

// The row and selection operations that the keyed list box and the check list
// share: keys stored as text ("" is no key, read back as nil), lookups by key
// and caption without regard to case, a negative row standing for the
// selected row, and the selection rule that moves off separators and raises
// OnKeyChanged when the selected key changes. What a separator is and how a
// row is added are the subclass's.
class lstKeyedRows : public lstKeyedList {
    Q_OBJECT
public:
    lstKeyedRows(int columns, int captionColumn, int keyColumn, QWidget* parent);

    Variant evStored_Key;
    Variant Last_Key;

    std::function<void()> OnKeyChanged;

    // ---- filling ---------------------------------------------------------------------
    // "key<fieldSeparator>caption" items split by itemSeparator (a trailing one
    // is dropped); a missing caption is the key. One batch (Data_AddRows).
    virtual void Data_AddItems(const QString& items, const QString& itemSeparator, const QString& fieldSeparator);
    // Each text as caption and key; without allowDuplicates a caption present
    // already, or earlier in the texts, is passed over. One batch (Data_AddRows).
    virtual void Data_AddStrings(const QStringList& texts, bool allowDuplicates);

    // ---- rows ------------------------------------------------------------------------
    virtual QString Data_Caption(qint64 row) const;
    virtual void Data_Clear(bool storeSelection = false);
    virtual qint64 Data_Count() const;
    // Nothing for a negative row; the selection keeps its position where it can.
    virtual void Data_Delete(qint64 row);
    virtual bool Data_IsSeparator(qint64 row) const = 0;
    virtual Variant Data_Key(qint64 row) const;
    virtual void Data_Key(qint64 row, const Variant& key);
    // One key per row, nil for separators.
    virtual VariantList Data_Keys() const;
    virtual qint64 Data_PosOfCaption(const QString& caption) const;
    virtual qint64 Data_PosOfKey(const Variant& key) const;
    virtual bool Data_RowBold(const Variant& key) const;
    virtual void Data_RowBold(const Variant& key, bool value);
    virtual bool Data_RowItalic(const Variant& key) const;
    virtual void Data_RowItalic(const Variant& key, bool value);
    virtual Variant RowKey(qint64 row) const;
    virtual void RowKey(qint64 row, const Variant& key);

    // ---- selection -------------------------------------------------------------------
    virtual void Sel_First();
    virtual void Sel_Last();
    // Below the rows the first row, past them the last.
    virtual void Sel_Pos(qint64 position);
    // Selects evStored_Key's row, else the default key's, else row 0.
    virtual void Sel_Restore(const Variant& defaultKey);
    virtual void Sel_Store();

protected:
    // The selection rule (see the class comment).
    void Event_Change() override;
    // Adds a plain row at the end, as one row of Data_AddRows would be added.
    virtual void Data_AddRow(const QString& caption, const Variant& key) = 0;
    // Appends plain rows (and separators) at the end in one batch, as many
    // Data_AddRow calls would leave the list, with the re-selection of
    // Last_Key's row run once at the end.
    virtual void Data_AddRows(const RowBatch& rows) = 0;
    // The caption a plain row added with this caption is stored with.
    virtual QString Data_StoredCaption(const QString& caption) const { return caption; }

    static QString KeyToText(const Variant& key);
    // Changes the caption font of the key's row; nothing when no row has the key.
    void ChangeCaptionFont(const Variant& key, const std::function<void(QFont& font)>& change);

    // Turns off repainting for a bulk fill and restores it afterwards.
    class ScopedNoUpdates {
    public:
        explicit ScopedNoUpdates(QWidget* widget);
        ~ScopedNoUpdates();
        ScopedNoUpdates(const ScopedNoUpdates&) = delete;
        ScopedNoUpdates& operator=(const ScopedNoUpdates&) = delete;

    private:
        QWidget* eoWidget;
        bool ebWas;
    };
};
