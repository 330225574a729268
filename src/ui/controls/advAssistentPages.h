#pragma once

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QString>
#include <functional>

// A page panel that drives a wizard: a history of the pages shown, a planned
// next page, and the window's push buttons "btnNext", "btnPrevious" and
// "btnCancel", found by name in Init. Before each step the window is asked
// (OnNextPage chooses the next page, OnCheckPage may veto or redirect the
// step), each page shown forward is announced (OnLoadPage), and Next on the
// last page raises OnFinishAssistent. After each step the buttons are
// relabelled and enabled. Without Init no buttons are bound and the panel is
// a plain page panel. A handler that throws leaves the buttons as they were
// before it was asked; the failure then goes on to the caller.
class advAssistentPages : public QStackedWidget {
    Q_OBJECT
public:
    explicit advAssistentPages(QWidget* parent = nullptr);

    // The Next button's caption on the last page.
    QString Caption_Abschliessen = QStringLiteral("#constButtonCaption_Abschliessen");
    // The direction of the last step (true: Page_Next, false: Page_Previous);
    // for the window, the panel never reads it.
    bool Page_Forward = true;

    // The current page, the next page (in and out), cancel (in and out, false on entry).
    std::function<void(qint64 current, qint64& next, bool& cancel)> OnCheckPage;
    std::function<void()> OnFinishAssistent;
    // The page just shown; stepBack (false on entry) leaves it again at once.
    std::function<void(qint64 page, bool& stepBack)> OnLoadPage;
    // The current page and the next page (in and out); negative: the current page is the last.
    std::function<void(qint64 current, qint64& next)> OnNextPage;

    // "&Fortfahren": the Next button's caption on every page but the last.
    static QString constButtonCaption_Fortfahren();

    // Empties the history, binds the window's buttons (the last of a name
    // wins), fits the panel between the window's margins and above the Next
    // button, and shows page start.
    void Init(qint64 start);
    qint64 Page_Current() const { return currentIndex(); }
    // Asks the window whether the step may be taken; the next page as the
    // window left it becomes the planned page. True when it may.
    bool Page_Check();
    // Steps to the next page (true), or on the last page raises
    // OnFinishAssistent with the three buttons disabled and answers false.
    bool Page_Next();
    // Steps back to the page shown before the current one; nothing below two
    // history entries.
    void Page_Previous();
    // Shows an existing page other than the current one.
    void Page_Goto(qint64 page);
    // Steps back along the history to an earlier page.
    void Page_GoBack(qint64 page);
    // Previous enabled from two history entries on; Next "&Fortfahren", or on
    // the last page Caption_Abschliessen, or disabled there when the Cancel
    // button reads "S&chliessen".
    void Page_RefreshState();

    qint64 Page_Planned() const { return eiPage_Planned; }
    void Page_Planned(qint64 page);

    QList<qint64> History() const { return eaHistory; }
    void History_Clear();
    void History_ClearLast();
    bool History_Exists(qint64 page) const { return eaHistory.contains(page); }
    void History_Remove(qint64 page);

    // Presses a bound, visible and enabled Next button.
    void Push_Next();
    // Drops the Next and Previous buttons and closes the window.
    void CloseWindow();

    QPushButton* Button_Next() const { return eoButton_Next; }
    QPushButton* Button_Previous() const { return eoButton_Previous; }
    QPushButton* Button_Cancel() const { return eoButton_Cancel; }

protected:
    bool Page_CurrentIsLast();
    qint64 Page_FindNext();

private:
    void Page_Goto_Change(qint64 page);
    bool CancelIsClose() const;

    QList<qint64> eaHistory;
    qint64 eiPage_Planned = 0;
    QPointer<QPushButton> eoButton_Cancel;
    QPointer<QPushButton> eoButton_Next;
    QPointer<QPushButton> eoButton_Previous;
};
