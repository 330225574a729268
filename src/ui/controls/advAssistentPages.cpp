/*
 * Implements the wizard panel's stepping. Page_Goto_Change shows a page, appends it to the
 * history, plans page+1 and then asks OnLoadPage. Page_Next takes its target from Page_FindNext
 * (OnNextPage) or finishes the wizard, and Page_Previous pops the history. The history,
 * eiPage_Planned and the bound buttons are shared by every step, and Page_RefreshState relabels
 * the buttons after each change. KeptEnabled guards disable buttons while a window handler runs
 * and restore them when the scope ends, also by an exception.
 */
#include "advAssistentPages.h"

namespace {

// Gives a button its enabled state back when the scope ends, also by an exception.
class KeptEnabled {
public:
    // The state is recorded at construction. A null button records false and is never touched, and
    // the QPointer skips a button deleted in the meantime.
    explicit KeptEnabled(QPushButton* button) : eoButton(button), ebEnabled(button && button->isEnabled()) {}
    ~KeptEnabled() {
        if (eoButton)
            eoButton->setEnabled(ebEnabled);
    }
    KeptEnabled(const KeptEnabled&) = delete;
    KeptEnabled& operator=(const KeptEnabled&) = delete;
    void Disable() {
        if (eoButton)
            eoButton->setEnabled(false);
    }

private:
    QPointer<QPushButton> eoButton;
    bool ebEnabled;
};

}  // namespace

advAssistentPages::advAssistentPages(QWidget* parent) : QStackedWidget(parent) {}

QString advAssistentPages::constButtonCaption_Fortfahren() { return QStringLiteral("&Fortfahren"); }

void advAssistentPages::Init(qint64 start) {
    eaHistory.clear();
    eoButton_Next = nullptr;
    eoButton_Previous = nullptr;
    QWidget* window = this->window();
    // window() answers the panel itself when it is top-level; then no buttons are bound and no
    // fitting happens.
    const bool hasWindow = window && window != this;
    if (hasWindow) {
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            // Names are compared in lower case, so "btnNext" and "BTNNEXT" both match.
            const QString name = button->objectName().toLower();
            if (name == QLatin1String("btnnext"))
                eoButton_Next = button;
            else if (name == QLatin1String("btnprevious"))
                eoButton_Previous = button;
            else if (name == QLatin1String("btncancel"))
                eoButton_Cancel = button;
        }
        // Keeps the same margin on both sides: window 500 wide, x 10 gives 480. The height then
        // ends 2 px above Next: y 8, Next at 300 gives 290.
        resize(window->width() - 2 * x(), height());
        if (eoButton_Next && y() < eoButton_Next->y())
            resize(width(), eoButton_Next->y() - 2 - y());
    }
    eiPage_Planned = start + 1;
    Page_Goto_Change(start);
}

void advAssistentPages::Page_Goto_Change(qint64 page) {
    setCurrentIndex(int(page));
    eiPage_Planned = page + 1;
    eaHistory.append(page);
    Page_RefreshState();
    // The inner scope restores Next before Page_Previous runs; otherwise the guard's restore would
    // overwrite the state the backward step set.
    bool stepBack = false;
    {
        KeptEnabled next(eoButton_Next);
        next.Disable();
        if (OnLoadPage)
            OnLoadPage(page, stepBack);
    }
    if (stepBack)
        Page_Previous();
}

void advAssistentPages::Page_Goto(qint64 page) {
    // Re-showing the current page is ignored, so it never adds a duplicate history entry.
    if (page < 0 || page >= count() || page == currentIndex())
        return;
    Page_Goto_Change(page);
}

qint64 advAssistentPages::Page_FindNext() {
    const qint64 current = currentIndex();
    // Default target: -1 on the last page index, else the planned page. With 4 pages, current 3
    // gives -1; current 1 with planned 2 gives 2.
    qint64 next = current >= count() - 1 ? -1 : eiPage_Planned;
    if (OnNextPage)
        OnNextPage(current, next);
    return next;
}

// Each call asks OnNextPage, so the window's handler also runs during button refreshes.
bool advAssistentPages::Page_CurrentIsLast() { return Page_FindNext() < 0; }

bool advAssistentPages::Page_Check() {
    bool cancel = false;
    KeptEnabled next(eoButton_Next);
    next.Disable();
    qint64 page = Page_FindNext();
    if (OnCheckPage)
        OnCheckPage(currentIndex(), page, cancel);
    // The planned page takes the window's answer even when it vetoes the step.
    eiPage_Planned = page;
    return !cancel;
}

bool advAssistentPages::Page_Next() {
    Page_Forward = true;
    const qint64 next = Page_FindNext();
    // Any non-negative target answers true; Page_Goto itself decides whether the page changes.
    if (next >= 0) {
        Page_Goto(next);
        return true;
    }
    // The guards restore all three buttons after OnFinishAssistent returns or throws.
    KeptEnabled previous(eoButton_Previous);
    KeptEnabled nextButton(eoButton_Next);
    KeptEnabled cancel(eoButton_Cancel);
    previous.Disable();
    nextButton.Disable();
    cancel.Disable();
    if (OnFinishAssistent)
        OnFinishAssistent();
    return false;
}

bool advAssistentPages::CancelIsClose() const {
    return eoButton_Cancel && eoButton_Cancel->text().compare(QLatin1String("S&chliessen"), Qt::CaseInsensitive) == 0;
}

void advAssistentPages::Page_Previous() {
    if (eaHistory.size() < 2)
        return;
    Page_Forward = false;
    // With planned set to the current page, leavingLast is true only on the last index or when
    // OnNextPage answers negative.
    eiPage_Planned = currentIndex();
    const bool leavingLast = Page_CurrentIsLast();
    eaHistory.removeLast();
    // Page_RefreshState only disables Next on such a page and never enables it, so leaving that
    // page must re-enable it here.
    if (leavingLast && CancelIsClose() && eoButton_Next)
        eoButton_Next->setEnabled(true);
    // A backward step raises no OnLoadPage.
    setCurrentIndex(int(eaHistory.last()));
    Page_RefreshState();
}

void advAssistentPages::Page_GoBack(qint64 page) {
    if (!eaHistory.contains(page))
        return;
    // Trims until page is second to last, then Page_Previous pops onto it. History [0,2,3,5] with
    // page 2 becomes [0,2,3], then page 2 is shown.
    while (eaHistory.size() >= 2 && eaHistory.at(eaHistory.size() - 2) != page)
        eaHistory.removeLast();
    Page_Previous();
    // Page_Previous planned the page it left; the replan makes page+1 the next page.
    eiPage_Planned = page + 1;
}

void advAssistentPages::Page_RefreshState() {
    if (eoButton_Previous)
        eoButton_Previous->setEnabled(eaHistory.size() >= 2);
    if (!eoButton_Next)
        return;
    if (!Page_CurrentIsLast())
        eoButton_Next->setText(constButtonCaption_Fortfahren());
    else if (CancelIsClose())
        eoButton_Next->setEnabled(false);
    else
        eoButton_Next->setText(Caption_Abschliessen);
}

void advAssistentPages::Page_Planned(qint64 page) {
    eiPage_Planned = page;
    Page_RefreshState();
}

void advAssistentPages::History_Clear() {
    eaHistory.clear();
    Page_RefreshState();
}

void advAssistentPages::History_ClearLast() {
    if (!eaHistory.isEmpty())
        eaHistory.removeLast();
    Page_RefreshState();
}

void advAssistentPages::History_Remove(qint64 page) {
    const qsizetype at = eaHistory.indexOf(page);
    if (at < 0)
        return;
    eaHistory.removeAt(at);
    Page_RefreshState();
}

void advAssistentPages::Push_Next() {
    // click() emits clicked, so the window's Next handler runs as on a user press.
    if (eoButton_Next && eoButton_Next->isVisible() && eoButton_Next->isEnabled())
        eoButton_Next->click();
}

void advAssistentPages::CloseWindow() {
    // With the buttons unbound, refreshes during closing leave them alone.
    eoButton_Next = nullptr;
    eoButton_Previous = nullptr;
    if (QWidget* window = this->window(); window && window != this)
        window->close();
}
