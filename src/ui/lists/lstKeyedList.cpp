/*
 * Implements a table of single-selected whole rows in which each row carries a caption and a key
 * text, the key text being held by the caption cell under kKeyTextRole rather than in a cell of
 * its own. Rows enter through InsertRow or AppendRows, which build cells with NewCell and keep the
 * key and caption indexes in step, noting appends row by row and invalidating them when rows shift
 * or keys change. Every cell is painted by KeyedListDelegate calling PaintCell, which offers the
 * cell first to the subclass hooks CellBackgroundPaint and CellTextPaint and lets the style draw
 * whatever they leave. Mouse, key and drop events are routed to subclass hooks and the public
 * callbacks, and while an OwnCellChange scope is alive, check-box changes are not reported to
 * Event_CellAction.
 */
#include "lstKeyedList.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QDropEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>

#include "ListKeys.h"
#include "TableRowDrag.h"
#include "core/values/Exceptions.h"
#include "ui/look/modControls.h"

// Hands every cell to the list's paint hooks before the platform draws what
// they left.
class KeyedListDelegate : public QStyledItemDelegate {
public:
    explicit KeyedListDelegate(lstKeyedList* list) : QStyledItemDelegate(list), eoList(list) {}

    // Replaces the styled delegate's painting entirely; PaintCell still calls the style itself for
    // the parts the hooks do not draw.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        eoList->PaintCell(painter, option, index);
    }

    // Makes the protected initStyleOption reachable, so PaintCell can fill an option with the
    // index's text, font, check state and flags before drawing.
    void initStyle(QStyleOptionViewItem* option, const QModelIndex& index) const { initStyleOption(option, index); }

private:
    lstKeyedList* eoList;
};

// The two indexes read the rows through these lambdas, the key index through KeyText and the
// caption index through CaptionText, bounded by the current rowCount.
lstKeyedList::lstKeyedList(int columns, int captionColumn, int keyColumn, QWidget* parent)
    : QTableWidget(0, columns, parent),
      eiCaptionColumn(captionColumn),
      eiKeyColumn(keyColumn),
      eoKeyIndex([this](int row) { return KeyText(row); }, [this] { return rowCount(); }),
      eoCaptionIndex([this](int row) { return CaptionText(row); }, [this] { return rowCount(); }) {
    // The delegate takes the list as its Qt parent, so it is deleted together with the list.
    setItemDelegate(new KeyedListDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setSortingEnabled(false);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabKeyNavigation(false);
    // The key lives in the caption cell (kKeyTextRole); its changes go
    // through SetKeyText, which drops the key index itself.
    eoKeyIndex.Attach(model(), captionColumn);
    // Captions are indexed from the same caption column as the keys, since both live in the
    // caption cell.
    eoCaptionIndex.Attach(model(), captionColumn);
    // Fires for selections made by the user, by SelectIndex and by row removal alike, so
    // Event_Change runs synchronously in every case.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection&, const QItemSelection&) { Event_Change(); });
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Only checkable cells count, and only while no OwnCellChange scope is alive: setItem in
        // InsertRow, AppendRows and drops raises no Event_CellAction.
        if (eiOwnCellChange == 0 && item && (item->flags() & Qt::ItemIsUserCheckable))
            Event_CellAction(item->row(), item->column());
    });
}

lstKeyedList::~lstKeyedList() = default;

// A cell of the keyed lists. A caption cell whose key is its caption holds
// the text once and answers the key role with it; before its caption changes
// it keeps the caption it had as its key, so the key never follows a new
// caption. A copy keeps the state.
class KeyedListCell : public QTableWidgetItem {
public:
    KeyedListCell(const QString& text, bool keyIsText) : QTableWidgetItem(text), ebKeyIsText(keyIsText) {}

    QTableWidgetItem* clone() const override { return new KeyedListCell(*this); }

    // While the key is shared with the caption, the key role answers the display text, so one
    // string serves as both.
    QVariant data(int role) const override {
        if (role == lstKeyedList::kKeyTextRole && ebKeyIsText)
            return QTableWidgetItem::data(Qt::DisplayRole);
        return QTableWidgetItem::data(role);
    }

    void setData(int role, const QVariant& value) override {
        // Before the caption of a shared cell changes, the old caption is written into the key
        // role. Example: a cell "Apple" with key "Apple" set to "Pear" keeps the key "Apple".
        if (ebKeyIsText && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            // Kept quietly: the key role was there all along for the views.
            const QSignalBlocker quiet(tableWidget() ? tableWidget()->model() : nullptr);
            QTableWidgetItem::setData(lstKeyedList::kKeyTextRole, QTableWidgetItem::data(Qt::DisplayRole));
        }
        // Any explicit write to the key, display or edit role ends the sharing; from then on
        // data() answers each role from what was stored.
        if (role == lstKeyedList::kKeyTextRole || role == Qt::DisplayRole || role == Qt::EditRole)
            ebKeyIsText = false;
        QTableWidgetItem::setData(role, value);
    }

private:
    KeyedListCell(const KeyedListCell&) = default;

    bool ebKeyIsText;
};

// The key is shared only when it is non-empty and equal to the text with the same case. ("A", "A")
// shares; ("A", "a") stores "a" in the key role; ("A", "") stores no key, and KeyText then answers
// an empty string.
QTableWidgetItem* lstKeyedList::NewCell(const QString& text, const QString& keyText, Qt::ItemFlags flags) {
    const bool keyIsText = !keyText.isEmpty() && keyText == text;
    auto* cell = new KeyedListCell(text, keyIsText);
    if (!keyText.isEmpty() && !keyIsText)
        cell->setData(kKeyTextRole, keyText);
    cell->setFlags(flags);
    return cell;
}

// The flag keeps Event_Open to a single run, whether it comes from an explicit Open call or from
// the first show.
void lstKeyedList::Open() {
    if (ebOpened)
        return;
    ebOpened = true;
    Event_Open();
}

void lstKeyedList::showEvent(QShowEvent* event) {
    Open();
    QTableWidget::showEvent(event);
    // Widths are applied after the base show handling, and again on every resize, because
    // percentage columns depend on the viewport width.
    ApplyColumnWidths();
}

void lstKeyedList::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    ApplyColumnWidths();
}

void lstKeyedList::ColumnWidths(const QString& widths) {
    esColumnWidths = widths;
    ApplyColumnWidths();
}

// "20, 100%, 0" with a 300 px viewport gives fixed 20, percent 100, rest 280: column 0 is 20,
// column 1 is 280, and column 2 is hidden. A column with no entry in the list counts as 0 and is
// hidden.
void lstKeyedList::ApplyColumnWidths() {
    const QStringList parts = esColumnWidths.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const int columns = columnCount();
    int fixed = 0;
    double percent = 0;
    for (int c = 0; c < columns; ++c) {
        const QString part = parts.value(c).trimmed();
        if (part.endsWith(QLatin1Char('%')))
            percent += part.chopped(1).toDouble();
        else if (!part.isEmpty())
            fixed += part.toInt();
    }
    // The remainder is clamped at 0 when the fixed widths exceed the viewport.
    const int rest = qMax(0, viewport()->width() - fixed);
    for (int c = 0; c < columns; ++c) {
        const QString part = parts.value(c).trimmed();
        int width = 0;
        if (part.endsWith(QLatin1Char('%')))
            width = percent > 0 ? int(rest * part.chopped(1).toDouble() / qMax(100.0, percent)) : 0;
        else
            width = part.isEmpty() ? 0 : part.toInt();
        // A percentage column that works out to 0 px stays visible with its previous width; only
        // non-percentage columns of 0 or less are hidden.
        setColumnHidden(c, width <= 0 && !part.endsWith(QLatin1Char('%')));
        if (width > 0)
            setColumnWidth(c, width);
    }
}

// ---------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------

void lstKeyedList::CheckRow(qint64 row) const {
    // The valid rows are 0 to rowCount - 1; the exception text names both the row and the row
    // count.
    if (row < 0 || row >= rowCount())
        throw OutOfBoundsException(
            QStringLiteral("Zeile %1 ausserhalb der Liste (%2 Zeilen)").arg(row).arg(rowCount()));
}

qint64 lstKeyedList::InsertRow(qint64 position, const QString& caption, const QString& keyText) {
    const int rows = rowCount();
    // Any negative position, or one at or past the end, appends. With 5 rows, position 7 gives row
    // 5.
    const bool append = position < 0 || position >= rows;
    const int row = append ? rows : int(position);
    {
        ListsInternal::KeyIndex::OwnAppend own(eoKeyIndex);
        ListsInternal::KeyIndex::OwnAppend ownCaption(eoCaptionIndex);
        // Held for the whole insertion, so the new cells' itemChanged signals do not reach
        // Event_CellAction.
        OwnCellChange cells(*this);
        insertRow(row);
        for (int c = 0; c < columnCount(); ++c) {
            // The key column gets no cell; the key text is held by the caption cell.
            if (c == eiKeyColumn)
                continue;
            const bool captionCell = c == eiCaptionColumn;
            setItem(row, c,
                    NewCell(captionCell ? caption : QString(), captionCell ? keyText : QString(),
                            ListsInternal::RowDrag_Flags(*this, Qt::ItemIsEnabled | Qt::ItemIsSelectable)));
        }
    }
    // An append leaves existing rows where they are, so both indexes only note the new row. An
    // insertion in the middle shifts later rows, so both indexes are dropped and rebuilt later.
    if (append) {
        eoKeyIndex.NoteAppended(row, keyText);
        eoCaptionIndex.NoteAppended(row, caption);
    } else {
        eoKeyIndex.Invalidate();
        eoCaptionIndex.Invalidate();
    }
    return row;
}

qint64 lstKeyedList::AppendRows(const RowBatch& rows) {
    const int first = rowCount();
    // An empty batch changes nothing and answers the current row count.
    if (rows.isEmpty())
        return first;
    const int columns = columnCount();
    const Qt::ItemFlags flags = ListsInternal::RowDrag_Flags(*this, Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    {
        ListsInternal::KeyIndex::OwnAppend own(eoKeyIndex);
        OwnCellChange cells(*this);
        // One insertion of all rows; the views learn of the cells' texts by
        // one change of the whole block instead of one per cell.
        setRowCount(first + int(rows.size()));
        {
            // Blocks the per-cell model signals while the cells are set; the single dataChanged
            // below stands in for them.
            const QSignalBlocker quiet(model());
            for (int i = 0; i < rows.size(); ++i) {
                for (int c = 0; c < columns; ++c) {
                    if (c == eiKeyColumn)
                        continue;
                    const bool captionCell = c == eiCaptionColumn;
                    setItem(first + i, c,
                            NewCell(captionCell ? rows.caption(i) : QString(), captionCell ? KeyTextOf(rows, i) : QString(),
                                    flags));
                }
            }
        }
        // Covers the new block from its first row to the last, across all columns. Example: 3 rows
        // appended to 10 give (10, 0) to (12, columns - 1).
        Q_EMIT model()->dataChanged(model()->index(first, 0), model()->index(rowCount() - 1, columns - 1));
    }
    // The key index takes the batch's keys at once; the caption index is
    // built at the next lookup by caption, if any.
    eoKeyIndex.NoteAppendedRows(first, int(rows.size()), [&rows](int i) { return KeyTextOf(rows, i); });
    eoCaptionIndex.Invalidate();
    return first;
}

void lstKeyedList::RemoveRow(qint64 row) {
    // Throws OutOfBoundsException for a row outside the list.
    CheckRow(row);
    removeRow(int(row));
}

void lstKeyedList::RemoveAllRows() {
    setRowCount(0);
}

QTableWidgetItem* lstKeyedList::CaptionItem(qint64 row) const {
    CheckRow(row);
    // May answer null for a row whose caption cell was never set; CaptionText then answers an
    // empty string.
    return item(int(row), eiCaptionColumn);
}

QString lstKeyedList::CaptionText(qint64 row) const {
    QTableWidgetItem* cell = CaptionItem(row);
    return cell ? cell->text() : QString();
}

void lstKeyedList::SetCaptionText(qint64 row, const QString& caption) {
    if (QTableWidgetItem* cell = CaptionItem(row))
        cell->setText(caption);
}

QString lstKeyedList::KeyText(qint64 row) const {
    CheckRow(row);
    QTableWidgetItem* cell = item(int(row), eiCaptionColumn);
    // A missing key role converts to an empty string, which stands for "no key".
    return cell ? cell->data(kKeyTextRole).toString() : QString();
}

void lstKeyedList::SetKeyText(qint64 row, const QString& keyText) {
    CheckRow(row);
    if (QTableWidgetItem* cell = item(int(row), eiCaptionColumn))
        cell->setData(kKeyTextRole, keyText.isEmpty() ? QVariant() : QVariant(keyText));
    eoKeyIndex.Invalidate();
}

qint64 lstKeyedList::FindKey(const QString& keyText) const {
    // The empty text means "no key" and is never found.
    if (keyText.isEmpty())
        return -1;
    return eoKeyIndex.FirstRow(keyText);
}

qint64 lstKeyedList::FindCaption(const QString& caption) const {
    if (!caption.isEmpty())
        return eoCaptionIndex.FirstRow(caption);
    // The index holds no empty captions; rows without one are rare.
    for (int row = 0; row < rowCount(); ++row) {
        QTableWidgetItem* cell = item(row, eiCaptionColumn);
        // Only rows whose caption cell exists are compared; the first row with an empty caption
        // wins.
        if (cell && QString::compare(cell->text(), caption, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------

qint64 lstKeyedList::SelectedIndex() const {
    // selectedRows answers only rows in which every column is selected, which may exclude a row
    // whose hidden columns are not selected.
    const QModelIndexList rows = selectionModel()->selectedRows(eiCaptionColumn);
    if (rows.isEmpty()) {
        // A selection that covers only the hidden columns still names its row.
        const QModelIndexList cells = selectionModel()->selectedIndexes();
        return cells.isEmpty() ? -1 : cells.first().row();
    }
    return rows.first().row();
}

void lstKeyedList::SelectIndex(qint64 row) {
    // The selection is cleared only when something is selected, so no needless selectionChanged or
    // Event_Change occurs.
    if (row < 0 || row >= rowCount()) {
        if (SelectedIndex() >= 0)
            selectionModel()->clearSelection();
        return;
    }
    // Reselecting the current row is skipped, so it raises no selection change.
    if (row == SelectedIndex())
        return;
    const QModelIndex index = model()->index(int(row), eiCaptionColumn);
    // Selects the whole row and moves the current index to it; Event_Change runs before this call
    // returns.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

void lstKeyedList::Event_DoubleClick() {
    // The window reads the selection after the platform's own handling; a
    // list closed in the meantime raises nothing.
    QPointer<lstKeyedList> guard(this);
    // With the list as the context object, the timer is dropped if the list is deleted; the guard
    // checks this once more.
    QTimer::singleShot(1, this, [guard] {
        if (guard)
            guard->DoubleClick_Perform();
    });
}

void lstKeyedList::DoubleClick_Perform() {
    // With no DoubleClick handler set, nothing happens.
    if (DoubleClick)
        DoubleClick();
}

QWidget* lstKeyedList::GetNextFocusControl() {
    return OnGetNextFocusControl ? OnGetNextFocusControl() : nullptr;
}

bool lstKeyedList::event(QEvent* event) {
    // When the chain helper answers true for a Tab press, the press is reported to Event_KeyDown
    // as "\t" and the table never sees it.
    if (modExtends::ChainKey_Event(event, modExtends::ChainKeys::Tab,
                                   [this](QKeyEvent*) { Event_KeyDown(QStringLiteral("\t")); }))
        return true;
    return QTableWidget::event(event);
}

void lstKeyedList::keyPressEvent(QKeyEvent* event) {
    // Takes the subclass's Event_KeyDown together with a fallback to the table's own key handling.
    ListsInternal::KeyPress_Route(
        event, [this](const QString& key) { return Event_KeyDown(key); },
        [this, event] { QTableWidget::keyPressEvent(event); });
}

void lstKeyedList::mousePressEvent(QMouseEvent* event) {
    // Each press clears the flag, so only the release of a press handled by CellClick is
    // swallowed.
    ebSwallowRelease = false;
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    // A press outside the rows while a row is selected is consumed, so the table cannot clear the
    // selection.
    if (RequiresSelection && !index.isValid() && SelectedIndex() >= 0) {
        event->accept();
        return;
    }
    if (CellClick && index.isValid()) {
        const QRect cell = visualRect(index);
        // Coordinates are relative to the cell. A press at (130, 45) in a cell whose top left is
        // (100, 40) gives x 30, y 5.
        if (CellClick(index.row(), index.column(), at.x() - cell.left(), at.y() - cell.top())) {
            // The release would tick a check box: it belongs to the handled click.
            ebSwallowRelease = true;
            event->accept();
            return;
        }
    }
    QTableWidget::mousePressEvent(event);
}

void lstKeyedList::mouseReleaseEvent(QMouseEvent* event) {
    // Swallows one release only and resets the flag.
    if (ebSwallowRelease) {
        ebSwallowRelease = false;
        event->accept();
        return;
    }
    QTableWidget::mouseReleaseEvent(event);
}

void lstKeyedList::RowsDraggable(bool draggable) {
    ListsInternal::RowDrag_Enable(*this, draggable);
}

void lstKeyedList::dropEvent(QDropEvent* event) {
    int moved = -1;
    {
        // The row move happens inside this scope, so rewritten check cells are not reported as
        // user ticks.
        OwnCellChange cells(*this);
        moved = ListsInternal::RowDrop_Handle(*this, event);
    }
    if (moved < 0) {
        event->ignore();
        return;
    }
    // The table's own drop handling is never called, so the autoscroll and the drag state are
    // ended here.
    stopAutoScroll();
    setState(NoState);
    // The moved row is selected again, which raises Event_Change.
    SelectIndex(moved);
    viewport()->update();
}

void lstKeyedList::mouseDoubleClickEvent(QMouseEvent* event) {
    // The platform handles the double-click first; DoubleClick then runs later from the timer.
    QTableWidget::mouseDoubleClickEvent(event);
    Event_DoubleClick();
}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------

void lstKeyedList::PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The paint hooks are non-const, but the delegate's paint is const.
    auto* self = const_cast<lstKeyedList*>(this);
    auto* delegate = static_cast<KeyedListDelegate*>(itemDelegate());
    QStyleOptionViewItem opt(option);
    delegate->initStyle(&opt, index);
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    // The selection state decides whether the hooks start from the highlighted text colour or the
    // normal one.
    const bool selected = opt.state & QStyle::State_Selected;

    CellGraphics g;
    g.painter = painter;
    g.width = opt.rect.width();
    g.height = opt.rect.height();
    g.bold = opt.font.bold();
    g.italic = opt.font.italic();
    g.underline = opt.font.underline();
    g.textColor = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    g.font = opt.font;

    const int row = index.row();
    const int column = index.column();

    // Both hook passes get a painter moved to the cell's top left and clipped to the cell, as
    // CellGraphics describes; restoring it puts back the view coordinates for the style.
    painter->save();
    painter->translate(opt.rect.topLeft());
    painter->setClipRect(QRect(0, 0, g.width, g.height));
    const bool backgroundDrawn = self->CellBackgroundPaint(g, row, column);
    painter->restore();
    if (!backgroundDrawn)
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);

    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    // Text starts at the style's text rectangle, measured from the cell, plus the focus margin and
    // 1 px.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    const QFontMetrics metrics(opt.font);
    const int x = textRect.left() - opt.rect.left() + margin;
    // Centres the baseline vertically. With height 20, ascent 12 and descent 3: (20 + 12 - 3) / 2
    // = 14.
    const int y = (g.height + metrics.ascent() - metrics.descent()) / 2;

    painter->save();
    painter->translate(opt.rect.topLeft());
    painter->setClipRect(QRect(0, 0, g.width, g.height));
    // The font is reset, so a change the background hook made to g.font does not carry over into
    // the text hook.
    g.font = opt.font;
    const bool textDrawn = self->CellTextPaint(g, row, column, x, y);
    painter->restore();

    // The final style pass draws no background and no selection or focus state, so it cannot paint
    // over what the hooks or the panel above drew.
    QStyleOptionViewItem rest(opt);
    rest.backgroundBrush = Qt::NoBrush;
    rest.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    // The key column never shows text, and neither does a cell whose text the hook drew.
    if (textDrawn || column == eiKeyColumn) {
        rest.text.clear();
    } else {
        // Otherwise the hook's bold, italic, underline and colour are applied, using the same
        // colour for the selected and unselected text roles.
        rest.font.setBold(g.bold);
        rest.font.setItalic(g.italic);
        rest.font.setUnderline(g.underline);
        rest.palette.setColor(QPalette::Text, g.textColor);
        rest.palette.setColor(QPalette::HighlightedText, g.textColor);
    }
    // The style's own panel was drawn (or replaced) above.
    rest.features &= ~QStyleOptionViewItem::Alternate;
    style->drawControl(QStyle::CE_ItemViewItem, &rest, painter, opt.widget);
}
