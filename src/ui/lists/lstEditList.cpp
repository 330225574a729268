/*
 * Implements an editable grid in which column 0 holds each row's key, field columns start at 1,
 * and cells are found by field name and row key. Editors open only through OpenCell: it sets
 * ebOwnOpen, and edit() refuses every other trigger. The delegate's event filter sends Return,
 * Enter, Tab, Up and Down typed in an editor to Event_CellKeyDown, which moves the editor
 * form-style through OpenCell and MoveDown. commitData and closeEditor report Event_CellAction and
 * Event_CellLostFocus, and the latter can append an input row. PaintCell, reached through the
 * delegate, lets the On…Paint callbacks act first.
 */
#include "lstEditList.h"

#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QStyledItemDelegate>

#include "ListKeys.h"
#include "TableRowDrag.h"
#include "core/text/modConvert.h"
#include "ui/look/Appearance.h"
#include "ui/look/modColors.h"
#include "ui/look/modControls.h"

// Catches the form keys of the cell editors before the platform's own editor
// handling, and paints the cells by the grid's rules.
class EditListDelegate : public QStyledItemDelegate {
public:
    // The delegate is a child of the grid, so the grid outlives it and eoGrid stays valid.
    explicit EditListDelegate(lstEditList* grid) : QStyledItemDelegate(grid), eoGrid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Every cell is painted by the grid's PaintCell rather than by the standard delegate
        // drawing.
        eoGrid->PaintCell(painter, option, index);
    }
    // Exposes the protected initStyleOption so that PaintCell can fill an option the way the
    // standard delegate would.
    void initStyle(QStyleOptionViewItem* option, const QModelIndex& index) const { initStyleOption(option, index); }

protected:
    // Only the six navigation keys, and only while the grid reports an edited cell, go to the
    // grid's rules. Every other event goes to the standard filter, and so do these keys when the
    // rules decline them.
    bool eventFilter(QObject* editor, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* keyEvent = static_cast<QKeyEvent*>(event);
            const int key = keyEvent->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab ||
                key == Qt::Key_Up || key == Qt::Key_Down) {
                // Set by edit() when an editor opens and cleared at the start of closeEditor.
                // Being persistent, it still names the right cell after rows move.
                const QPersistentModelIndex cell = eoGrid->EditedCell();
                if (cell.isValid()) {
                    // Keeps this press's modifiers in effect while the rules run, so
                    // KeyState::ControlKey in Event_CellKeyDown sees the Ctrl state of this key.
                    KeyState::ScopedKeyModifiers pinned(KeyState::PressModifiers(keyEvent));
                    // Return becomes character 13 and keypad Enter character 3, so the rules can
                    // tell them apart. Tab and the arrows take the text KeyEventText gives them.
                    const QString text = key == Qt::Key_Return  ? QString(QChar(13))
                                         : key == Qt::Key_Enter ? QString(QChar(3))
                                                                : ListsInternal::KeyEventText(keyEvent);
                    // The rules read the row as typed so far (its data decides on a new row).
                    if (auto* widget = qobject_cast<QWidget*>(editor))
                        setModelData(widget, eoGrid->model(), cell);
                    // A handled key is consumed here, so the platform editor never sees it.
                    if (eoGrid->Event_CellKeyDown(cell.row(), cell.column(), text))
                        return true;
                }
            }
        }
        // Unhandled keys get the standard commit and close behaviour. closeEditor then drops its
        // hint.
        return QStyledItemDelegate::eventFilter(editor, event);
    }

private:
    lstEditList* eoGrid;
};

// Platform edit triggers are off, so clicks and typing never open an editor by themselves. Tab key
// navigation is off so that Tab reaches event() and the focus chain.
lstEditList::lstEditList(QWidget* parent) : QTableWidget(parent) {
    setItemDelegate(new EditListDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    setSortingEnabled(false);
    verticalHeader()->hide();
    setColumnCount(1);
    // eoEditable is indexed by column, so column 0 (the key column) gets an entry that is never
    // editable.
    eoEditable = {false};
    // A single space keeps the hidden key column's header from being empty.
    setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral(" ")));
    setColumnHidden(0, true);
}

// Runs once, guarded by ebOpened. showEvent calls it, so the settings apply on first show.
void lstEditList::Open() {
    if (ebOpened)
        return;
    ebOpened = true;
    modControls::InitControl(this);
    verticalHeader()->setDefaultSectionSize(20);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // With no field columns declared, the grid falls back to the key column alone. Declared
    // columns are kept.
    const QStringList names = eaCol_Fieldnames;
    if (names.isEmpty()) {
        setColumnCount(1);
        eoEditable = {false};
    }
    horizontalHeader()->show();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are reordered by dragging; the grid moves the row itself on the
    // drop (TableRowDrag), the platform's own move would overwrite cells.
    ListsInternal::RowDrag_Enable(*this, true);
    setGridStyle(Qt::DotLine);
    // Group keys are numbered from 1 again after opening.
    eiGroupCount = 0;
}

void lstEditList::showEvent(QShowEvent* event) {
    // Opening before the base show makes header and drag settings take effect before the first
    // paint.
    Open();
    QTableWidget::showEvent(event);
}

// Creates the item on demand so that callers can always set text. The table takes ownership of the
// new item.
QTableWidgetItem* lstEditList::EnsureItem(int row, int column) {
    QTableWidgetItem* cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem();
        setItem(row, column, cell);
    }
    return cell;
}

// ---------------------------------------------------------------------------
// Columns
// ---------------------------------------------------------------------------

void lstEditList::Column_Add(const QString& fieldName, const QString& caption, const QString& width, bool editable) {
    // The field at list index i lands in column i + 1. For example, the first field added goes to
    // column 1, and the column count becomes 2.
    eaCol_Fieldnames.append(fieldName);
    const int column = int(eaCol_Fieldnames.size());
    setColumnCount(column + 1);
    while (eoEditable.size() < column + 1) eoEditable.append(false);
    eoEditable[column] = editable;
    setHorizontalHeaderItem(column, new QTableWidgetItem(caption.isEmpty() ? QStringLiteral(" ") : caption));
    bool isNumber = false;
    // A positive whole number is taken as pixels. A value ending in "%" takes that share of the
    // current viewport width, at least 20. With a 400-pixel viewport, "25%" gives 100 and "3%"
    // gives 20 rather than 12. Anything else leaves the width untouched.
    const int points = width.trimmed().toInt(&isNumber);
    if (isNumber && points > 0)
        setColumnWidth(column, points);
    else if (width.trimmed().endsWith(QLatin1Char('%')))
        setColumnWidth(column, qMax(20, int(viewport()->width() * width.trimmed().chopped(1).toDouble() / 100.0)));
    // Existing rows get an item in the new column, so item() is never null there.
    for (int row = 0; row < rowCount(); ++row) EnsureItem(row, column);
}

// Matching ignores case and the first match wins. The result is a table column (list index + 1),
// or -1 for an unknown field.
qint64 lstEditList::Column_PosOf(const QString& fieldName) const {
    for (qsizetype i = 0; i < eaCol_Fieldnames.size(); ++i)
        if (QString::compare(eaCol_Fieldnames.at(i), fieldName, Qt::CaseInsensitive) == 0)
            return i + 1;
    return -1;
}

// Column 0 and columns past the last field give an empty string.
QString lstEditList::Column_Fieldname(qint64 column) const {
    if (column < 1 || column > eaCol_Fieldnames.size())
        return QString();
    return eaCol_Fieldnames.at(column - 1);
}

// Takes a raw table column. Out-of-range columns and the key column report false.
bool lstEditList::Column_IsEditable(qint64 column) const {
    return column >= 0 && column < eoEditable.size() && eoEditable.at(column);
}

// Returns -1 when no field column is editable.
qint64 lstEditList::Column_FirstEditable() const {
    for (qint64 c = Column_First(); c <= Column_Last(); ++c)
        if (Column_IsEditable(c))
            return c;
    return -1;
}

// An unknown field is ignored. Unlike Column_Add, an empty caption is not replaced by a space
// here.
void lstEditList::Column_Caption(const QString& fieldName, const QString& caption) {
    const qint64 column = Column_PosOf(fieldName);
    if (column > 0)
        setHorizontalHeaderItem(int(column), new QTableWidgetItem(caption));
}

qint64 lstEditList::Column_Width(const QString& fieldName) const {
    const qint64 column = Column_PosOf(fieldName);
    // An unknown field reports width 0.
    return column > 0 ? columnWidth(int(column)) : 0;
}

void lstEditList::Column_Width(const QString& fieldName, qint64 width) {
    const qint64 column = Column_PosOf(fieldName);
    if (column > 0)
        setColumnWidth(int(column), int(width));
}

QStringList lstEditList::Column_Values(const QString& fieldName) const {
    QStringList values;
    // Each row is read back through its key. With duplicate keys, Row_PosOf finds the lowest
    // matching row, so earlier duplicates report that row's text.
    for (int row = 0; row < rowCount(); ++row) values.append(Cell_Text(fieldName, Row_Key(row)));
    return values;
}

void lstEditList::Column_DeleteValues(const QString& fieldName) {
    // Writes through the same key lookup as Column_Values.
    for (int row = 0; row < rowCount(); ++row) Cell_Text(fieldName, Row_Key(row), QString());
}

// ---------------------------------------------------------------------------
// Rows and cells
// ---------------------------------------------------------------------------

void lstEditList::Row_Add(const Variant& key) {
    // A nil key becomes one more than the largest key as read by AlphaToInt. Keys "1", "2", "5"
    // give "6"; an empty grid gives "1".
    QString keyText;
    if (key.IsNil()) {
        qint64 largest = 0;
        for (int row = 0; row < rowCount(); ++row) largest = qMax(largest, modConvert::AlphaToInt(Row_Key(row)));
        keyText = QString::number(largest + 1);
    } else {
        keyText = key.StringValue();
    }
    const int row = rowCount();
    // New rows are always appended at the end.
    insertRow(row);
    for (int c = 0; c < columnCount(); ++c) EnsureItem(row, c);
    item(row, 0)->setText(keyText);
    // With AutoNumbering, column 1 holds only a space and PaintCell draws the number.
    // Row_GetString skips this column, so the space never makes a row count as filled.
    if (AutoNumbering && columnCount() > 1)
        item(row, 1)->setText(QStringLiteral(" "));
    // MoveDown reads this to place the editor on the row just appended.
    eiLastAddedRow = row;
}

void lstEditList::Row_AddGroup(const QString& fieldName, const QString& caption) {
    ++eiGroupCount;
    // Keys run per grid, for example "*GRUPPENZEILE*.3" for the third group added since opening.
    const QString key = GroupKeyPrefix() + QStringLiteral(".") + QString::number(eiGroupCount);
    Row_Add(key);
    const int row = rowCount() - 1;
    for (int c = 0; c < columnCount(); ++c)
        item(row, c)->setFlags(ListsInternal::RowDrag_Flags(*this, Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    // The caption is written through the key just added.
    Cell_Text(fieldName, key, caption);
}

bool lstEditList::Row_IsGroup(qint64 row) const {
    // The prefix test ignores case. Row -1 means the current row, through Row_Key.
    return Row_Key(row).startsWith(GroupKeyPrefix(), Qt::CaseInsensitive);
}

void lstEditList::Row_Count(qint64 count) {
    if (count == rowCount())
        return;
    while (rowCount() < count) Row_Add(Variant());
    while (rowCount() > qMax<qint64>(0, count)) removeRow(rowCount() - 1);
    viewport()->update();
}

void lstEditList::Row_DeleteAllRows() {
    // Columns, field names and the group counter are kept.
    setRowCount(0);
}

void lstEditList::Row_DeleteEmptyRows(bool all) {
    // Scans from the bottom. With all false, it stops at the first filled row, so only trailing
    // empty rows go; with all true, every empty row goes.
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (Row_GetString(row).trimmed().isEmpty())
            removeRow(row);
        else if (!all)
            return;
    }
}

QString lstEditList::Row_GetString(qint64 row) const {
    if (row < 0 || row >= rowCount())
        return QString();
    QString text;
    // Joins the field texts without the key, starting after the numbering column when
    // AutoNumbering is on. Callers use it mainly as an emptiness test after trimming.
    for (int c = AutoNumbering ? 2 : 1; c < columnCount(); ++c)
        if (QTableWidgetItem* cell = item(int(row), c))
            text += cell->text();
    return text;
}

QString lstEditList::Row_Key(qint64 row) const {
    // -1 stands for the current row, which is itself -1 when there is none.
    if (row == -1)
        row = currentRow();
    if (row < 0 || row >= rowCount())
        return QString();
    QTableWidgetItem* cell = item(int(row), 0);
    return cell ? cell->text() : QString();
}

qint64 lstEditList::Row_PosOf(const Variant& key) const {
    // Searches upward from the last row, so the later of two equal keys answers. A nil key is
    // matched against the empty string.
    const QString text = key.IsNil() ? QString() : key.StringValue();
    for (int row = rowCount() - 1; row >= 0; --row)
        if (QString::compare(Row_Key(row), text, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

QString lstEditList::Cell_Text(const QString& fieldName, const Variant& rowKey) const {
    const qint64 column = Column_PosOf(fieldName);
    const qint64 row = Row_PosOf(rowKey);
    // Column 0 is refused, so the key column cannot be read as a field.
    if (column < 1 || column > Column_Last() || row < 0)
        return QString();
    QTableWidgetItem* cell = item(int(row), int(column));
    return cell ? cell->text() : QString();
}

void lstEditList::Cell_Text(const QString& fieldName, const Variant& rowKey, const QString& text) {
    const qint64 column = Column_PosOf(fieldName);
    const qint64 row = Row_PosOf(rowKey);
    if (column < 1 || column > Column_Last() || row < 0)
        return;
    // Writing creates the item if it is missing. Reading, above, returns an empty string instead.
    EnsureItem(int(row), int(column))->setText(text);
}

// ---------------------------------------------------------------------------
// Cell editing
// ---------------------------------------------------------------------------

void lstEditList::OpenCell(qint64 row, qint64 column) {
    // Out-of-range cells are ignored silently.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    QTableWidgetItem* cell = EnsureItem(int(row), int(column));
    scrollToItem(cell);
    // The current cell changes before ebOwnOpen is set, so any edit the view attempts for the
    // current change is refused. The scope guard clears the flag on every path out.
    setCurrentCell(int(row), int(column));
    ebOwnOpen = true;
    auto done = qScopeGuard([this] { ebOwnOpen = false; });
    edit(indexFromItem(cell), QAbstractItemView::AllEditTriggers, nullptr);
}

// Three cases: a platform trigger outside OpenCell is refused; a call with NoEditTriggers outside
// OpenCell passes to the base unchanged; an OpenCell request makes the item editable and opens the
// editor.
bool lstEditList::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // Only the grid's own openings edit; the platform's triggers are off.
    if (!ebOwnOpen && trigger != QAbstractItemView::NoEditTriggers)
        return false;
    if (!ebOwnOpen)
        return QTableWidget::edit(index, trigger, event);
    // The item is editable only while its editor is open. closeEditor removes the flag again.
    if (QTableWidgetItem* cell = itemFromIndex(index))
        cell->setFlags(cell->flags() | Qt::ItemIsEditable);
    // Passing AllEditTriggers keeps the base class from refusing the open because the view's own
    // triggers are off.
    const bool opened = QTableWidget::edit(index, QAbstractItemView::AllEditTriggers, event);
    if (opened) {
        eoEdited = index;
        if (OnCellGotFocus)
            OnCellGotFocus(index.row(), index.column());
    }
    return opened;
}

// Runs after the base class has written the editor's value into the item, so OnCellAction sees the
// new text.
void lstEditList::commitData(QWidget* editor) {
    QTableWidget::commitData(editor);
    if (eoEdited.isValid())
        Event_CellAction(eoEdited.row(), eoEdited.column());
}

void lstEditList::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // eoEdited is cleared before the close, so EditedCell reports no cell while the editor goes
    // away and during the callbacks.
    const QPersistentModelIndex closed = eoEdited;
    eoEdited = QPersistentModelIndex();
    if (closed.isValid())
        if (QTableWidgetItem* cell = itemFromIndex(closed))
            cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    // The form keys move the editor themselves; the platform's hints would move it again.
    QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
    Q_UNUSED(hint)
    if (closed.isValid())
        Event_CellLostFocus(closed.row(), closed.column());
}

void lstEditList::Event_CellAction(qint64 row, qint64 column) {
    // In a group row, text committed to a cell is erased before OnCellAction runs.
    if (Row_IsGroup(row))
        if (QTableWidgetItem* cell = item(int(row), int(column)))
            cell->setText(QString());
    if (OnCellAction)
        OnCellAction(row, column);
}

void lstEditList::Event_CellLostFocus(qint64 row, qint64 column) {
    if (OnCellLostFocus)
        OnCellLostFocus(row, column);
    // Appends an input row only when the closed cell is on the last row and that row has text.
    // Filling the only row and leaving it gives a second, empty row.
    if (AutoAddingRow && row == rowCount() - 1 && !Row_GetString(row).trimmed().isEmpty())
        Row_Add(Variant());
}

void lstEditList::MoveDown(qint64 row, qint64 column, bool returnKey) {
    qint64 targetColumn = column;
    // Return in the last column wraps to the first editable column. Other keys keep the column.
    if (returnKey && column == Column_Last()) {
        const qint64 first = Column_FirstEditable();
        if (first != -1)
            targetColumn = first;
    }
    // AutoAddingRow is forced off until the scope guard restores it after OpenCell. Moving the
    // current cell lets the view close the old editor, and Event_CellLostFocus must not append a
    // second row then.
    const bool autoAdding = AutoAddingRow;
    auto restore = qScopeGuard([this, autoAdding] { AutoAddingRow = autoAdding; });
    qint64 targetRow = row + 1;
    // From the last row, the editor wraps to row 0 unless auto-adding is on. In that case a row is
    // appended when empty rows are allowed or the last row has text, and the target is the row
    // Row_Add appended last.
    if (row >= rowCount() - 1) {
        targetRow = 0;
        if (autoAdding) {
            AutoAddingRow = false;
            if (AutoAddingEmptyAllowed || !Row_GetString(rowCount() - 1).trimmed().isEmpty())
                Row_Add(Variant());
            targetRow = eiLastAddedRow;
        }
    }
    // While the move runs, closing the old editor appends no second row.
    AutoAddingRow = false;
    OpenCell(targetRow, targetColumn);
}

bool lstEditList::Event_CellKeyDown(qint64 row, qint64 column, const QString& key) {
    // A callback that returns true takes the key entirely, and none of the rules below run.
    if (OnCellKeyDown && OnCellKeyDown(row, column, key))
        return true;
    const int code = ListsInternal::KeyCode(key);
    const bool control = KeyState::ControlKey();
    // Code 30 moves up. On row 0 it returns false, so the delegate passes the key to the standard
    // handling.
    if (code == 30) {
        if (row == 0)
            return false;
        OpenCell(row - 1, column);
        return true;
    }
    const bool lastColumn = column == Column_Last();
    // Down, Enter without Ctrl, or Return without Ctrl in the last column go to the same column in
    // the next row. Return from the last column also wraps to the first editable column.
    if (code == 31 || (code == 3 && !control) || (code == 13 && lastColumn && !control)) {
        MoveDown(row, column, code == 13);
        return true;
    }
    // Return without Ctrl, or Tab, opens the next column in the same row, whether or not that
    // column is editable. In a three-field grid, Tab in column 3 opens the first editable column
    // of that row.
    if ((code == 13 && !control) || code == 9) {
        qint64 target = column + 1;
        if (lastColumn) {
            target = Column_FirstEditable();
            // No editable column: the editor stays where it is.
            if (target == -1)
                return true;
        }
        OpenCell(row, target);
        return true;
    }
    // Copied because KeyDown_TextEdit takes a modifiable string. Ctrl+Return, Ctrl+Enter and other
    // keys end up here.
    QString shared = key;
    return modControls::KeyDown_TextEdit(this, shared);
}

bool lstEditList::Event_KeyDown(const QString& key) {
    // Keys outside any editor are passed to KeyDown_WindowThenTab together with the OnKeyDown
    // callback.
    return ListsInternal::KeyDown_WindowThenTab(this, OnKeyDown, key, /*selectAll=*/true);
}

bool lstEditList::event(QEvent* event) {
    // When ChainKey_Event claims the event as a Tab chain key, the lambda reports it to
    // Event_KeyDown as a tab character. The event then counts as handled, and the base class never
    // processes it.
    if (modExtends::ChainKey_Event(event, modExtends::ChainKeys::Tab,
                                   [this](QKeyEvent*) { Event_KeyDown(QStringLiteral("\t")); }))
        return true;
    return QTableWidget::event(event);
}

void lstEditList::keyPressEvent(QKeyEvent* event) {
    // Key text is offered to Event_KeyDown, and the second lambda runs the standard table handling
    // as the fallback.
    ListsInternal::KeyPress_Route(
        event, [this](const QString& key) { return Event_KeyDown(key); },
        [this, event] { QTableWidget::keyPressEvent(event); });
}

void lstEditList::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // The base press runs first, so the current row and any drag start are set before the
    // callbacks run.
    QTableWidget::mousePressEvent(event);
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return;
    if (OnCellClick)
        OnCellClick(index.row(), index.column());
    // A single click in an editable column opens its editor at once.
    if (Column_IsEditable(index.column()))
        OpenCell(index.row(), index.column());
}

void lstEditList::dropEvent(QDropEvent* event) {
    // RowDrop_Handle returns the row's new position, or a negative value when it did not take the
    // drop.
    const int moved = ListsInternal::RowDrop_Handle(*this, event);
    if (moved < 0) {
        event->ignore();
        return;
    }
    // The base dropEvent is not called, so the drag's auto-scroll and view state are reset here
    // instead.
    stopAutoScroll();
    setState(NoState);
    // The moved row becomes current, keeping the column but never below 0.
    setCurrentCell(moved, qMax(0, currentColumn()));
    viewport()->update();
}

QWidget* lstEditList::GetNextFocusControl() {
    // Returns null when no callback is set.
    return OnGetNextFocusControl ? OnGetNextFocusControl() : nullptr;
}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------

void lstEditList::PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    auto* self = const_cast<lstEditList*>(this);
    auto* delegate = static_cast<EditListDelegate*>(itemDelegate());
    QStyleOptionViewItem opt(option);
    delegate->initStyle(&opt, index);
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    const int row = index.row();
    const int column = index.column();
    const bool dark = Appearance::IsDarkMode();
    // Here "selected" means the row is the current row, whatever the selection model holds.
    const bool selected = row == currentRow();
    const bool numbering = AutoNumbering && column == 1;

    // A background callback that returns true replaces the grid's own fill entirely.
    bool background = OnCellBackgroundPaint && self->OnCellBackgroundPaint(painter, row, column);
    if (!background) {
        QColor fill;
        // Cells past the rows or the last column, and the numbering column, get the plain
        // background in light mode and none in dark mode. Group rows, then the current row, come
        // next. Other cells are filled only in light mode: white if editable, the background
        // colour otherwise.
        if (row >= rowCount() || numbering || column > Column_Last())
            fill = dark ? QColor() : modColors::ToQColor(modColors::Color_Background());
        else if (Row_IsGroup(row))
            fill = dark ? QColor(60, 60, 60) : modColors::ToQColor(modColors::Color_Titel_Background());
        else if (selected)
            fill = modColors::ToQColor(modColors::Color_Choosen_Background());
        else if (!dark)
            fill =
                Column_IsEditable(column) ? QColor(255, 255, 255) : modColors::ToQColor(modColors::Color_Background());
        if (fill.isValid())
            painter->fillRect(opt.rect, fill);
    }

    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    const QFontMetrics metrics(opt.font);
    const int x = textRect.left() + 2;
    // Baseline that centres the text vertically. With a row height of 20, ascent 12 and descent 3,
    // it gives top + 14.
    const int y = opt.rect.top() + (opt.rect.height() + metrics.ascent() - metrics.descent()) / 2;
    // A text callback that returns true suppresses the grid's own text drawing.
    if (OnCellTextPaint && self->OnCellTextPaint(painter, row, column, x, y))
        return;
    QColor textColor = dark ? Appearance::SystemTextColor()
                            : (selected ? modColors::ToQColor(modColors::Color_Selection_Text()) : QColor(0, 0, 0));
    if (numbering) {
        QFont bold = opt.font;
        bold.setBold(true);
        painter->save();
        painter->setFont(bold);
        painter->setPen(selected ? QColor(0, 0, 0) : modColors::ToQColor(modColors::Color_Gray(-1)));
        // The number is row + 1 converted by IntToAlpha, drawn bold and right-aligned 6 pixels
        // from the cell's right edge.
        const QString number = modConvert::IntToAlpha(row + 1);
        const int width = QFontMetrics(bold).horizontalAdvance(number);
        painter->drawText(QPoint(opt.rect.left() + opt.rect.width() - width - 6, y), number);
        painter->restore();
        return;
    }
    // The style draws only the text. Background and selection were painted above, so the brush and
    // the selected and focus states are removed, and one colour is forced for both text roles.
    QStyleOptionViewItem rest(opt);
    rest.backgroundBrush = Qt::NoBrush;
    rest.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    rest.palette.setColor(QPalette::Text, textColor);
    rest.palette.setColor(QPalette::HighlightedText, textColor);
    style->drawControl(QStyle::CE_ItemViewItem, &rest, painter, opt.widget);
}
