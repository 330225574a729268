#pragma once

#include "core/values/Variant.h"

#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <QWidget>
#include <functional>

class advPageHeader;
class cnvCanvas_Common;
class cnvPageButton;

// The program's page panel that keeps a linked page header in step: whenever
// its page changes (by whatever means) it selects the header's page of that
// panel page, then raises OnPageChanged.
class advPagePanel : public QStackedWidget {
    Q_OBJECT

public:
    explicit advPagePanel(QWidget* parent = nullptr);

    // Set by the header when the header's Pages is assigned this panel.
    QPointer<advPageHeader> Header;

    std::function<void(advPagePanel*, qint64 pageIndex)> OnPageChanged;

    virtual void Event_Change(qint64 pageIndex);
};

// A row of tab buttons above a page panel (a QStackedWidget) that switches the
// panel's pages. Pages are added by key (a Variant), caption and panel index and
// then addressed by key; at most 15 pages. The header keeps the selected page,
// the disabled, hidden and loaded pages, and raises OnCanChange (clicks only),
// OnGetPage, OnPageLoading (first visit) and OnChanged around every page change.
// Events without a handler leave their by-reference arguments unchanged.
class advPageHeader : public QWidget {
    Q_OBJECT

public:
    explicit advPageHeader(QWidget* parent = nullptr);
    ~advPageHeader() override;

    static constexpr int kMaxPages = 15;

    // Design-time properties.
    qint64 DeltaLeft = 5;            // left margin of the tab row
    bool Page_Loaded_Active = true;  // while false, selections load nothing
    bool AnchoredLeftRight = true;   // a resize re-lays the row only when true
    Variant Tag;

    // Events raised to the window.
    std::function<void(advPageHeader*, const Variant& current, const Variant& requested, bool& allow)> OnCanChange;
    std::function<void(advPageHeader*, const Variant& key, qint64& pageIndex)> OnGetPage;
    std::function<void(advPageHeader*, const Variant& key, qint64 pageIndex)> OnPageLoading;
    std::function<void(advPageHeader*, const Variant& key, qint64 pageIndex)> OnChanged;

    // The key of the selected page (nil when none); assigning selects a known,
    // visible and enabled page without asking OnCanChange.
    Variant Value() const;
    void Value(const Variant& key);
    Variant LastValue() const;
    QStackedWidget* Pages() const { return eoPagePanel; }
    // Links the panel; an advPagePanel gets this header as its Header.
    void Pages(QStackedWidget* panel);

    // Adds a page; the sixteenth is refused with "Maximale Zahl von Tabs erreicht!".
    virtual void Page_Add(const Variant& key, const QString& caption, qint64 pageIndex, bool visible = true);
    virtual qint64 Page_Count() const;
    virtual void Page_Delete(const Variant& key);
    virtual QString Page_Caption(const Variant& key) const;
    virtual void Page_Caption(const Variant& key, const QString& caption);
    // Appends or removes the trailing " *".
    virtual void Page_Caption_Sign(const Variant& key, bool marked);
    virtual bool Page_Enabled(const Variant& key) const;
    virtual void Page_Enabled(const Variant& key, bool enabled);
    virtual bool Page_Visible(const Variant& key) const;
    virtual void Page_Visible(const Variant& key, bool visible);
    virtual QString Page_HelpTag(const Variant& key) const;
    virtual void Page_HelpTag(const Variant& key, const QString& text);
    virtual Variant Page_Tag(const Variant& key) const;
    virtual void Page_Tag(const Variant& key, const Variant& tag);
    virtual qint64 Page_PageIndex(const Variant& key) const;
    virtual void Page_PageIndex(const Variant& key, qint64 pageIndex);
    virtual bool Page_Loaded(const Variant& key) const;
    virtual void Page_Loaded(const Variant& key, bool loaded);
    virtual void Page_Loaded_All(bool loaded);
    virtual void Page_ReLoad(const Variant& key, bool force);
    virtual Variant Page_KeyOfNextPage(const Variant& key, qint64 offset) const;
    virtual Variant Page_KeyOfPageIndex(qint64 pageIndex) const;
    void SelectFirstVisiblePage();

    // Defers re-layout and selection; keepLoading false suppresses loading for the bracket.
    virtual void Update_Start(bool keepLoading);
    virtual void Update_Stop();

    virtual void Init();
    // A new, empty page table; no selection; the tabs are left as they are.
    virtual void Clear();

    // The tab row.
    cnvCanvas_Common* shpLineLeft() const { return eoLineLeft; }
    cnvCanvas_Common* shpLineRight() const { return eoLineRight; }
    cnvPageButton* btnPageButtons(qint64 index) const;
    cnvPageButton* btnScrolling_PreviousArea() const { return eoPrevious; }
    cnvPageButton* btnScrolling_NextArea() const { return eoNext; }

    // The one road of every page change.
    virtual void PageButtons_Select(qint64 position, bool force);
    virtual void PageButtons_Reset(qint64 position);
    virtual QList<qint64> PageButtons_GetArea(qint64 position, qint64& previous, qint64& next);
    void PageButtons_Assign(qint64 position);
    void PageButtons_SetLines();

    virtual void btnPageButtons_OnAction(cnvPageButton* button);
    virtual void btnPageButtons_OnCanSelect(cnvPageButton* button, bool& allow);
    virtual void btnScrolling_NextArea_OnAction(cnvPageButton* button);
    virtual void btnScrolling_PreviousArea_OnAction(cnvPageButton* button);

protected:
    virtual void Event_Resized();
    void resizeEvent(QResizeEvent* event) override;

private:
    struct PageRow {
        QString Caption;   // name
        Variant Key;       // value
        QString HelpTag;   // Text
        Variant PageTag;   // Variant
        qint64 PageIndex;  // Tag
    };

    qint64 PositionOfKey(const Variant& key) const;
    Variant KeyAt(qint64 position) const;
    static qint64 PosOf(const QList<Variant>& list, const Variant& key);

    QList<Variant> eaPagesDisabled;
    QList<Variant> eaPagesHidden;
    QList<Variant> eaPagesLoaded;
    bool ebUpdateButtonsResetNeeded = false;
    bool ebUpdateSetLinesNeeded = false;
    qint64 eiPageIndex_Last = -1;
    qint64 eiPageIndex_Sel = -1;
    qint64 eiUpdateCounter = 0;
    qint64 eiUpdateSelectIndex = -1;
    QPointer<QStackedWidget> eoPagePanel;
    bool ebHasTable = false;
    QList<PageRow> eoPages;

    cnvCanvas_Common* eoLineLeft = nullptr;
    cnvCanvas_Common* eoLineRight = nullptr;
    QList<cnvPageButton*> eoButtons;
    cnvPageButton* eoPrevious = nullptr;
    cnvPageButton* eoNext = nullptr;
};
