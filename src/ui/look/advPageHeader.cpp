/*
 * Implements a tab header over a stacked page panel, and the panel that reports its changes back.
 * Pages live in a table of rows (caption, key, help text, tag, panel index), and a row's position
 * is also the index of the tab button that shows it. Disabled, hidden and loaded pages are kept as
 * separate key lists. Every selection runs through PageButtons_Select, whether it comes from a
 * click, a scroll button, Value, the panel or a visibility change. That method updates the
 * buttons, draws the underline, loads the page on its first visit, switches the panel and raises
 * the events. Between Update_Start and Update_Stop, re-layout, line drawing and the second half of
 * a selection are deferred and then replayed once.
 */
#include "advPageHeader.h"

#include "LookMessages.h"
#include "cnvCanvas_Common.h"
#include "cnvPageButton.h"
#include "modColors.h"

#include <QResizeEvent>

// ---------------------------------------------------------------- advPagePanel

advPagePanel::advPagePanel(QWidget* parent) : QStackedWidget(parent) {
    // Every change of the current page, whether from code or from the user, reaches Event_Change.
    connect(this, &QStackedWidget::currentChanged, this, [this](int index) { Event_Change(index); });
}

// When the header's selected page already carries this panel index, nothing is sent, so a change
// started by the header does not come back to it.
void advPagePanel::Event_Change(qint64 pageIndex) {
    if (Header && pageIndex != Header->Page_PageIndex(Header->Value())) {
        // The header ignores a key it does not know.
        Header->Value(Header->Page_KeyOfPageIndex(pageIndex));
    }
    if (OnPageChanged)
        OnPageChanged(this, pageIndex);
}

// ---------------------------------------------------------------- advPageHeader

advPageHeader::advPageHeader(QWidget* parent) : QWidget(parent) {
    // Default size; Init adjusts the line positions set below again.
    resize(550, 25);

    eoLineLeft = new cnvCanvas_Common(this);
    eoLineLeft->setObjectName(QStringLiteral("shpLineLeft"));
    eoLineLeft->setGeometry(0, 21, 5, 1);
    eoLineLeft->setEnabled(false);
    eoLineRight = new cnvCanvas_Common(this);
    eoLineRight->setObjectName(QStringLiteral("shpLineRight"));
    eoLineRight->setGeometry(280, 21, 270, 1);
    eoLineRight->setEnabled(false);

    // One button per possible page, all hidden until PageButtons_Reset shows those of the visible
    // area; button i stands for table row i.
    for (int i = 0; i < kMaxPages; ++i) {
        auto* button = new cnvPageButton(this);
        button->setObjectName(QStringLiteral("btnPageButtons"));
        button->setProperty("Index", i);
        button->setGeometry(i * 22, 0, 20, 20);
        button->MinWidth = 50;
        button->ButtonType = 0;
        button->hide();
        // The buttons report to the header through callbacks; OnCanSelect lets the window veto a
        // click.
        button->OnAction = [this](cnvPageButton* b) { btnPageButtons_OnAction(b); };
        button->OnCanSelect = [this](cnvPageButton* b, bool& allow) { btnPageButtons_OnCanSelect(b, allow); };
        eoButtons.append(button);
    }
    eoPrevious = new cnvPageButton(this);
    eoPrevious->setObjectName(QStringLiteral("btnScrolling_PreviousArea"));
    eoPrevious->setGeometry(0, 0, 20, 20);
    eoPrevious->hide();
    eoPrevious->OnAction = [this](cnvPageButton* b) { btnScrolling_PreviousArea_OnAction(b); };
    eoNext = new cnvPageButton(this);
    eoNext->setObjectName(QStringLiteral("btnScrolling_NextArea"));
    eoNext->setGeometry(0, 0, 20, 20);
    eoNext->hide();
    eoNext->OnAction = [this](cnvPageButton* b) { btnScrolling_NextArea_OnAction(b); };

    // The children open first, so that the header's Init overrides their defaults;
    // then the header opens: Init and an empty page table.
    eoLineLeft->Open();
    eoLineRight->Open();
    for (cnvPageButton* button : eoButtons)
        button->Open();
    eoPrevious->Open();
    eoNext->Open();
    // Clear is what sets ebHasTable; until it runs, Page_Add and the Enabled and Visible setters
    // do nothing.
    Init();
    Clear();
}

advPageHeader::~advPageHeader() { eoPagePanel = nullptr; }

// Null outside 0 to 14, which includes the position -1 used for no selection.
cnvPageButton* advPageHeader::btnPageButtons(qint64 index) const {
    return (index >= 0 && index < eoButtons.size()) ? eoButtons.at(index) : nullptr;
}

// First match by Variant equality; -1 when absent.
qint64 advPageHeader::PosOf(const QList<Variant>& list, const Variant& key) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i) == key)
            return i;
    }
    return -1;
}

// Searches from the end, so with a duplicate key the newest row wins; Page_Add relies on this to
// find the row it has just appended.
qint64 advPageHeader::PositionOfKey(const Variant& key) const {
    for (qsizetype i = eoPages.size() - 1; i >= 0; --i) {
        if (eoPages.at(i).Key == key)
            return i;
    }
    return -1;
}

Variant advPageHeader::KeyAt(qint64 position) const {
    if (position < 0 || position >= eoPages.size())
        return Variant();
    return eoPages.at(position).Key;
}

// Nil when no page is selected (position -1).
Variant advPageHeader::Value() const { return KeyAt(eiPageIndex_Sel); }

void advPageHeader::Value(const Variant& key) {
    const qint64 position = PositionOfKey(key);
    // Unknown, hidden or disabled keys are ignored, as is the key already selected; OnCanChange is
    // not asked.
    if (position >= 0 && Page_Visible(key) && Page_Enabled(key))
        PageButtons_Select(position, false);
}

Variant advPageHeader::LastValue() const { return KeyAt(eiPageIndex_Last); }

void advPageHeader::Pages(QStackedWidget* panel) {
    eoPagePanel = panel;
    // Only the program's own panel gets a back link; a plain QStackedWidget is switched by the
    // header but does not report its own changes.
    if (auto* own = qobject_cast<advPagePanel*>(panel))
        own->Header = this;
}

void advPageHeader::Page_Add(const Variant& key, const QString& caption, qint64 pageIndex, bool visible) {
    if (!ebHasTable)
        return;
    // The limit matches the number of tab buttons made in the constructor.
    if (Page_Count() >= kMaxPages) {
        // One page per tab button: no sixteenth.
        modLookMessages::MsgBox_Debug(QStringLiteral("Maximale Zahl von Tabs erreicht!"));
        return;
    }
    eoPages.append(PageRow{caption, key, QString(), Variant(), 0});
    // The panel index is set through the key after appending; this finds the new row because
    // PositionOfKey searches from the end.
    eoPages[PositionOfKey(key)].PageIndex = pageIndex;
    if (!visible)
        Page_Visible(key, false);
    PageButtons_Reset(0);
    // If the panel already shows this page's index, the new page becomes the selection.
    if (eoPagePanel && eoPagePanel->currentIndex() == Page_PageIndex(key))
        PageButtons_Select(PositionOfKey(key), false);
}

qint64 advPageHeader::Page_Count() const { return ebHasTable ? eoPages.size() : 0; }

void advPageHeader::Page_Delete(const Variant& key) {
    if (!ebHasTable)
        return;
    const qint64 position = PositionOfKey(key);
    if (position >= 0)
        eoPages.removeAt(position);
    // Rows after the removed one move down one position. The first visible, enabled page is then
    // selected, which does nothing when that position is already the selected one.
    SelectFirstVisiblePage();
    PageButtons_Reset(0);
}

QString advPageHeader::Page_Caption(const Variant& key) const {
    const qint64 position = PositionOfKey(key);
    return position >= 0 ? eoPages.at(position).Caption : QString();
}

void advPageHeader::Page_Caption(const Variant& key, const QString& caption) {
    const qint64 position = PositionOfKey(key);
    // A change only in letter case, e.g. "daten" for "Daten", is not applied.
    if (position < 0 || eoPages.at(position).Caption.compare(caption, Qt::CaseInsensitive) == 0)
        return;
    eoPages[position].Caption = caption;
    PageButtons_Reset(0);
    PageButtons_SetLines();
}

void advPageHeader::Page_Caption_Sign(const Variant& key, bool marked) {
    if (PositionOfKey(key) < 0)
        return;
    // The sign is two characters, hence chopped(2): "Adresse *" becomes "Adresse". A caption that
    // is already marked or unmarked is left alone.
    const QString sign = QStringLiteral(" *");
    const QString caption = Page_Caption(key);
    const bool hasSign = caption.endsWith(sign);
    if (hasSign && !marked)
        Page_Caption(key, caption.chopped(2));
    else if (!hasSign && marked)
        Page_Caption(key, caption + sign);
}

bool advPageHeader::Page_Enabled(const Variant& key) const {
    // An unknown key is neither enabled nor visible.
    return PositionOfKey(key) >= 0 && PosOf(eaPagesDisabled, key) < 0;
}

void advPageHeader::Page_Enabled(const Variant& key, bool enabled) {
    const qint64 position = PositionOfKey(key);
    // Nothing happens without a table, for an unknown key, or when the state would not change, so
    // this setter adds each key to the list at most once.
    if (!ebHasTable || position < 0 || enabled == Page_Enabled(key))
        return;
    if (enabled)
        eaPagesDisabled.removeAt(PosOf(eaPagesDisabled, key));
    else
        eaPagesDisabled.append(key);
    PageButtons_Assign(position);
    // Disabling the selected page moves the selection to the first visible, enabled page, if there
    // is one.
    if (!enabled && position == eiPageIndex_Sel)
        SelectFirstVisiblePage();
}

bool advPageHeader::Page_Visible(const Variant& key) const {
    return PositionOfKey(key) >= 0 && PosOf(eaPagesHidden, key) < 0;
}

void advPageHeader::Page_Visible(const Variant& key, bool visible) {
    const qint64 position = PositionOfKey(key);
    if (!ebHasTable || position < 0 || visible == Page_Visible(key))
        return;
    if (visible)
        eaPagesHidden.removeAt(PosOf(eaPagesHidden, key));
    else
        eaPagesHidden.append(key);
    // Hidden pages get no tab, so the row is laid out again from the first page.
    PageButtons_Reset(0);
    if (!visible && position == eiPageIndex_Sel)
        SelectFirstVisiblePage();
}

QString advPageHeader::Page_HelpTag(const Variant& key) const {
    const qint64 position = PositionOfKey(key);
    return position >= 0 ? eoPages.at(position).HelpTag : QString();
}

void advPageHeader::Page_HelpTag(const Variant& key, const QString& text) {
    const qint64 position = PositionOfKey(key);
    if (position < 0 || eoPages.at(position).HelpTag.compare(text, Qt::CaseInsensitive) == 0)
        return;
    eoPages[position].HelpTag = text;
    PageButtons_Assign(position);
}

Variant advPageHeader::Page_Tag(const Variant& key) const {
    const qint64 position = PositionOfKey(key);
    // An unknown key gives an empty-string Variant, not a nil one.
    return position >= 0 ? eoPages.at(position).PageTag : Variant(QString());
}

void advPageHeader::Page_Tag(const Variant& key, const Variant& tag) {
    const qint64 position = PositionOfKey(key);
    if (position >= 0 && !(eoPages.at(position).PageTag == tag))
        eoPages[position].PageTag = tag;
}

qint64 advPageHeader::Page_PageIndex(const Variant& key) const {
    const qint64 position = PositionOfKey(key);
    return position >= 0 ? eoPages.at(position).PageIndex : -1;
}

void advPageHeader::Page_PageIndex(const Variant& key, qint64 pageIndex) {
    const qint64 position = PositionOfKey(key);
    if (position >= 0)
        eoPages[position].PageIndex = pageIndex;
}

// Checked against the loaded list alone, not the table.
bool advPageHeader::Page_Loaded(const Variant& key) const { return PosOf(eaPagesLoaded, key) >= 0; }

void advPageHeader::Page_Loaded(const Variant& key, bool loaded) {
    if (loaded == Page_Loaded(key) || PositionOfKey(key) < 0)
        return;
    if (loaded)
        eaPagesLoaded.append(key);
    else
        eaPagesLoaded.removeAt(PosOf(eaPagesLoaded, key));
}

void advPageHeader::Page_Loaded_All(bool loaded) {
    // Marking all fills the list from the table in row order.
    eaPagesLoaded.clear();
    if (!loaded)
        return;
    for (const PageRow& row : eoPages)
        eaPagesLoaded.append(row.Key);
}

void advPageHeader::Page_ReLoad(const Variant& key, bool force) {
    // Only the selected page, or a forced one, is loaded at once. Any other page is marked
    // unloaded, so its next selection raises OnPageLoading.
    if (force || key == Value()) {
        if (OnPageLoading)
            OnPageLoading(this, key, Page_PageIndex(key));
        Page_Loaded(key, true);
    } else {
        Page_Loaded(key, false);
    }
}

Variant advPageHeader::Page_KeyOfNextPage(const Variant& key, qint64 offset) const {
    // Positions outside the table give nil.
    return KeyAt(PositionOfKey(key) + offset);
}

Variant advPageHeader::Page_KeyOfPageIndex(qint64 pageIndex) const {
    // The first row with this panel index wins; nil when no row has it.
    for (const PageRow& row : eoPages) {
        if (row.PageIndex == pageIndex)
            return row.Key;
    }
    return Variant();
}

void advPageHeader::SelectFirstVisiblePage() {
    // Goes in table order, not tab order; nothing changes when no page is both visible and
    // enabled.
    for (qsizetype i = 0; i < eoPages.size(); ++i) {
        const Variant key = eoPages.at(i).Key;
        if (Page_Visible(key) && Page_Enabled(key)) {
            PageButtons_Select(i, false);
            return;
        }
    }
}

void advPageHeader::Update_Start(bool keepLoading) {
    // Brackets nest: only the outermost Update_Start clears the pending selection and, with
    // keepLoading false, switches loading off.
    if (eiUpdateCounter == 0) {
        eiUpdateSelectIndex = -1;
        if (!keepLoading)
            Page_Loaded_Active = false;
    }
    ++eiUpdateCounter;
}

void advPageHeader::Update_Stop() {
    --eiUpdateCounter;
    // Only the outermost Update_Stop replays the deferred work; an unmatched call replays too and
    // then resets the counter to 0.
    if (eiUpdateCounter > 0)
        return;
    if (ebUpdateButtonsResetNeeded)
        PageButtons_Reset(0);
    if (eiUpdateSelectIndex == -1) {
        if (ebUpdateSetLinesNeeded)
            PageButtons_SetLines();
    } else {
        // force is needed because the deferred selection already set eiPageIndex_Sel to this
        // position. Loading is still off here when the bracket began with keepLoading false, so
        // OnChanged is raised but the page is not loaded.
        PageButtons_Select(eiUpdateSelectIndex, true);
    }
    eiUpdateCounter = 0;
    ebUpdateButtonsResetNeeded = false;
    eiUpdateSelectIndex = -1;
    // Loading is switched on after every outermost bracket, whatever it was before Update_Start.
    Page_Loaded_Active = true;
}

void advPageHeader::Init() {
    // The lines sit at y 20, directly under the 20-high buttons; the left line takes the right
    // line's y and height.
    eoLineRight->move(eoLineRight->x(), 20);
    eoLineRight->resize(eoLineRight->width(), 1);
    eoLineLeft->setGeometry(eoLineLeft->x(), eoLineRight->y(), eoLineLeft->width(), eoLineRight->height());
    eoLineLeft->Line_TopVisible = true;
    eoLineRight->Line_TopVisible = true;
    eoLineLeft->Line_Color(modColors::Color_Tab_LineColor(true));
    eoLineRight->Line_Color(modColors::Color_Tab_LineColor(true));

    eoPrevious->MinWidth = 10;
    eoPrevious->Caption(QStringLiteral("<"));
    eoPrevious->HelpTag(QStringLiteral("Vorangehende Register anzeigen."));
    eoPrevious->ButtonType = cnvPageButton::kScrollButton;
    eoNext->MinWidth = 10;
    eoNext->Caption(QStringLiteral(">"));
    eoNext->HelpTag(QStringLiteral("Weitere Register anzeigen."));
    eoNext->ButtonType = cnvPageButton::kScrollButton;
}

void advPageHeader::Clear() {
    ebHasTable = true;
    eoPages.clear();
    eiPageIndex_Sel = -1;
    eiPageIndex_Last = -1;
    eaPagesDisabled.clear();
    eaPagesHidden.clear();
    eaPagesLoaded.clear();
    // With no selection, the underline runs from x 0 across the whole width.
    PageButtons_SetLines();
}

void advPageHeader::PageButtons_Select(qint64 position, bool force) {
    // Out-of-range positions are ignored, including -1 from a scroll button with nothing to show;
    // reselecting the current position needs force.
    if (position < 0 || position >= Page_Count() || (position == eiPageIndex_Sel && !force))
        return;
    const Variant key = KeyAt(position);
    qint64 pageIndex = eoPages.at(position).PageIndex;
    // OnGetPage may change the panel index for this selection only; the table keeps its stored
    // index.
    if (OnGetPage)
        OnGetPage(this, key, pageIndex);

    cnvPageButton* button = btnPageButtons(position);
    // When a visible page's button is outside the shown area, the area that holds it is laid out
    // first.
    if (button && button->isHidden() && Page_Visible(key))
        PageButtons_Reset(position);

    const qint64 previous = eiPageIndex_Sel;
    eiPageIndex_Last = previous;
    eiPageIndex_Sel = position;
    if (previous >= 0 && previous != position) {
        if (cnvPageButton* old = btnPageButtons(previous))
            old->Selected(false);
    }
    if (button && !button->Selected())
        button->Selected(true);

    // Inside an Update bracket the buttons change at once, but the underline, loading, panel
    // switch and OnChanged wait for Update_Stop, which selects the remembered position again.
    if (eiUpdateCounter > 0) {
        eiUpdateSelectIndex = position;
        return;
    }
    PageButtons_SetLines();
    // On the first visit OnPageLoading is raised once; the key then counts as loaded until
    // Page_ReLoad or Page_Loaded clears it.
    if (Page_Loaded_Active && !Page_Loaded(key)) {
        if (OnPageLoading)
            OnPageLoading(this, key, pageIndex);
        Page_Loaded(key, true);
    }
    // The panel is only set to an existing page different from its current one.
    if (eoPagePanel && pageIndex >= 0 && pageIndex < eoPagePanel->count() &&
        eoPagePanel->currentIndex() != pageIndex)
        eoPagePanel->setCurrentIndex(int(pageIndex));
    if (OnChanged)
        OnChanged(this, key, pageIndex);
}

void advPageHeader::PageButtons_Assign(qint64 position) {
    cnvPageButton* button = btnPageButtons(position);
    if (!button || position >= eoPages.size())
        return;
    const PageRow& row = eoPages.at(position);
    // Caption and help text are only pushed when they differ beyond letter case; the enabled state
    // follows the disabled list.
    if (button->Caption().compare(row.Caption, Qt::CaseInsensitive) != 0)
        button->Caption(row.Caption);
    if (button->HelpTag().compare(row.HelpTag, Qt::CaseInsensitive) != 0)
        button->HelpTag(row.HelpTag);
    const bool enabled = Page_Enabled(row.Key);
    // isEnabledTo(this) looks at the button's own state without regard to whether the header
    // itself is disabled.
    if (button->isEnabledTo(this) != enabled)
        button->setEnabled(enabled);
}

// Splits the visible tabs into areas that fit the width and returns the area holding target, with
// previous set to the last page before it and next to the first page after it. Example: width 300,
// DeltaLeft 5, tabs with a step of 62 and scroll buttons 20 wide. The limit is 269, and right
// reaches 67, 129, 191, 253, then 315 at page 4. For target 0, the result is {0,1,2,3} with next
// 4; for target 5, page 4 starts an area with previous 3.
QList<qint64> advPageHeader::PageButtons_GetArea(qint64 target, qint64& previous, qint64& next) {
    previous = -1;
    next = -1;
    QList<qint64> area;
    qint64 right = DeltaLeft;
    const qint64 last = Page_Count() - 1;
    for (qint64 i = 0; i <= last && i < kMaxPages; ++i) {
        const PageRow& row = eoPages.at(i);
        if (!row.Caption.isEmpty())
            PageButtons_Assign(i);
        // Hidden pages and pages without a caption get no tab and take no room.
        if (!Page_Visible(row.Key) || row.Caption.isEmpty())
            continue;  // no tab for this page
        // The room is the width less both margins, less the previous button once an earlier area
        // exists, and less the next button unless this is the last page.
        qint64 limit = width() - DeltaLeft - 4;
        if (previous >= 0)
            limit -= eoPrevious->width() + 2;
        if (i != last)
            limit -= eoNext->width() + 2;
        const qint64 step = eoButtons.at(i)->width() + 2;
        right += step;
        // On overflow, the area containing the target is returned with next set. Otherwise that
        // area ends, its last page becomes the previous target, and a new area starts with this
        // page.
        if (right > limit) {
            if (area.contains(target)) {
                next = i;
                return area;
            }
            if (!area.isEmpty())
                previous = area.last();
            area.clear();
            right = DeltaLeft + step;
        }
        area.append(i);
    }
    // Reached when the last area fits, so next stays -1; a target found in no area also gets the
    // last area.
    return area;
}

void advPageHeader::PageButtons_Reset(qint64 target) {
    // Deferred inside an Update bracket; the target is not kept, so Update_Stop lays out from the
    // first page.
    if (eiUpdateCounter > 0) {
        ebUpdateButtonsResetNeeded = true;
        return;
    }
    qint64 previous = -1;
    qint64 next = -1;
    const QList<qint64> area = PageButtons_GetArea(target, previous, next);

    qint64 x = DeltaLeft;
    eoPrevious->move(int(x), eoPrevious->y());
    eoPrevious->setVisible(previous >= 0);
    // The scroll buttons carry their target positions in Tag, -1 when hidden, which
    // PageButtons_Select ignores.
    eoPrevious->Tag = Variant(previous);
    if (previous >= 0)
        x = eoPrevious->x() + eoPrevious->width() + 2;

    for (qsizetype i = 0; i < eoButtons.size(); ++i) {
        cnvPageButton* button = eoButtons.at(i);
        const bool shown = area.contains(i);
        if (button->isHidden() == shown)
            button->setVisible(shown);
        // Hidden buttons are still moved to the running x but do not advance it.
        if (button->x() != x)
            button->move(int(x), button->y());
        if (shown)
            x = button->x() + button->width() + 2;
    }

    eoNext->move(int(x), eoNext->y());
    eoNext->setVisible(next >= 0);
    eoNext->Tag = Variant(next);
    // Only marks the underline as needing a redraw.
    ebUpdateSetLinesNeeded = true;
}

void advPageHeader::PageButtons_SetLines() {
    if (eiUpdateCounter > 0) {
        ebUpdateSetLinesNeeded = true;
        return;
    }
    if (eiPageIndex_Sel == -1) {
        if (eoLineRight->x() != 0)
            eoLineRight->move(0, eoLineRight->y());
    } else if (cnvPageButton* selected = btnPageButtons(eiPageIndex_Sel)) {
        if (eoLineLeft->width() != selected->x() + 1)
            eoLineLeft->resize(selected->x() + 1, eoLineLeft->height());
        // A selected tab that is scrolled away makes the right line start at its x.
        const int left = selected->isHidden() ? selected->x() : selected->x() + selected->width() - 1;
        if (eoLineRight->x() != left)
            eoLineRight->move(left, eoLineRight->y());
    }
    const int rightWidth = width() - eoLineRight->x();
    if (eoLineRight->width() != rightWidth)
        eoLineRight->resize(rightWidth, eoLineRight->height());
    ebUpdateSetLinesNeeded = false;
}

void advPageHeader::btnPageButtons_OnAction(cnvPageButton* button) {
    // The button's list index is the page position.
    PageButtons_Select(eoButtons.indexOf(button), false);
}

void advPageHeader::btnPageButtons_OnCanSelect(cnvPageButton* button, bool& allow) {
    const Variant requested = KeyAt(eoButtons.indexOf(button));
    // The window gets the current and the requested key and may clear allow.
    if (OnCanChange)
        OnCanChange(this, Value(), requested, allow);
}

void advPageHeader::btnScrolling_NextArea_OnAction(cnvPageButton* button) {
    // Tag holds the first page of the next area; since that page's button is hidden, selecting it
    // lays out its area.
    PageButtons_Select(button->Tag.Int64Value(), false);
}

void advPageHeader::btnScrolling_PreviousArea_OnAction(cnvPageButton* button) {
    // Tag holds the last page of the preceding area.
    PageButtons_Select(button->Tag.Int64Value(), false);
}

void advPageHeader::Event_Resized() {
    // The row is laid out again from the first page; the underline is not redrawn here.
    if (isVisible() && isEnabled() && AnchoredLeftRight && Page_Count() >= 1)
        PageButtons_Reset(0);
}

void advPageHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!eoLineRight)
        return;
    // shpLineRight is anchored left and right: its right end follows the header's.
    const int rightWidth = width() - eoLineRight->x();
    // Only positive widths are applied.
    if (rightWidth > 0 && eoLineRight->width() != rightWidth)
        eoLineRight->resize(rightWidth, eoLineRight->height());
    Event_Resized();
}
