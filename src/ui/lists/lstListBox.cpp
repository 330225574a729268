/*
 * Fills, edits, selects and draws the keyed list box on top of the shared keyed-row base. Single
 * rows and separators go in through InsertRow. Bulk fills collect RowText entries and hand them to
 * Data_AddRows, which appends them with AppendRows. Each Data_Add, and each non-empty batch, ends
 * with Sel_Key(Last_Key, SelectedIndex()), so the chosen key stays selected. A selection change
 * runs OnChangeItem before the base class's selection rule. Painting goes from CellBackgroundPaint
 * and CellTextPaint into the Draw_ hooks, which colour selected, hooked and disabled rows and draw
 * "-" rows as a grey line.
 */
#include "lstListBox.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

#include "ListKeys.h"
#include "core/text/modStrings.h"
#include "lstPopup.h"
#include "system/FileHelpers.h"
#include "system/FolderItem.h"
#include "ui/look/Appearance.h"
#include "ui/look/modColors.h"
#include "ui/look/modControls.h"

// Two columns, with column 0 as the caption and column 1 as the key; the widths give the caption
// the whole width and the key none.
lstListBox::lstListBox(QWidget* parent) : lstKeyedRows(2, 0, 1, parent) {
    ColumnWidths(QStringLiteral("100%, 0"));
}

// The column count and widths are set again after the shared control setup, and the background is
// matched to the enabled state before the Draw_Open hook runs.
void lstListBox::Event_Open() {
    modControls::InitControl(this);
    setColumnCount(2);
    ColumnWidths(QStringLiteral("100%, 0"));
    ApplyEnabledBackground();
    Draw_Open();
}

bool lstListBox::Writeable() const {
    return isVisible() && isEnabled();
}

// ---------------------------------------------------------------------------
// Filling
// ---------------------------------------------------------------------------

void lstListBox::Data_Add(const QString& caption, const Variant& key, qint64 position, bool unique) {
    // An existing row is looked up only with unique; with unique off, a key that is already
    // present still gets a second row.
    const qint64 existing = unique ? Data_PosOfKey(key) : -1;
    if (existing >= 0) {
        // The row keeps its place and key; another caption makes it a fresh row.
        if (QString::compare(CaptionText(existing), caption, Qt::CaseInsensitive) != 0) {
            SetCaptionText(existing, caption);
            // A default font clears any bold or italic the row had.
            CaptionItem(existing)->setFont(QFont());
        }
    } else {
        InsertRow(position, caption, KeyToText(key));
    }
    // Last_Key's row is selected again; when no row has Last_Key, the index selected now is the
    // default and stays selected.
    Sel_Key(Last_Key, SelectedIndex());
}

// Nothing happens for a null item or for one that is not a folder.
void lstListBox::Data_AddFiles(const FolderItem& folder, const QString& filter, bool cleanCaptions) {
    if (folder.IsNull() || !folder.IsFolder())
        return;
    // The filter's extension; an empty result lets every entry through.
    const QString extension = modFiles::GetFileExtension(filter);
    QList<RowText> rows;
    for (const QString& name : modFiles::Folder_EntryNames(folder)) {
        const FolderItem entry = folder.Child(name);
        if (entry.IsNull())
            continue;
        QString caption = entry.DisplayName();
        if (!extension.isEmpty() && modFiles::GetFileExtension(caption) != extension)
            continue;
        // The extension is stripped only when a filter chose it; without a filter, captions keep
        // their extension.
        if (cleanCaptions) {
            if (!extension.isEmpty())
                caption = modFiles::ChangeFileExtension(caption, QString());
            caption = modStrings::DecodeUmlaute(caption);
            caption.replace(QLatin1Char('_'), QLatin1Char(' '));
        }
        // The key is the entry's absolute path as text, so entries that clean to the same caption
        // still have different keys.
        rows.append({caption, KeyToText(modExtends::Data_AbsolutePath(entry))});
    }
    // One batch: Last_Key's row is selected again once, after all entries.
    Data_AddRows(rows);
}

void lstListBox::Data_AddFromListBox(lstListBox* source, bool move) {
    if (!source)
        return;
    // Keys rather than row numbers are collected, because moving deletes source rows and shifts
    // the rows below them; the scan runs from the last row up.
    QStringList keys;
    for (qint64 row = source->Data_Count() - 1; row >= 0; --row)
        if (source->selectionModel()->isRowSelected(int(row), QModelIndex()))
            keys.append(KeyToText(source->Data_Key(row)));
    for (const QString& key : keys) {
        // Each row is found again by its key; a selected row without key yields the empty text,
        // which is never found, so that row is skipped.
        const qint64 row = source->Data_PosOfKey(key);
        if (row < 0)
            continue;
        // Unique adding: a key the target has already keeps its row and only takes the caption,
        // which may reset its marks before bold and italic are copied over from the source.
        Data_Add(source->Data_Caption(row), source->Data_Key(row), -1, true);
        Data_RowBold(key, source->Data_RowBold(key));
        Data_RowItalic(key, source->Data_RowItalic(key));
        // With move, the source row is deleted only after its caption, key and marks have been
        // copied.
        if (move)
            source->Data_Delete(row);
    }
}

void lstListBox::Data_AddFromPopupList(lstPopup* popup, bool clear) {
    if (!popup)
        return;
    // Without clear, the pop-up's rows follow the rows already present.
    if (clear)
        Data_Clear(false);
    QList<RowText> rows;
    rows.reserve(popup->Data_Count());
    for (qint64 i = 0; i < popup->Data_Count(); ++i) {
        // The pop-up's separators, whatever their caption is there, become this list's "-" rows
        // with the empty key.
        if (popup->Data_IsSeparator(i))
            rows.append({QStringLiteral("-"), QString(), true});
        else
            rows.append({popup->Data_Caption(i), KeyToText(popup->Data_Key(i))});
    }
    Data_AddRows(rows);
}

void lstListBox::Data_AddNamedValues(const CNamedValues* values, bool captionFromName) {
    if (!values)
        return;
    QList<RowText> rows;
    rows.reserve(values->Last() + 1);
    // Last() is the index of the last pair, so Last()+1 rows are added; captionFromName decides
    // which side is the caption and which the key.
    for (qint64 i = 0; i <= values->Last(); ++i) {
        if (captionFromName)
            rows.append({values->Name(i), KeyToText(values->Value(i))});
        else
            rows.append({values->Value(i).StringValue(), values->Name(i)});
    }
    Data_AddRows(rows);
}

void lstListBox::Data_AddSeparator(qint64 position, bool avoidDoubles) {
    const qint64 rows = Data_Count();
    // With avoidDoubles nothing is added to an empty list, after a keyless separator at the end,
    // past the last row, or at a row that is already a keyless separator. Example: 3 rows with row
    // 2 a keyless "-" and position -1: skipped.
    if (avoidDoubles) {
        if (rows == 0 || (position < 0 && IsSeparatorWithoutKey(rows - 1)) || position >= rows ||
            (position >= 0 && IsSeparatorWithoutKey(position)))
            return;
    }
    // A separator is the caption "-" with the empty key, which reads back as nil.
    InsertRow(position, QStringLiteral("-"), QString());
    Sel_Key(Last_Key, SelectedIndex());
}

// ---------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------

void lstListBox::Data_Caption(qint64 row, const QString& caption) {
    if (row < 0)
        row = SelectedIndex();
    CheckRow(row);
    // The comparison is case-sensitive, so a change of case alone still rewrites the row and
    // clears its marks.
    if (Data_Caption(row) == caption)
        return;
    // The row is made anew in place: key and selection stay, the marks go.
    SetCaptionText(row, caption);
    CaptionItem(row)->setFont(QFont());
}

bool lstListBox::Data_IsSeparator(qint64 row) const {
    if (row < 0)
        row = SelectedIndex();
    // Any row captioned "-" counts, with or without a key; IsSeparatorWithoutKey also requires the
    // empty key and a row in range.
    return CaptionText(row) == QLatin1String("-");
}

bool lstListBox::IsSeparatorWithoutKey(qint64 row) const {
    return row >= 0 && row < Data_Count() && CaptionText(row) == QLatin1String("-") && KeyText(row).isEmpty();
}

// Only keyless separators at either end are removed, repeatedly, so a whole run of them goes; a
// "-" row with a key stays.
void lstListBox::Data_TrimSeparators() {
    while (Data_Count() > 0 && IsSeparatorWithoutKey(0)) RemoveRow(0);
    while (Data_Count() > 0 && IsSeparatorWithoutKey(Data_Count() - 1)) RemoveRow(Data_Count() - 1);
}

// ---------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------

void lstListBox::Sel_Caption(const QString& caption, qint64 defaultPosition) {
    if (Data_Count() == 0)
        return;
    qint64 position = Data_PosOfCaption(caption);
    // A caption that is not found falls back to defaultPosition; -1 is let through, while any
    // value below it or past the last row leaves the selection as it is.
    if (position < 0)
        position = defaultPosition;
    if (position >= Data_Count() || position < -1)
        return;
    SelectIndex(position);
}

void lstListBox::Sel_Key(const Variant& key, qint64 defaultPosition) {
    if (Data_Count() == 0)
        return;
    qint64 position = Data_PosOfKey(key);
    // -9 as the default means the last row. Example: 4 rows, key not found, default -9: row 3 is
    // selected.
    if (position < 0)
        position = defaultPosition == -9 ? Data_Count() - 1 : defaultPosition;
    if (position >= Data_Count() || position < -1)
        return;
    SelectIndex(position);
}

void lstListBox::Sel_KeyAdding(const Variant& key, const QString& caption, bool addSeparator) {
    const qint64 row = Data_PosOfKey(key);
    // A key that is already present is only selected; no row is added and the caption is ignored.
    if (row >= 0) {
        SelectIndex(row);
        return;
    }
    // The separator goes before the new row, and only when the list already has rows.
    if (addSeparator && Data_Count() > 0)
        Data_AddSeparator(-1, false);
    // Without a caption, the row's caption is made from the key text by
    // ListsInternal::UnknownKeyCaption.
    Data_Add(caption.isEmpty() ? ListsInternal::UnknownKeyCaption(KeyToText(key)) : caption, key, -1, false);
    // Data_Add selected Last_Key's row again; now the new key's row is selected, with the last row
    // as the default.
    Sel_Key(key, Data_Count() - 1);
}

void lstListBox::Sel_Next() {
    if (Data_Count() == 0)
        return;
    const qint64 selected = SelectedIndex();
    // Past the last row, or with no selection, row 0 is selected, so the selection wraps around.
    SelectIndex(selected < 0 || selected + 1 >= Data_Count() ? 0 : selected + 1);
}

void lstListBox::Sel_OnKeyDown(const QString& key) {
    if (Data_Count() == 0 || key.isEmpty())
        return;
    // Only the first character counts, compared upper-cased with each caption's upper-cased first
    // character.
    const QString letter = key.left(1).toUpper();
    const qint64 selected = SelectedIndex();
    auto hit = [&](qint64 row) { return CaptionText(row).left(1).toUpper() == letter; };
    // The search runs from below the selected row to the end, then from row 0 up to the selected
    // row, which itself is never a hit. Example: "Apfel", "Birne", "Ananas" with row 0 selected
    // and key "a" gives row 2; pressed again, it gives row 0.
    for (qint64 row = selected + 1; row < Data_Count(); ++row)
        if (hit(row)) {
            SelectIndex(row);
            return;
        }
    for (qint64 row = 0; row < selected; ++row)
        if (hit(row)) {
            SelectIndex(row);
            return;
        }
}

// ---------------------------------------------------------------------------
// Platform events
// ---------------------------------------------------------------------------

void lstListBox::Event_Change() {
    if (OnChangeItem)
        OnChangeItem();
    lstKeyedRows::Event_Change();
}

void lstListBox::Data_AddRow(const QString& caption, const Variant& key) {
    Data_Add(caption, key, -1, false);
}

void lstListBox::Data_AddRows(const RowBatch& rows) {
    // An empty batch changes nothing, not even the selection.
    if (rows.isEmpty())
        return;
    AppendRows(rows);
    // One reselection of Last_Key's row for the whole batch, instead of one per row.
    Sel_Key(Last_Key, SelectedIndex());
}

bool lstListBox::Event_KeyDown(const QString& key) {
    // The type-ahead selection happens whether or not the window or the Tab chain then takes the
    // key.
    Sel_OnKeyDown(key);
    return ListsInternal::KeyDown_WindowThenTab(this, OnKeyDown, key);
}

void lstListBox::changeEvent(QEvent* event) {
    // The base handles the change first; a change of the enabled state then swaps the viewport
    // background.
    lstKeyedRows::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        ApplyEnabledBackground();
}

void lstListBox::ApplyEnabledBackground() {
    // A disabled list shows the window background below its last row as well.
    QPalette palette = viewport()->palette();
    // Enabled uses the application palette's base; disabled uses the program's background colour.
    if (isEnabled())
        palette.setBrush(QPalette::Base, QApplication::palette().base());
    else
        palette.setColor(QPalette::Base, modColors::ToQColor(modColors::Color_Background()));
    viewport()->setPalette(palette);
}

// The column argument is not used, so every column of a row is painted alike.
bool lstListBox::CellBackgroundPaint(CellGraphics& g, qint64 row, qint64) {
    return Draw_CellBackground(g, row);
}

bool lstListBox::CellTextPaint(CellGraphics& g, qint64 row, qint64, qint64 x, qint64 y) {
    return Draw_CellText(g, row, x, y);
}

bool lstListBox::Draw_CellBackground(CellGraphics& g, qint64 row) {
    // A row counts as selected only when it is in range and is the selected index.
    const bool selected = row >= 0 && row < Data_Count() && row == SelectedIndex();
    auto fill = [&g](const Color& color) { g.painter->fillRect(0, 0, g.width, g.height, modColors::ToQColor(color)); };
    if (isEnabled()) {
        // While enabled, rows past the last one get nothing painted here.
        if (row >= Data_Count())
            return false;
        // With Show_Selection on, the selection colour wins over the OnDrawCellBackground hook.
        if (selected && Show_Selection) {
            fill(modColors::Color_Selection_Background());
            return true;
        }
        Color color = modColors::Color_Text_Background();
        if (OnDrawCellBackground)
            OnDrawCellBackground(row, color);
        // In dark mode, a colour the hook left unchanged is not painted and false is returned.
        if (Appearance::IsDarkMode() && color == modColors::Color_Text_Background())
            return false;
        fill(color);
        return true;
    }
    // Disabled: every cell is filled, rows past the end included; the selected row with
    // Show_Selection gets the background at 120 percent through Color_PercentOfColor.
    if (selected && Show_Selection)
        fill(modColors::Color_PercentOfColor(modColors::Color_Background(), 120));
    else
        fill(modColors::Color_Background());
    return true;
}

bool lstListBox::Draw_CellText(CellGraphics& g, qint64 row, qint64 x, qint64 y) {
    Q_UNUSED(y)
    if (row >= Data_Count() || !g.painter)
        return false;
    // The hook may change the marks and the colour in g; the colour is converted to a Color for
    // the hook and back afterwards.
    if (OnDrawCellText) {
        Color color = modColors::FromQColor(g.textColor);
        OnDrawCellText(row, g.bold, g.italic, g.underline, color);
        g.textColor = modColors::ToQColor(color);
    }
    // A separator is drawn as a grey line at half the cell height, from x to 12 pixels short of x
    // plus the widget width, and true is returned.
    if (Data_IsSeparator(row)) {
        g.painter->setPen(QColor(128, 128, 128));
        const int h = g.height / 2;
        g.painter->drawLine(int(x), h, int(width() + x - 12), h);
        return true;
    }
    // Unselected rows, and every row of a disabled list, keep the colour the hook chose.
    if (row != SelectedIndex() || !isEnabled())
        return false;
    // The selected row of an enabled list takes the selection text colour, or the plain font
    // colour with Show_Selection off, overriding the hook's colour.
    g.textColor =
        modColors::ToQColor(Show_Selection ? modColors::Color_Selection_Text() : modColors::Color_Text_FontColor());
    return false;
}
