// The wizard page panel: history, planned page, button states and the four
// events.
#include "ui/controls/advAssistentPages.h"
#include "ui/controls/btnPushButton.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A wizard window: a panel of n pages and its three buttons; Next checks and
// steps, Previous steps back.
class Wizard : public QWidget {
public:
    // The panel starts at 10,10 with size 100x100 and is resized by Init. Next runs Page_Check and
    // then Page_Next, and finished becomes true when Page_Next returns false, which happens on the
    // last page.
    explicit Wizard(int pages) {
        resize(500, 300);
        panel = new advAssistentPages(this);
        panel->setGeometry(10, 10, 100, 100);
        panel->Caption_Abschliessen = QStringLiteral("Abschliessen");
        for (int i = 0; i < pages; ++i)
            panel->addWidget(new QWidget);
        next = Button("btnNext", 400);
        previous = Button("btnPrevious", 300);
        cancel = Button("btnCancel", 200);
        next->Action = [this] {
            if (panel->Page_Check())
                finished = !panel->Page_Next();
        };
        previous->Action = [this] { panel->Page_Previous(); };
    }

    // All three buttons sit at y 260 with height 20, and the panel's layout is measured from this
    // row.
    btnPushButton* Button(const char* name, int left) {
        auto* button = new btnPushButton(QStringLiteral("?"), this);
        button->setObjectName(name);
        button->setGeometry(left, 260, 80, 20);
        return button;
    }

    advAssistentPages* panel;
    btnPushButton* next;
    btnPushButton* previous;
    btnPushButton* cancel;
    bool finished = false;
};

using History = QList<qint64>;

}  // namespace

TEST(Wizard, InitBindsTheButtonsAndShowsTheStartPage) {
    Wizard wizard(3);
    auto* decoy = new QPushButton(&wizard);
    // Init binds the buttons by exact object name: btnNext, btnPrevious and btnCancel.
    decoy->setObjectName("btnNextPage");  // only the exact name is bound
    wizard.panel->Init(0);
    EXPECT_EQ(wizard.panel->Button_Next(), wizard.next);
    EXPECT_EQ(wizard.panel->Button_Previous(), wizard.previous);
    EXPECT_EQ(wizard.panel->Button_Cancel(), wizard.cancel);
    EXPECT_EQ(wizard.panel->History(), History{0});
    EXPECT_FALSE(wizard.previous->isEnabled());
    EXPECT_EQ(wizard.next->text(), "&Fortfahren");
    // Starting at page 0 of 3, the planned page is the next one.
    EXPECT_EQ(wizard.panel->Page_Planned(), 1);
    // Equal margins left and right, ending 2 pixels above the Next button.
    EXPECT_EQ(wizard.panel->geometry(), QRect(10, 10, 480, 248));
}

TEST(Wizard, NextStepsToTheEndAndFinishes) {
    Wizard wizard(3);
    int finishes = 0;
    // All three buttons are disabled while OnFinishAssistent runs and are enabled again after it
    // returns.
    wizard.panel->OnFinishAssistent = [&] {
        ++finishes;
        EXPECT_FALSE(wizard.next->isEnabled());
        EXPECT_FALSE(wizard.previous->isEnabled());
        EXPECT_FALSE(wizard.cancel->isEnabled());
    };
    wizard.panel->Init(0);
    wizard.next->click();
    EXPECT_EQ(wizard.panel->History(), (History{0, 1}));
    EXPECT_TRUE(wizard.previous->isEnabled());
    wizard.next->click();
    EXPECT_EQ(wizard.panel->History(), (History{0, 1, 2}));
    // On the last page Next shows Caption_Abschliessen. A third click finishes but stays on page
    // 2.
    EXPECT_EQ(wizard.next->text(), "Abschliessen");
    wizard.next->click();
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(wizard.finished);
    EXPECT_EQ(wizard.panel->Page_Current(), 2);
    EXPECT_TRUE(wizard.next->isEnabled());
    EXPECT_TRUE(wizard.cancel->isEnabled());

    // Previous drops the last history entry, restores the Next caption and clears Page_Forward.
    wizard.previous->click();
    EXPECT_EQ(wizard.panel->History(), (History{0, 1}));
    EXPECT_EQ(wizard.panel->Page_Current(), 1);
    EXPECT_EQ(wizard.next->text(), "&Fortfahren");
    EXPECT_FALSE(wizard.panel->Page_Forward);
}

TEST(Wizard, TheWindowRedirectsVetoesAndStepsBack) {
    Wizard wizard(5);
    wizard.panel->Init(0);
    // OnCheckPage redirects the step to page 2.
    wizard.panel->OnCheckPage = [](qint64 current, qint64& next, bool&) {
        if (current == 0)
            next = 2;
    };
    wizard.next->click();
    EXPECT_EQ(wizard.panel->History(), (History{0, 2}));

    // A veto takes no step; the planned page is what the handler left.
    wizard.panel->OnCheckPage = [](qint64, qint64& next, bool& cancel) {
        next = 4;
        cancel = true;
    };
    // A veto makes Page_Check return false and leaves the current page alone, but the planned page
    // keeps the 4 the handler wrote.
    EXPECT_FALSE(wizard.panel->Page_Check());
    EXPECT_EQ(wizard.panel->Page_Planned(), 4);
    EXPECT_EQ(wizard.panel->Page_Current(), 2);
    wizard.panel->OnCheckPage = nullptr;

    // OnNextPage marks page 3 as the last one.
    wizard.panel->OnNextPage = [](qint64 current, qint64& next) {
        if (current == 3)
            next = -1;
    };
    wizard.panel->Page_Goto(3);
    EXPECT_EQ(wizard.next->text(), "Abschliessen");
    wizard.panel->OnNextPage = nullptr;

    // OnLoadPage stepping back returns at once.
    wizard.panel->OnLoadPage = [](qint64 page, bool& stepBack) { stepBack = page == 4; };
    // stepBack on page 4 keeps 4 out of the history and leaves page 3 current.
    wizard.panel->Page_Goto(4);
    EXPECT_EQ(wizard.panel->History(), (History{0, 2, 3}));
    EXPECT_EQ(wizard.panel->Page_Current(), 3);

    // Going to the current page, a negative page or one beyond the last does nothing.
    int loads = 0;
    wizard.panel->OnLoadPage = [&](qint64, bool&) { ++loads; };
    // With five pages the valid range is 0 to 4, and page 3 is current, so none of these loads
    // anything.
    for (qint64 page : {qint64(3), qint64(-1), qint64(5)})
        wizard.panel->Page_Goto(page);
    EXPECT_EQ(loads, 0);
}

TEST(Wizard, GoBackAndHistory) {
    Wizard wizard(5);
    wizard.panel->Init(0);
    for (qint64 page : {1, 2, 3})
        wizard.panel->Page_Goto(page);
    EXPECT_EQ(wizard.panel->History(), (History{0, 1, 2, 3}));
    // Page 5 is not in the history, so nothing changes. Going back to 0 cuts the history to {0},
    // and planned becomes 1 again.
    wizard.panel->Page_GoBack(5);
    EXPECT_EQ(wizard.panel->History(), (History{0, 1, 2, 3}));
    wizard.panel->Page_GoBack(0);
    EXPECT_EQ(wizard.panel->History(), History{0});
    EXPECT_EQ(wizard.panel->Page_Current(), 0);
    EXPECT_EQ(wizard.panel->Page_Planned(), 1);

    wizard.panel->Page_Forward = true;
    // With only one entry, Previous changes neither the history nor Page_Forward.
    wizard.panel->Page_Previous();  // one entry: nothing to return to
    EXPECT_EQ(wizard.panel->History(), History{0});
    EXPECT_TRUE(wizard.panel->Page_Forward);

    wizard.panel->Page_Goto(2);
    wizard.panel->Page_Goto(1);
    EXPECT_TRUE(wizard.panel->History_Exists(2));
    // Goto 2 and then 1 gives {0, 2, 1}; removing 2 leaves {0, 1}. ClearLast then leaves only {0},
    // which disables Previous.
    wizard.panel->History_Remove(2);
    EXPECT_EQ(wizard.panel->History(), (History{0, 1}));
    wizard.panel->History_ClearLast();
    EXPECT_FALSE(wizard.previous->isEnabled());
    wizard.panel->History_Clear();
    EXPECT_TRUE(wizard.panel->History().isEmpty());

    // Writing the planned page refreshes the buttons at once.
    wizard.panel->Page_Goto(3);
    // At page 3 of 5, a planned page of 4 means page 3 is not the last one, so the caption goes
    // back to Fortfahren.
    wizard.panel->Page_Planned(4);
    EXPECT_EQ(wizard.next->text(), "&Fortfahren");
}

TEST(Wizard, CloseCaptionDisablesNextOnTheLastPage) {
    Wizard wizard(3);
    // With Cancel showing this caption, the last page disables Next instead of relabelling it.
    wizard.cancel->setText("S&chliessen");
    wizard.panel->Init(0);
    wizard.next->click();
    wizard.next->click();
    EXPECT_EQ(wizard.panel->Page_Current(), 2);
    EXPECT_FALSE(wizard.next->isEnabled());
    EXPECT_EQ(wizard.next->text(), "&Fortfahren");  // not relabelled
    wizard.previous->click();
    EXPECT_TRUE(wizard.next->isEnabled());
}

TEST(Wizard, AFailingHandlerLeavesTheButtonsUsable) {
    Wizard wizard(3);
    wizard.show();
    wizard.panel->Init(0);
    // Exceptions from the handlers reach the caller, and the buttons stay enabled in each case.
    // The planned page stays 1 after the failed check.
    wizard.panel->OnCheckPage = [](qint64, qint64&, bool&) { throw std::runtime_error("Prüfung"); };
    EXPECT_THROW(wizard.panel->Page_Check(), std::runtime_error);
    EXPECT_TRUE(wizard.next->isEnabled());
    EXPECT_EQ(wizard.panel->Page_Planned(), 1);
    wizard.panel->OnCheckPage = nullptr;

    wizard.panel->OnLoadPage = [](qint64, bool&) { throw std::runtime_error("Laden"); };
    EXPECT_THROW(wizard.panel->Page_Goto(1), std::runtime_error);
    EXPECT_TRUE(wizard.next->isEnabled());
    wizard.panel->OnLoadPage = nullptr;

    wizard.panel->Page_Goto(2);
    wizard.panel->OnFinishAssistent = [] { throw std::runtime_error("Ende"); };
    // On the last page Page_Next calls OnFinishAssistent. After it throws, none of the three
    // buttons is left disabled.
    EXPECT_THROW(wizard.panel->Page_Next(), std::runtime_error);
    EXPECT_TRUE(wizard.next->isEnabled());
    EXPECT_TRUE(wizard.previous->isEnabled());
    EXPECT_TRUE(wizard.cancel->isEnabled());

    // Push_Next presses only a visible, enabled Next button.
    int presses = 0;
    wizard.next->Action = [&] { ++presses; };
    // Next is visible and enabled, so it is pressed once. Once it is disabled, Push_Next does
    // nothing.
    wizard.panel->Push_Next();
    wizard.next->setEnabled(false);
    wizard.panel->Push_Next();
    EXPECT_EQ(presses, 1);
}
