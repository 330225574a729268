/*
 * Implements the keyed check list on a three-column table: each row's check cell is either a
 * user-checkable item or a plain cell that keeps its flag under kFlagRole. Data_Check reads both
 * kinds of cell. Writes go through SetFlagQuietly, and only Data_Check (assign) reports them,
 * through OnCheckChanged. The filling methods insert rows through the base, shape the check cell
 * and then call Sel_Key(Last_Key, SelectedIndex()) to restore the selection. The context menu is
 * built with named actions, and ContextualMenu_Action dispatches on those names.
 */
#include "lstCheckBox.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>

#include "ListKeys.h"
#include "core/text/modConvert.h"
#include "core/text/modStrings.h"
#include "core/values/Exceptions.h"
#include "system/modSystem.h"
#include "ui/look/Appearance.h"
#include "ui/look/modColors.h"
#include "ui/look/modControls.h"
#include "system/desktop/modSystem_Desktop.h"

namespace {

// Flags on group and separator rows survive here, because those rows have no check state to hold
// them.
constexpr int kFlagRole = Qt::UserRole + 2;  // the flag of a row without check box
// Set to kGroupTag on both the check and caption cells of group rows; an unset tag reads as 0.
constexpr int kTagRole = Qt::UserRole + 3;   // the cell tag
// Matches the widths "20, 100%, 0" and the caption and key columns handed to the base constructor.
constexpr int kCheckColumn = 0;
constexpr int kCaptionColumn = 1;
constexpr int kKeyColumn = 2;

// ContextualMenu_Action dispatches on the object name, not the caption; an empty name matches no
// action.
QAction* AddNamedItem(QMenu* menu, const QString& caption, const QString& name, bool enabled) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    item->setEnabled(enabled);
    return item;
}

}  // namespace

// Data_IsSeparator compares captions with this exact string, so any row whose caption is these 60
// dashes counts as a separator.
QString lstCheckBox::SeparatorLine() {
    return QString(60, QChar(0x2014));
}

lstCheckBox::lstCheckBox(QWidget* parent) : lstKeyedRows(3, kCaptionColumn, kKeyColumn, parent) {
    ColumnWidths(QStringLiteral("20, 100%, 0"));
}

// The column count and widths are set again after InitControl, so the three-column layout holds
// once the control is opened.
void lstCheckBox::Event_Open() {
    modControls::InitControl(this);
    setColumnCount(3);
    ColumnWidths(QStringLiteral("20, 100%, 0"));
    RequiresSelection = true;
}

// ---------------------------------------------------------------------------
// Cells
// ---------------------------------------------------------------------------

bool lstCheckBox::HasCheckBox(qint64 row) const {
    // CheckRow rejects rows outside the table; a missing cell reads as no check box.
    CheckRow(row);
    QTableWidgetItem* cell = item(int(row), kCheckColumn);
    return cell && (cell->flags() & Qt::ItemIsUserCheckable);
}

// A missing cell or a cell without a tag gives 0, because an invalid QVariant converts to 0.
int lstCheckBox::CellTag(qint64 row, qint64 column) const {
    CheckRow(row);
    QTableWidgetItem* cell = item(int(row), int(column));
    return cell ? cell->data(kTagRole).toInt() : 0;
}

// No null check: the row's check cell must exist. The flag is read before setFlags, because after
// the flags change Data_Check would read the other storage; this way a plain cell with kFlagRole
// true becomes a Checked box.
void lstCheckBox::MakeCheckCell(qint64 row, bool withCheckBox) {
    QTableWidgetItem* cell = item(int(row), kCheckColumn);
    OwnCellChange own(*this);
    const bool flag = Data_Check(row);
    if (withCheckBox) {
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        cell->setCheckState(flag ? Qt::Checked : Qt::Unchecked);
    } else {
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Clearing CheckStateRole removes the drawn box, and the flag moves to kFlagRole.
        cell->setData(Qt::CheckStateRole, QVariant());
        cell->setData(kFlagRole, flag);
    }
}

// Writes into whichever storage the cell uses and raises no OnCheckChanged; Data_Check (assign) is
// the path that reports.
void lstCheckBox::SetFlagQuietly(qint64 row, bool value) {
    QTableWidgetItem* cell = item(int(row), kCheckColumn);
    OwnCellChange own(*this);
    if (cell->flags() & Qt::ItemIsUserCheckable)
        cell->setCheckState(value ? Qt::Checked : Qt::Unchecked);
    else
        cell->setData(kFlagRole, value);
}

void lstCheckBox::SetGroupLook(qint64 row, bool group) {
    OwnCellChange own(*this);
    // Clearing stores an invalid QVariant, so CellTag reads 0 afterwards and no band is painted.
    const QVariant tag = group ? QVariant(kGroupTag) : QVariant();
    item(int(row), kCaptionColumn)->setData(kTagRole, tag);
    item(int(row), kCheckColumn)->setData(kTagRole, tag);
}

void lstCheckBox::RemakeRow(qint64 row, const QString& caption, bool group) {
    SetCaptionText(row, caption);
    // The flag is cleared before MakeCheckCell copies it into the new cell kind, so a remade row
    // is always unticked. The key column is not touched.
    SetFlagQuietly(row, false);
    MakeCheckCell(row, !group);
    SetGroupLook(row, group);
    SetRowFont(row, group, false);
}

void lstCheckBox::SetRowFont(qint64 row, bool bold, bool italic) {
    // Only the caption cell's font changes.
    QTableWidgetItem* cell = CaptionItem(row);
    QFont font = cell->font();
    font.setBold(bold);
    font.setItalic(italic);
    cell->setFont(font);
}

// ---------------------------------------------------------------------------
// Filling
// ---------------------------------------------------------------------------

void lstCheckBox::Data_Add(const QString& caption, const Variant& key, bool checked, qint64 position, bool unique) {
    // With unique, an existing row whose caption matches ignoring case is left as it is, and
    // checked is ignored. A different caption remakes the row as an unticked item row, even if it
    // was a group row.
    const qint64 existing = unique ? Data_PosOfKey(key) : -1;
    if (existing >= 0) {
        if (QString::compare(CaptionText(existing), caption, Qt::CaseInsensitive) != 0) {
            RemakeRow(existing, caption, false);
        }
    } else {
        const qint64 row = InsertRow(position, caption, KeyToText(key));
        // The box starts unticked, so Data_Check raises OnCheckChanged only when checked is true.
        MakeCheckCell(row, true);
        Data_Check(row, checked);
    }
    // Reselects the last selected key and falls back to the current index; this runs on both
    // paths.
    Sel_Key(Last_Key, SelectedIndex());
}

void lstCheckBox::Data_AddGruppe(const QString& caption, const Variant& key, qint64 position, bool unique) {
    const qint64 existing = unique ? Data_PosOfKey(key) : -1;
    if (existing >= 0) {
        if (QString::compare(CaptionText(existing), caption, Qt::CaseInsensitive) != 0) {
            RemakeRow(existing, caption, true);
        }
        Sel_Key(Last_Key, SelectedIndex());
        return;
    }
    // A new group row gets the band and the bold font through the key, but no Sel_Key call, unlike
    // the existing-row path.
    const qint64 row = InsertRow(position, caption, KeyToText(key));
    MakeCheckCell(row, false);
    SetGroupLook(row, true);
    Data_RowBold(key, true);
}

// A null values pointer does nothing. With captionFromName, a name "A" with value 5 gives the
// caption "A" and the key KeyToText(5); otherwise the value's text is the caption and the name is
// the key. Empty captions are skipped unless takeEmpty is set. The rows are added as one batch,
// without any uniqueness check.
void lstCheckBox::Data_AddNamedValues(const CNamedValues* values, bool captionFromName, bool takeEmpty) {
    if (!values)
        return;
    QList<RowText> rows;
    // Last() + 1 is the number of indices the loop visits.
    rows.reserve(values->Last() + 1);
    for (qint64 i = 0; i <= values->Last(); ++i) {
        const QString name = values->Name(i);
        const Variant value = values->Value(i);
        if (captionFromName) {
            if (name.isEmpty() && !takeEmpty)
                continue;
            rows.append({name, KeyToText(value)});
        } else {
            const QString caption = value.StringValue();
            if (caption.isEmpty() && !takeEmpty)
                continue;
            rows.append({caption, name});
        }
    }
    Data_AddRows(rows);
}

void lstCheckBox::Data_AddRow(const QString& caption, const Variant& key) {
    // Appended at the end, unticked, without a uniqueness check.
    Data_Add(caption, key, false, -1, false);
}

void lstCheckBox::Data_AddRows(const RowBatch& rows) {
    // An empty batch returns before the selection is restored.
    if (rows.isEmpty())
        return;
    const qint64 first = AppendRows(rows);
    {
        OwnCellChange own(*this);
        {
            // The check cells of the block, announced by one change.
            const QSignalBlocker quiet(model());
            // Separators in the batch get plain cells; every other row gets an unticked-or-flagged
            // box through MakeCheckCell.
            for (qsizetype i = 0; i < rows.size(); ++i) MakeCheckCell(first + i, !IsSeparatorOf(rows, i));
        }
        // Emitted after the blocker's scope ends, since otherwise this signal would be blocked
        // too. The range runs from the first new row to the last table row, which assumes
        // AppendRows added the rows at the end.
        Q_EMIT model()->dataChanged(model()->index(int(first), kCheckColumn),
                                    model()->index(rowCount() - 1, kCheckColumn));
    }
    Sel_Key(Last_Key, SelectedIndex());
}

void lstCheckBox::Data_AddSeparator(qint64 position) {
    const qint64 row = InsertRow(position, SeparatorLine(), QString());
    MakeCheckCell(row, false);
}

// ---------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------

void lstCheckBox::Data_Caption(qint64 row, const QString& caption) {
    // A negative row means the selected row. The comparison is case-sensitive, so renaming "abc"
    // to "ABC" remakes the row. A group row becomes an item row. Only a flag that was true raises
    // OnCheckChanged again, because RemakeRow has just cleared it.
    if (row < 0)
        row = SelectedIndex();
    CheckRow(row);
    if (CaptionText(row) == caption)
        return;
    // The flag is set again through Data_Check: a ticked row reports it again.
    const bool flag = Data_Check(row);
    RemakeRow(row, caption, false);
    Data_Check(row, flag);
}

QString lstCheckBox::Data_CaptionOfKey(const Variant& key) const {
    const qint64 row = Data_PosOfKey(key);
    // An absent key and an empty caption both give an empty string.
    return row >= 0 ? Data_Caption(row) : QString();
}

bool lstCheckBox::Data_IsSeparator(qint64 row) const {
    if (row < 0)
        row = SelectedIndex();
    return CaptionText(row) == SeparatorLine();
}

void lstCheckBox::Data_Sort() {
    // Uses the header's current sort indicator order; the check and key cells move with their
    // rows.
    sortItems(kCaptionColumn, horizontalHeader()->sortIndicatorOrder());
}

// ---------------------------------------------------------------------------
// Check marks
// ---------------------------------------------------------------------------

bool lstCheckBox::Data_Check(qint64 row) const {
    // Unlike Data_Caption, a negative row does not stand for the selected row.
    if (row < 0)
        return false;
    CheckRow(row);
    QTableWidgetItem* cell = item(int(row), kCheckColumn);
    if (!cell)
        return false;
    if (cell->flags() & Qt::ItemIsUserCheckable)
        return cell->checkState() == Qt::Checked;
    return cell->data(kFlagRole).toBool();
}

void lstCheckBox::Data_Check(qint64 row, bool value) {
    if (row < 0)
        return;
    // Equal values return early, so OnCheckChanged fires once per real change, after the cell is
    // written.
    if (Data_Check(row) == value)
        return;
    SetFlagQuietly(row, value);
    if (OnCheckChanged)
        OnCheckChanged(row, value);
}

void lstCheckBox::Data_Check_All(bool value) {
    // Begin and End bracket the per-row OnCheckChanged calls. Separators are skipped, but group
    // rows get their hidden flag set as well.
    if (OnCheckAll_Begin)
        OnCheckAll_Begin(value);
    for (qint64 row = 0; row < Data_Count(); ++row)
        if (!Data_IsSeparator(row))
            Data_Check(row, value);
    if (OnCheckAll_End)
        OnCheckAll_End(value);
    // Gives the focus back to the list, for example after a menu command.
    setFocus(Qt::OtherFocusReason);
}

void lstCheckBox::Data_Check_Invert() {
    // Each non-separator row, group rows included, reports its own change; Begin and End are not
    // raised here.
    for (qint64 row = 0; row < Data_Count(); ++row)
        if (!Data_IsSeparator(row))
            Data_Check(row, !Data_Check(row));
    setFocus(Qt::OtherFocusReason);
}

void lstCheckBox::Data_Check_IDs(const QList<qint64>& ids, bool addMissing) {
    try {
        // Walks from the last id to the first. Missing rows are appended at the end, so for ids
        // {7, 9} that are both missing, the row for 9 comes before the row for 7.
        for (qsizetype i = ids.size() - 1; i >= 0; --i) {
            const qint64 id = ids.at(i);
            const qint64 row = Data_PosOfKey(id);
            if (row >= 0)
                Data_Check(row, true);
            else if (addMissing)
                Data_Add(QStringLiteral("Unbekannt ") + modConvert::IntToAlpha(id), id, true, -1, false);
        }
    } catch (const RuntimeException&) {
        // What was ticked or added so far stays; the caller learns nothing.
    }
}

void lstCheckBox::Data_Check_Items(const QStringList& keys) {
    try {
        // String keys, last to first. Missing keys are never added, and a RuntimeException stops
        // the loop silently.
        for (qsizetype i = keys.size() - 1; i >= 0; --i) {
            const qint64 row = Data_PosOfKey(keys.at(i));
            if (row >= 0)
                Data_Check(row, true);
        }
    } catch (const RuntimeException&) {
    }
}

void lstCheckBox::Data_Check_Keys(const VariantList& keys, bool addMissing) {
    try {
        // Walks the keys in order. Missing keys are appended ticked, with the key's text as their
        // caption.
        for (const Variant& key : keys) {
            const qint64 row = Data_PosOfKey(key);
            if (row >= 0)
                Data_Check(row, true);
            else if (addMissing)
                Data_Add(KeyToText(key), key, true, -1, false);
        }
    } catch (const RuntimeException&) {
    }
}

bool lstCheckBox::Data_Check_Key(const Variant& key) const {
    const qint64 row = Data_PosOfKey(key);
    // An absent key reads the same as an unticked row.
    return row >= 0 && Data_Check(row);
}

void lstCheckBox::Data_Check_Key(const Variant& key, bool value) {
    const qint64 row = Data_PosOfKey(key);
    if (row >= 0)
        Data_Check(row, value);
}

// Separators are excluded but flagged group rows count, so Checked plus UnChecked equals the rows
// minus the separators.
qint64 lstCheckBox::Data_Count_Checked() const {
    qint64 count = 0;
    for (qint64 row = 0; row < Data_Count(); ++row)
        if (!Data_IsSeparator(row) && Data_Check(row))
            ++count;
    return count;
}

qint64 lstCheckBox::Data_Count_UnChecked() const {
    qint64 count = 0;
    for (qint64 row = 0; row < Data_Count(); ++row)
        if (!Data_IsSeparator(row) && !Data_Check(row))
            ++count;
    return count;
}

VariantList lstCheckBox::Data_Keys_Checked() const {
    VariantList keys;
    for (qint64 row = 0; row < Data_Count(); ++row)
        if (!Data_IsSeparator(row) && Data_Check(row))
            keys.append(Data_Key(row));
    return keys;
}

QList<qint64> lstCheckBox::Data_KeysAsInteger_Checked() const {
    QList<qint64> ids;
    // Nil keys become 0.
    for (const Variant& key : Data_Keys_Checked()) ids.append(key.IsNil() ? 0 : key.Int64Value());
    return ids;
}

QString lstCheckBox::Data_KeysAsItems_Checked(const QString& separator) const {
    QString items;
    // Each key's text is joined through modStrings::AddString with the separator.
    for (const Variant& key : Data_Keys_Checked()) items = modStrings::AddString(items, KeyToText(key), separator);
    return items;
}

// ---------------------------------------------------------------------------
// Formatting by key
// ---------------------------------------------------------------------------

Color lstCheckBox::Data_RowTextColor(const Variant& key) const {
    // Looks the colour up by key text. Without an entry, it uses the system text colour in dark
    // mode and black otherwise.
    if (ecText_Color) {
        const qint64 position = ecText_Color->PosOfName(KeyToText(key));
        if (position >= 0)
            return ecText_Color->Value(position).ColorValue();
    }
    return Appearance::IsDarkMode() ? modColors::FromQColor(Appearance::SystemTextColor()) : Color(0, 0, 0);
}

void lstCheckBox::Data_RowTextColor(const Variant& key, const Color& color) {
    // The map is created on first assignment; the viewport repaint shows the new colour.
    if (!ecText_Color)
        ecText_Color = std::make_shared<CNamedValues>();
    ecText_Color->Change(KeyToText(key), Variant(color), true);
    viewport()->update();
}

// ---------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------

void lstCheckBox::Sel_Caption(const QString& caption, qint64 defaultPosition) {
    // With 3 rows and no matching caption, a default of 5 leaves the selection unchanged, while a
    // default of -2 calls SelectIndex(-1).
    if (Data_Count() == 0)
        return;
    qint64 position = Data_PosOfCaption(caption);
    if (position < 0)
        position = defaultPosition;
    if (position >= Data_Count())
        return;
    SelectIndex(position < 0 ? -1 : position);
}

void lstCheckBox::Sel_Key(const Variant& key, qint64 defaultPosition) {
    // Same rule as Sel_Caption, with the lookup done by key instead of caption.
    if (Data_Count() == 0)
        return;
    qint64 position = Data_PosOfKey(key);
    if (position < 0)
        position = defaultPosition;
    if (position >= Data_Count())
        return;
    SelectIndex(position < 0 ? -1 : position);
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

void lstCheckBox::Event_CellAction(qint64 row, qint64 column) {
    // Only actions on the check column count. The row is selected first, then the flag as read
    // from the cell is reported, without a comparison to its earlier value.
    if (column != kCheckColumn)
        return;
    if (row != SelectedIndex())
        SelectIndex(row);
    if (OnCheckChanged)
        OnCheckChanged(row, Data_Check(row));
}

bool lstCheckBox::Event_KeyDown(const QString& key) {
    const qint64 selected = SelectedIndex();
    // Space toggles through Data_Check, so OnCheckChanged fires; on a group or separator row it
    // toggles the hidden flag. Other keys go to the window first, then to Tab handling.
    if (key == QLatin1String(" ") && selected >= 0) {
        Data_Check(selected, !Data_Check(selected));
        return true;
    }
    return ListsInternal::KeyDown_WindowThenTab(this, OnKeyDown, key);
}

bool lstCheckBox::CellBackgroundPaint(CellGraphics& g, qint64 row, qint64 column) {
    // Rows past the data, such as empty space, paint nothing here. Group cells get the band first,
    // and OnBackgroundPaint may then paint over it; its return value is the result.
    if (row >= Data_Count())
        return false;
    if (CellTag(row, column) == kGroupTag)
        g.painter->fillRect(0, 0, g.width, g.height,
                            modColors::ToQColor(Appearance::IsDarkMode() ? modColors::Color_GrayDark_Background()
                                                                         : modColors::Color_Titel_Background()));
    return OnBackgroundPaint ? OnBackgroundPaint(g, row) : false;
}

bool lstCheckBox::CellTextPaint(CellGraphics& g, qint64 row, qint64, qint64, qint64) {
    if (row >= Data_Count())
        return false;
    const bool selected = row == SelectedIndex();
    // The selected row keeps the painter's colour; other rows use their key's colour.
    // OnDrawCellText may change the style flags in g and the colour before it is applied.
    Color color = selected ? modColors::FromQColor(g.textColor) : Data_RowTextColor(Data_Key(row));
    if (OnDrawCellText)
        OnDrawCellText(row, selected, g.bold, g.italic, g.underline, color);
    g.textColor = modColors::ToQColor(color);
    return OnTextPaint ? OnTextPaint(g, row) : false;
}

// ---------------------------------------------------------------------------
// Context menu
// ---------------------------------------------------------------------------

bool lstCheckBox::ContextualMenu_Construct(QMenu* base) {
    if (!base || !isEnabled())
        return false;
    // When OnPopupMenu returns true, it replaces all the standard items.
    if (OnPopupMenu && OnPopupMenu(base))
        return true;
    const qint64 rows = Data_Count();
    const qint64 checked = Data_Count_Checked();
    // With 3 rows all ticked, "Alle auswählen" is disabled; "Alle abwählen" needs at least one
    // ticked row.
    AddNamedItem(base, QStringLiteral("Alle auswählen"), QStringLiteral("popCheckAll"), checked != rows);
    AddNamedItem(base, QStringLiteral("Alle abwählen"), QStringLiteral("popCheckNone"), checked > 0);
    AddNamedItem(base, QStringLiteral("Auswahl umkehren"), QStringLiteral("popCheckInvert"), rows > 0);
    AddNamedItem(base, QStringLiteral("Gemäss Zwischenablage auswählen"), QStringLiteral("popCheckSel"), rows > 0);
    base->addSeparator();
    AddNamedItem(base, QStringLiteral("Alle Einträge kopieren"), QStringLiteral("popCopyAllEntries"), true);
    AddNamedItem(base, QStringLiteral("Ausgewählte Einträge kopieren"), QStringLiteral("popCopyCheckedEntries"), true);
    AddNamedItem(base, QStringLiteral("Selektierter Eintrag kopieren"), QStringLiteral("popCopyCurrentEntry"), true);
    // The count line appears only with two or more rows; it is disabled and has no name, so
    // choosing it does nothing.
    if (rows >= 2) {
        base->addSeparator();
        AddNamedItem(base,
                     modConvert::IntToAlpha(checked) + QStringLiteral(" von ") + modConvert::IntToAlpha(rows) +
                         QStringLiteral(" Einträge ausgewählt."),
                     QString(), false);
    }
    return true;
}

bool lstCheckBox::ContextualMenu_Action(QAction* item) {
    // exec returns null when the menu is dismissed, which makes this return false. Names are
    // matched ignoring case, and unknown names still return true.
    if (!isEnabled() || !item)
        return false;
    const QString name = item->objectName();
    if (OnPopupMenu_Action && OnPopupMenu_Action(name))
        return true;
    auto is = [&name](const char* candidate) {
        return name.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0;
    };
    if (is("popCheckAll"))
        Data_Check_All(true);
    else if (is("popCheckNone"))
        Data_Check_All(false);
    else if (is("popCheckInvert"))
        Data_Check_Invert();
    else if (is("popCheckSel"))
        TickByClipboard();
    else if (is("popCopyAllEntries"))
        CopyCaptions(false);
    else if (is("popCopyCheckedEntries"))
        CopyCaptions(true);
    else if (is("popCopyCurrentEntry"))
        modSystem::Clipboard_WriteText(Data_Caption(-1));
    return true;
}

void lstCheckBox::TickByClipboard() {
    const QString text = modSystem::Clipboard_ReadText();
    // Only ticks, never unticks; lines are matched through Data_PosOfCaption.
    if (text.isEmpty())
        return;
    // Lines are matched as they stand: a trailing blank or "\r" matches nothing.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qint64 row = Data_PosOfCaption(line);
        if (row >= 0)
            Data_Check(row, true);
    }
}

// Every caption is followed by a newline, including separators when checkedOnly is false; an empty
// list copies an empty string.
void lstCheckBox::CopyCaptions(bool checkedOnly) {
    QString text;
    for (qint64 row = 0; row < Data_Count(); ++row)
        if (!checkedOnly || Data_Check(row))
            text += Data_Caption(row) + QLatin1Char('\n');
    modSystem::Clipboard_WriteText(text);
}

void lstCheckBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    if (!ContextualMenu_Construct(&menu) || menu.isEmpty())
        return;
    // A null result from exec, when nothing is chosen, is handled by ContextualMenu_Action.
    ContextualMenu_Action(menu.exec(event->globalPos()));
}
