// The page header: page table, selection events, suspension, the tab row and the linked page panel.
#include "ui/look/LookMessages.h"
#include "ui/look/advPageHeader.h"
#include "ui/look/cnvCanvas_Common.h"
#include "ui/look/cnvPageButton.h"

#include <QLabel>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Fixed caption widths: "A" 90, "B" 100, "C" 110, "D" 70 (with the 20 of margin),
// "<" and ">" 27, anything else 10 per character + 20.
qint64 FixedMeasure(const QString& caption) {
    // Captions not listed fall back to 10 per character; for example "abcdef" measures 60 and its
    // button is 80 wide.
    static const QHash<QString, qint64> widths{{"A", 70}, {"B", 80}, {"C", 90}, {"D", 50}, {"<", 7}, {">", 7}};
    return widths.value(caption, qint64(caption.size()) * 10);
}

class PageHeaderTest : public ::testing::Test {
protected:
    // Each test starts with a header and a four-page panel in one window; the handlers write every
    // event to esLog in order, so tests can compare the exact sequence of CanChange, GetPage,
    // Loading, panel Switch and Changed.
    void SetUp() override {
        cnvPageButton::SetCaptionMeasure(FixedMeasure);
        // Debug messages are collected instead of shown; the previous handler is kept and put back
        // in TearDown.
        eoPrevious = modLookMessages::SetDebugMessageHandler([this](const QString& text) { esMessages << text; });
        eoHeader = new advPageHeader(&eoWindow);
        eoPanel = new advPagePanel(&eoWindow);
        for (int i = 0; i < 4; ++i)
            eoPanel->addWidget(new QLabel(QString::number(i)));
        // OnCanChange answers with ebAllow, so a test can refuse a change.
        eoHeader->OnCanChange = [this](advPageHeader*, const Variant& current, const Variant& requested, bool& allow) {
            esLog << QStringLiteral("CanChange %1>%2").arg(current.StringValue(), requested.StringValue());
            allow = ebAllow;
        };
        // OnGetPage logs the page index the header proposes; a non-negative eiIndexOverride
        // replaces it and redirects the panel.
        eoHeader->OnGetPage = [this](advPageHeader*, const Variant& key, qint64& index) {
            esLog << QStringLiteral("GetPage %1 %2").arg(key.StringValue()).arg(index);
            if (eiIndexOverride >= 0)
                index = eiIndexOverride;
        };
        eoHeader->OnPageLoading = [this](advPageHeader*, const Variant& key, qint64 index) {
            esLog << QStringLiteral("Loading %1 %2").arg(key.StringValue()).arg(index);
        };
        eoHeader->OnChanged = [this](advPageHeader*, const Variant& key, qint64 index) {
            esLog << QStringLiteral("Changed %1 %2").arg(key.StringValue()).arg(index);
        };
        // The panel's own signal shows when the visible page really switches, because
        // QStackedWidget emits it only when the index changes.
        QObject::connect(eoPanel, &QStackedWidget::currentChanged,
                         [this](int index) { esLog << QStringLiteral("Switch %1").arg(index); });
    }
    void TearDown() override {
        cnvPageButton::SetCaptionMeasure(nullptr);
        modLookMessages::SetDebugMessageHandler(eoPrevious);
    }

    // The main window's way: four pages inside one suspension.
    void BuildFour() {
        // The pages are added between Update_Start and Update_Stop; the log shows the first page
        // is selected once the suspension ends, and with true it is also loaded.
        eoHeader->Update_Start(true);
        eoHeader->DeltaLeft = 20;
        eoHeader->Clear();
        eoHeader->Pages(eoPanel);
        eoHeader->Page_Add("a", "A", 0);
        eoHeader->Page_Add("b", "B", 1);
        eoHeader->Page_Add("c", "C", 2);
        eoHeader->Page_Add("d", "D", 3);
        eoHeader->Update_Stop();
    }

    QWidget eoWindow;
    advPageHeader* eoHeader = nullptr;
    advPagePanel* eoPanel = nullptr;
    QStringList esLog;
    QStringList esMessages;
    bool ebAllow = true;
    qint64 eiIndexOverride = -1;
    modLookMessages::Handler eoPrevious;
};

}  // namespace

// The header is 300 wide with DeltaLeft 20, and buttons are laid out with 2 pixels between them: A
// at 20, B at 20 + 90 + 2 = 112, and C would span 214 to 324, past 300. So the first area holds
// pages 0 and 1, and ">" takes C's place.
TEST_F(PageHeaderTest, FittingExample) {
    eoHeader->resize(300, 25);
    BuildFour();
    EXPECT_EQ(eoHeader->btnScrolling_NextArea()->width(), 27);
    EXPECT_EQ(eoHeader->btnPageButtons(2)->width(), 110);

    qint64 previous = 0, next = 0;
    EXPECT_EQ(eoHeader->PageButtons_GetArea(0, previous, next), (QList<qint64>{0, 1}));
    EXPECT_EQ(previous, -1);
    EXPECT_EQ(next, 2);
    EXPECT_EQ(eoHeader->btnPageButtons(0)->x(), 20);
    EXPECT_EQ(eoHeader->btnPageButtons(1)->x(), 112);
    EXPECT_TRUE(eoHeader->btnPageButtons(2)->isHidden());
    EXPECT_EQ(eoHeader->btnPageButtons(2)->x(), 214);
    EXPECT_FALSE(eoHeader->btnScrolling_NextArea()->isHidden());
    EXPECT_EQ(eoHeader->btnScrolling_NextArea()->x(), 214);
    // The Tag of ">" holds the first page index of the next area, and its click selects that page.
    EXPECT_EQ(eoHeader->btnScrolling_NextArea()->Tag.Int64Value(), 2);
    EXPECT_TRUE(eoHeader->btnScrolling_PreviousArea()->isHidden());

    // The area starting at page 2 has a previous area starting at 1 and no next area.
    EXPECT_EQ(eoHeader->PageButtons_GetArea(2, previous, next), (QList<qint64>{2, 3}));
    EXPECT_EQ(previous, 1);
    EXPECT_EQ(next, -1);
    eoHeader->PageButtons_Reset(2);
    // Shown from page 2: "<" sits at DeltaLeft 20 and is 27 wide, so C starts at 20 + 27 + 2 = 49
    // and D at 49 + 110 + 2 = 161; "<" carries Tag 1.
    EXPECT_FALSE(eoHeader->btnScrolling_PreviousArea()->isHidden());
    EXPECT_EQ(eoHeader->btnScrolling_PreviousArea()->x(), 20);
    EXPECT_EQ(eoHeader->btnScrolling_PreviousArea()->Tag.Int64Value(), 1);
    EXPECT_EQ(eoHeader->btnPageButtons(0)->x(), 49);
    // Buttons outside the shown area are hidden but still moved to the area's start.
    EXPECT_TRUE(eoHeader->btnPageButtons(0)->isHidden());
    EXPECT_EQ(eoHeader->btnPageButtons(2)->x(), 49);
    EXPECT_EQ(eoHeader->btnPageButtons(3)->x(), 161);
    EXPECT_TRUE(eoHeader->btnScrolling_NextArea()->isHidden());
    // ">" is placed after D at 161 + 70 + 2 = 233, but stays hidden because no area follows.
    EXPECT_EQ(eoHeader->btnScrolling_NextArea()->x(), 233);

    // ">" and "<" select across areas without asking OnCanChange.
    eoHeader->PageButtons_Reset(0);
    esLog.clear();
    // Scroll buttons select directly without OnCanChange, and the newly selected page's button
    // becomes visible.
    eoHeader->btnScrolling_NextArea()->Event_MouseUp(1, 1);
    EXPECT_EQ(eoHeader->Value().StringValue(), "c");
    EXPECT_FALSE(esLog.join(",").contains("CanChange"));
    EXPECT_FALSE(eoHeader->btnPageButtons(2)->isHidden());
    eoHeader->btnScrolling_PreviousArea()->Event_MouseUp(1, 1);
    EXPECT_EQ(eoHeader->Value().StringValue(), "b");
}

// With 600 pixels every page fits, so neither scroll button shows.
TEST_F(PageHeaderTest, AllFitOneAreaAndHiddenPagesCloseUp) {
    eoHeader->resize(600, 25);
    eoHeader->DeltaLeft = 5;
    // Before the first reset ">" is still at 0; PageButtons_Reset places it at DeltaLeft even when
    // there are no pages.
    EXPECT_EQ(eoHeader->btnScrolling_NextArea()->x(), 0);
    eoHeader->PageButtons_Reset(0);
    EXPECT_EQ(eoHeader->btnScrolling_NextArea()->x(), 5);  // no pages: ">" at DeltaLeft
    EXPECT_TRUE(eoHeader->btnScrolling_NextArea()->isHidden());
    eoHeader->Page_Add("a", "A", 0);
    // A page added invisible takes no room, so C follows A directly at 5 + 90 + 2 = 97.
    eoHeader->Page_Add("b", "B", 1, false);
    eoHeader->Page_Add("c", "C", 2);
    EXPECT_EQ(eoHeader->btnPageButtons(0)->x(), 5);
    EXPECT_TRUE(eoHeader->btnPageButtons(1)->isHidden());
    EXPECT_EQ(eoHeader->btnPageButtons(2)->x(), 5 + 90 + 2);
    EXPECT_TRUE(eoHeader->btnScrolling_NextArea()->isHidden());
    EXPECT_TRUE(eoHeader->btnScrolling_PreviousArea()->isHidden());
}

// The header holds at most 15 pages; the sixteenth is dropped and reported through the debug
// message handler.
TEST_F(PageHeaderTest, SixteenthPageRefused) {
    for (int i = 0; i < 15; ++i)
        eoHeader->Page_Add(QString::number(i), QStringLiteral("P%1").arg(i), i);
    EXPECT_TRUE(esMessages.isEmpty());
    eoHeader->Page_Add("16", "P16", 16);
    EXPECT_EQ(eoHeader->Page_Count(), 15);
    EXPECT_EQ(esMessages, QStringList{"Maximale Zahl von Tabs erreicht!"});
}

// 550 pixels hold all four buttons: 20 + 90 + 2 + 100 + 2 + 110 + 2 + 70 = 396.
TEST_F(PageHeaderTest, BuildInsideSuspensionAndClickOrder) {
    eoHeader->resize(550, 25);
    BuildFour();
    // Ending the suspension selects the first page: OnGetPage is asked twice and the page loads
    // once; no Switch is logged because the panel already shows index 0.
    EXPECT_EQ(esLog, (QStringList{"GetPage a 0", "GetPage a 0", "Loading a 0", "Changed a 0"}));
    EXPECT_EQ(eoHeader->Value().StringValue(), "a");
    EXPECT_TRUE(eoHeader->Page_Loaded_Active);

    esLog.clear();
    // A click runs OnCanChange, then OnGetPage, then OnPageLoading on the page's first visit, then
    // the panel switch and finally OnChanged; LastValue keeps the page that was left.
    eoHeader->btnPageButtons(1)->Event_MouseUp(5, 5);
    EXPECT_EQ(esLog, (QStringList{"CanChange a>b", "GetPage b 1", "Loading b 1", "Switch 1", "Changed b 1"}));
    EXPECT_EQ(eoHeader->LastValue().StringValue(), "a");

    // Second visit: no loading. Refused change: nothing else.
    esLog.clear();
    eoHeader->btnPageButtons(0)->Event_MouseUp(5, 5);
    // A page that is already loaded is not loaded again.
    EXPECT_EQ(esLog, (QStringList{"CanChange b>a", "GetPage a 0", "Switch 0", "Changed a 0"}));
    esLog.clear();
    ebAllow = false;
    // A refused change logs only CanChange; the selection and the button states stay on "a".
    eoHeader->btnPageButtons(2)->Event_MouseUp(5, 5);
    EXPECT_EQ(esLog, (QStringList{"CanChange a>c"}));
    EXPECT_EQ(eoHeader->Value().StringValue(), "a");
    EXPECT_TRUE(eoHeader->btnPageButtons(0)->Selected());
    EXPECT_FALSE(eoHeader->btnPageButtons(2)->Selected());

    // A reload request from another page loads again at the next visit.
    ebAllow = true;
    // Page_ReLoad marks "b" to load again; setting Value by code skips OnCanChange but still runs
    // the load.
    eoHeader->Page_ReLoad("b", false);
    esLog.clear();
    eoHeader->Value("b");
    EXPECT_EQ(esLog, (QStringList{"GetPage b 1", "Loading b 1", "Switch 1", "Changed b 1"}));
    esLog.clear();
    // Selecting the current page again, or an unknown key, logs nothing.
    eoHeader->Value("b");
    eoHeader->Value("zz");
    EXPECT_TRUE(esLog.isEmpty());

    // The window's index for this selection only.
    eiIndexOverride = 3;
    eoHeader->Value("c");
    EXPECT_EQ(eoPanel->currentIndex(), 3);
    EXPECT_EQ(eoHeader->Page_PageIndex("c"), 2);
    EXPECT_TRUE(esLog.contains("Changed c 3"));
}

TEST_F(PageHeaderTest, SuspensionWithoutLoading) {
    eoHeader->Pages(eoPanel);
    eoHeader->Page_Add("a", "A", 0);
    eoHeader->Page_Add("b", "B", 1);
    esLog.clear();
    // Update_Start(false) selects without loading: "b" is shown and reported, but Page_Loaded("b")
    // stays false even though Page_Loaded_Active is true.
    eoHeader->Update_Start(false);
    eoHeader->Value("b");
    eoHeader->Update_Stop();
    // Inside the suspension OnGetPage runs twice, while the panel switches and OnChanged fires
    // only once.
    EXPECT_EQ(esLog, (QStringList{"GetPage b 1", "GetPage b 1", "Switch 1", "Changed b 1"}));
    EXPECT_FALSE(eoHeader->Page_Loaded("b"));
    EXPECT_TRUE(eoHeader->Page_Loaded_Active);
    EXPECT_EQ(eoHeader->LastValue().StringValue(), "b");  // forced re-selection
}

// Two lines run along the header at y 20; with no selection the right line spans the full width.
TEST_F(PageHeaderTest, LinesUnderTheSelectedTab) {
    eoWindow.show();
    eoHeader->resize(400, 25);
    EXPECT_EQ(eoHeader->shpLineRight()->x(), 0);
    EXPECT_EQ(eoHeader->shpLineRight()->width(), 400);
    EXPECT_EQ(eoHeader->shpLineRight()->y(), 20);
    EXPECT_EQ(eoHeader->shpLineLeft()->y(), 20);
    EXPECT_EQ(eoHeader->shpLineLeft()->Line_Color(), Color(160, 160, 160));
    eoHeader->DeltaLeft = 20;
    // Selecting an 80-wide tab at DeltaLeft 20 opens a gap under it. The left line is 21 wide and
    // reaches one pixel into the tab. The right line starts at 20 + 80 - 1 = 99 and is 301 wide.
    eoHeader->Page_Add("x", "abcdef", 0);  // 60 + 20 = 80 wide
    eoHeader->Value("x");
    EXPECT_EQ(eoHeader->shpLineLeft()->width(), 21);
    EXPECT_EQ(eoHeader->shpLineRight()->x(), 99);
    EXPECT_EQ(eoHeader->shpLineRight()->width(), 400 - 99);
}

TEST_F(PageHeaderTest, StatesAndKeys) {
    BuildFour();
    // Disabling or hiding the selected page moves the selection to the next usable page: first "a"
    // to "b", then "b" to "c".
    eoHeader->Page_Enabled("a", false);
    EXPECT_EQ(eoHeader->Value().StringValue(), "b");  // disabling the selected page
    EXPECT_FALSE(eoHeader->btnPageButtons(0)->isEnabledTo(eoHeader));
    eoHeader->Page_Visible("b", false);
    EXPECT_EQ(eoHeader->Value().StringValue(), "c");
    esLog.clear();
    // Value ignores disabled and hidden pages and raises no event.
    eoHeader->Value("a");
    eoHeader->Value("b");
    EXPECT_TRUE(esLog.isEmpty());

    // The " *" sign is added only once however often it is set, and removing it restores the plain
    // caption on the button too.
    eoHeader->Page_Caption_Sign("c", true);
    eoHeader->Page_Caption_Sign("c", true);
    EXPECT_EQ(eoHeader->Page_Caption("c"), "C *");
    eoHeader->Page_Caption_Sign("c", false);
    EXPECT_EQ(eoHeader->Page_Caption("c"), "C");
    EXPECT_EQ(eoHeader->btnPageButtons(2)->Caption(), "C");

    // Stepping past the last page or before the first gives nil; an unknown key with step 1 gives
    // the first page.
    EXPECT_TRUE(eoHeader->Page_KeyOfNextPage("d", 1).IsNil());
    EXPECT_TRUE(eoHeader->Page_KeyOfNextPage("a", -1).IsNil());
    EXPECT_EQ(eoHeader->Page_KeyOfNextPage("zz", 1).StringValue(), "a");
    // Unknown keys give a text Variant as tag and -1 as page index.
    EXPECT_EQ(eoHeader->Page_Tag("zz").Kind(), Variant::TypeText);
    EXPECT_EQ(eoHeader->Page_PageIndex("zz"), -1);
    eoHeader->Page_HelpTag("d", "Hilfe");
    EXPECT_EQ(eoHeader->btnPageButtons(3)->HelpTag(), "Hilfe");

    // Two rows with one key: the later row answers; the first row holding an index answers that index.
    eoHeader->Page_Add("d", "D2", 2);
    EXPECT_EQ(eoHeader->Page_Caption("d"), "D2");
    EXPECT_EQ(eoHeader->Page_KeyOfPageIndex(2).StringValue(), "c");

    // Clear drops all rows and resets both the current and the last value to nil.
    eoHeader->Clear();
    EXPECT_TRUE(eoHeader->Value().IsNil());
    EXPECT_TRUE(eoHeader->LastValue().IsNil());
    EXPECT_EQ(eoHeader->Page_Count(), 0);
}

// Pages links the panel back to the header, so a change on either side keeps both in step.
TEST_F(PageHeaderTest, LinkedPagePanelKeepsHeaderInStep) {
    BuildFour();
    EXPECT_EQ(eoPanel->Header, eoHeader);
    int changes = 0;
    eoPanel->OnPageChanged = [&changes](advPagePanel*, qint64) { ++changes; };
    esLog.clear();
    // A header selection switches the panel and fires OnPageChanged once; the switch does not come
    // back as a second selection.
    eoHeader->Value("c");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(esLog.count("Changed c 2"), 1);  // not selected a second time through the panel

    esLog.clear();
    // Switching the panel by code makes the header select the row holding index 1.
    eoPanel->setCurrentIndex(1);  // switched by code
    EXPECT_EQ(eoHeader->Value().StringValue(), "b");
    EXPECT_EQ(changes, 2);
    eoPanel->addWidget(new QLabel("extra"));
    // An index that no row holds still fires OnPageChanged but leaves the header on "b".
    eoPanel->setCurrentIndex(4);  // no header page holds it
    EXPECT_EQ(eoHeader->Value().StringValue(), "b");
    EXPECT_EQ(changes, 3);
}

// When pages are added to a panel already showing index 2, the header selects the page whose index
// matches, even if that page is hidden, and selects nothing before it is added.
TEST_F(PageHeaderTest, AddingMeetsThePanelPage) {
    eoPanel->setCurrentIndex(2);
    eoHeader->Pages(eoPanel);
    eoHeader->Page_Add("a", "A", 0);
    eoHeader->Page_Add("b", "B", 1);
    EXPECT_TRUE(eoHeader->Value().IsNil());
    eoHeader->Page_Add("c", "C", 2, false);  // hidden, still selected
    EXPECT_EQ(eoHeader->Value().StringValue(), "c");
}
