#pragma once

#include "lstListBox.h"

// A keyed list box of group rows and item rows. The stored caption tells the
// kind: an item row is stored as "-" followed by its caption and shown
// indented behind a small dot; any other stored caption is a group row, shown
// bold on a grey band. The inherited lookups by caption and the type-ahead
// compare the stored text; everything else is the keyed list box's.
class lstGroupBox : public lstListBox {
    Q_OBJECT
public:
    explicit lstGroupBox(QWidget* parent = nullptr);

    // Indentation of item rows in pixels.
    qint64 Ident = 16;

    // Adds an item row ("-" + caption).
    void Data_Add(const QString& caption, const Variant& key, qint64 position = -1, bool unique = false) override;
    // The shown caption: item rows without their leading "-".
    QString Data_Caption(qint64 row) const override;
    using lstListBox::Data_Caption;

    // Adds a group row; never merged with a row of the same key.
    virtual void Data_AddGroup(const QString& caption, const Variant& key, qint64 position = -1);
    // Removes every group row that no item row directly follows.
    virtual void Data_DeleteEmptyGroups();
    // True when the stored caption does not begin with "-" (also with no selection).
    virtual bool Data_IsGroup(qint64 row) const;

    bool Draw_CellBackground(CellGraphics& g, qint64 row) override;
    bool Draw_CellText(CellGraphics& g, qint64 row, qint64 x, qint64 y) override;
    void Draw_Open() override {}

protected:
    // Item rows of a batch ("-" + caption); its separators stay "-".
    void Data_AddRows(const RowBatch& rows) override;
    QString Data_StoredCaption(const QString& caption) const override { return QStringLiteral("-") + caption; }
};
