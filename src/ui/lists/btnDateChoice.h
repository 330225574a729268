#pragma once

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <functional>

#include "core/values/Date.h"
#include "ui/controls/infDialog.h"
#include "ui/look/btnButton.h"

class QCalendarWidget;
class QTimer;
class edtDate;

// The pointer state the calendar's click-outside check reads: the cursor in
// global coordinates and the mouse buttons held. The platform's answer by
// default; offscreen and Wayland do not report them reliably, so tests
// replace it.
namespace CalendarPointer {
struct State {
    QPoint globalPos;
    Qt::MouseButtons buttons = Qt::NoButton;
};
State Current();
// Replaces the source until reset with an empty function.
void SetSourceForTests(std::function<State()> source);
}  // namespace CalendarPointer

// The calendar pop-up: a frameless modal window (at least 135 x 143) with a month view
// (German day and month names, Monday first). Load preselects the day handed
// over in HandOver and starts the 100 ms click-outside check. Only a day click
// hands a day back; Esc, a mouse press outside the window (its right and
// bottom edge count as inside), the mouse more than eiAreaOutside points
// away, or a close by the window manager cancel, and HandOver becomes 0.
class dlgCalendar : public QDialog, public infDialog {
    Q_OBJECT
public:
    explicit dlgCalendar(QWidget* parent = nullptr);

    // The day handed in and out as YYYYMMDD; below 1: cancelled, no day.
    static qint64 HandOver();
    static void HandOver(qint64 value);

    bool ebClickedOutside = false;
    DateRef edDateReturn;
    qint64 eiAreaOutside = 100;

    QCalendarWidget* calCalendar() const { return eoCalendar; }
    QTimer* timClickOutsideCheck() const { return eoTimer; }

    // Preselects the handed-over day (today without one), starts the check; 0.
    qint64 Load() override;
    void calCalendar_DayClicked(int day, int month, int year);
    void timClickOutsideCheck_Action();
    // The window's size: 135 x 143, or more where the month view needs it
    // to show all seven days.
    QSize PopupSize() const;
    // Cancels: nothing is handed back.
    void reject() override;
    // True when a day was clicked (the only way a day is handed back).
    bool DayChosen() const { return ebDayChosen; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Cancel();
    void Finish();

    QCalendarWidget* eoCalendar;
    QTimer* eoTimer;
    bool ebDayChosen = false;
    bool ebLoaded = false;
    bool ebFinished = false;
};

// The small tool button beside a date field: opens the calendar pop-up just
// below the field (pushed into the screen where it would stick out) and
// writes the clicked day (00:00) into a writeable field. Tab moves on unless
// the window's OnKeyDown handled it.
class btnDateChoice : public btnToolButton {
    Q_OBJECT
public:
    explicit btnDateChoice(QWidget* parent = nullptr);

    QPointer<edtDate> EdtDateField;

    // The day to open on for an empty field (null or empty: today).
    std::function<DateRef()> OnGetPreselectDay;
    // The window's first look at every key; true: handled. Hides the base's
    // member, which the button answers itself.
    std::function<bool(const QString& key)> OnKeyDown;
    // Seen by tests: the pop-up while it is open.
    std::function<void(dlgCalendar* popup)> OnCalendarShown;

    void Show_Calendar();
    void Close_Calendar();
};
