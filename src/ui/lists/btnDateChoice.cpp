/*
 * Implements the calendar pop-up and the date field's button that opens it. The chosen day travels
 * through one file-level value, set with dlgCalendar::HandOver before the pop-up runs and read
 * again after exec returns. The dialog preselects that day on its first show and then polls the
 * pointer every 100 ms to cancel on a click outside. A day click, Esc, reject or a close all end
 * in Finish, which writes the result back into the shared value exactly once.
 */
#include "btnDateChoice.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QTextCharFormat>
#include <QTimer>

#include "ListKeys.h"
#include "core/text/modConvert.h"
#include "core/text/modDateFormat.h"
#include "core/text/modExtends.h"
#include "edtDate.h"
#include "ui/look/Appearance.h"
#include "ui/look/WindowPlacement.h"
#include "ui/look/modColors.h"

// ---------------------------------------------------------------------------
// Pointer seam
// ---------------------------------------------------------------------------

namespace {

// A function-local static, so the source exists before any caller first uses it.
std::function<CalendarPointer::State()>& PointerSource() {
    static std::function<CalendarPointer::State()> source;
    return source;
}

// Only one calendar uses it at a time; Show_Calendar sets it and reads it around a modal exec.
qint64 gCalendarHandOver = 0;

qint64 DayNumber(const DateRef& date) {
    return modConvert::AlphaToInt(modConvert::DateTimeToAlpha(date));
}

}  // namespace

namespace CalendarPointer {

// A source installed for tests takes precedence over the platform's cursor and buttons.
State Current() {
    if (PointerSource())
        return PointerSource()();
    return State{QCursor::pos(), QGuiApplication::mouseButtons()};
}

void SetSourceForTests(std::function<State()> source) {
    PointerSource() = std::move(source);
}

}  // namespace CalendarPointer

// ---------------------------------------------------------------------------
// dlgCalendar
// ---------------------------------------------------------------------------

qint64 dlgCalendar::HandOver() {
    return gCalendarHandOver;
}
void dlgCalendar::HandOver(qint64 value) {
    gCalendarHandOver = value;
}

dlgCalendar::dlgCalendar(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      eoCalendar(new QCalendarWidget(this)),
      eoTimer(new QTimer(this)) {
    setWindowTitle(QStringLiteral("Kalender"));
    setModal(true);
    setMinimumSize(64, 64);
    eoCalendar->setObjectName(QStringLiteral("calCalendar"));
    eoCalendar->setLocale(QLocale(QLocale::German, QLocale::Germany));
    eoCalendar->setFirstDayOfWeek(Qt::Monday);
    eoCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    eoCalendar->setGridVisible(false);
    eoCalendar->setFocusPolicy(Qt::StrongFocus);
    eoCalendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    // A small face, so that the month view keeps close to its design size.
    QFont small = eoCalendar->font();
    // Scaled to 80%, but never below 6 points.
    small.setPointSizeF(qMax(6.0, small.pointSizeF() * 0.8));
    eoCalendar->setFont(small);
    // Sized before showing, so the caller can place it with PopupSize.
    resize(PopupSize());
    eoTimer->setObjectName(QStringLiteral("timClickOutsideCheck"));
    connect(eoCalendar, &QCalendarWidget::clicked, this,
            [this](QDate day) { calCalendar_DayClicked(day.day(), day.month(), day.year()); });
    // Clicking and activating a day both finish; ebFinished ignores the second signal.
    connect(eoCalendar, &QCalendarWidget::activated, this,
            [this](QDate day) { calCalendar_DayClicked(day.day(), day.month(), day.year()); });
    connect(eoTimer, &QTimer::timeout, this, [this] { timClickOutsideCheck_Action(); });
}

QSize dlgCalendar::PopupSize() const {
    const QSize hint = eoCalendar->sizeHint();
    // Adds the 5 and 3 margins that showEvent leaves to the left of and above the month view.
    // Example: a hint of 140 x 130 gives 145 x 143.
    return QSize(qMax(135, hint.width() + 5), qMax(143, hint.height() + 3));
}

void dlgCalendar::showEvent(QShowEvent* event) {
    // Set-up runs only on the first show, after the caller has placed the window and set HandOver.
    if (!ebLoaded) {
        ebLoaded = true;
        const bool dark = Appearance::IsDarkMode();
        // Weekends in the special-day colour; the window on its grey.
        QTextCharFormat weekend;
        weekend.setForeground(modColors::ToQColor(modColors::Color_Red()));
        eoCalendar->setWeekdayTextFormat(Qt::Saturday, weekend);
        eoCalendar->setWeekdayTextFormat(Qt::Sunday, weekend);
        // The weekday header on the window's own colours, in either appearance.
        QTextCharFormat header;
        header.setForeground(Appearance::SystemTextColor());
        header.setBackground(
            modColors::ToQColor(dark ? modColors::Color_DarkMode_Row() : modColors::Color_GrayLight()));
        eoCalendar->setHeaderTextFormat(header);
        eoCalendar->setGeometry(5, 3, width() - 5, height() - 3);
        QPalette own = palette();
        own.setColor(QPalette::Window,
                     modColors::ToQColor(dark ? modColors::Color_DarkMode_Row() : modColors::Color_GrayLight()));
        setPalette(own);
        setAutoFillBackground(true);
        Load();
    }
    QDialog::showEvent(event);
}

qint64 dlgCalendar::Load() {
    DateRef date =
        gCalendarHandOver < 1 ? Date::Now() : modConvert::AlphaToDateTime(modConvert::IntToAlpha(gCalendarHandOver));
    eoCalendar->setSelectedDate(QDate(date->Year(), date->Month(), date->Day()));
    // Only the date part is kept.
    edDateReturn = Date::Create(date->Year(), date->Month(), date->Day());
    eoTimer->setInterval(100);
    eoTimer->setSingleShot(false);
    eoTimer->start();
    return 0;
}

void dlgCalendar::calCalendar_DayClicked(int day, int month, int year) {
    if (ebFinished)
        return;
    // Set through a date that is valid for every step.
    edDateReturn = Date::Create(2000, 1, 1);
    edDateReturn->SetYear(year);
    edDateReturn->SetMonth(month);
    edDateReturn->SetDay(day);
    ebDayChosen = true;
    // Stopped first, so a pending check cannot cancel after the choice.
    eoTimer->stop();
    Finish();
    accept();
}

void dlgCalendar::timClickOutsideCheck_Action() {
    const CalendarPointer::State pointer = CalendarPointer::Current();
    // Pointer position relative to the window's top-left corner.
    const QPoint at = pointer.globalPos - mapToGlobal(QPoint(0, 0));
    const int w = width(), h = height();
    // A pointer at x == w or y == h still counts as inside.
    const bool outside = at.x() < 0 || at.x() > w || at.y() < 0 || at.y() > h;
    const qint64 m = eiAreaOutside;
    // Example: with width 135 and the default 100, x = 240 is far away and cancels even with no
    // button held.
    const bool farAway = at.x() < -m || at.x() > w + m || at.y() < -m || at.y() > h + m;
    if ((pointer.buttons != Qt::NoButton && outside) || farAway)
        Cancel();
}

void dlgCalendar::Cancel() {
    reject();
}

void dlgCalendar::Finish() {
    ebFinished = true;
    // Only a clicked day is handed back.
    gCalendarHandOver = ebDayChosen && !ebClickedOutside ? DayNumber(edDateReturn) : 0;
}

void dlgCalendar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Cancel();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void dlgCalendar::reject() {
    // After Finish, a later reject or close leaves the handed-back day unchanged.
    if (!ebFinished) {
        ebClickedOutside = true;
        eoTimer->stop();
        Finish();
    }
    QDialog::reject();
}

void dlgCalendar::closeEvent(QCloseEvent* event) {
    // A close by the window manager is a cancel.
    if (!ebFinished) {
        ebClickedOutside = true;
        eoTimer->stop();
        Finish();
    }
    QDialog::closeEvent(event);
}

// ---------------------------------------------------------------------------
// btnDateChoice
// ---------------------------------------------------------------------------

btnDateChoice::btnDateChoice(QWidget* parent) : btnToolButton(parent) {
    // The base's own handlers are set here; the button's OnKeyDown member hides the base's.
    btnButton::Action = [this] { Show_Calendar(); };
    btnButton::OnOpen = [this] {
        Caption(QString());
        IconName(QStringLiteral("constCmd_IconName_Calendar"));
        setToolTip(QStringLiteral("Kalender aufrufen..."));
    };
    btnButton::OnKeyDown = [this](const QString& key) {
        // The window's OnKeyDown goes first, then Tab moves the focus.
        return ListsInternal::KeyDown_WindowThenTab(this, OnKeyDown, key);
    };
    btnButton::LostFocus = [this] {
        edtDate* field = EdtDateField;
        // Leaving the button rewrites a non-empty field in the default date format.
        if (field && !field->text().isEmpty())
            field->setText(modFormat::Format_Date(field->Data_AsDate(), QString(), 0));
    };
}

void btnDateChoice::Show_Calendar() {
    edtDate* field = EdtDateField;
    // No field, or a field without a window, opens nothing.
    if (!field || !field->window())
        return;
    QWidget* top = field->window();
    DateRef shown;
    if (!field->text().isEmpty()) {
        // The text is normalized first, and the date is read from the normalized text.
        field->setText(modFormat::Format_Date(field->Data_AsDate(), QStringLiteral("DDMMYYYY"), 0));
        shown = field->Data_AsDate();
    }
    // A null or zero date falls back to the preselect callback, then to today.
    if (!shown || modExtends::IsZero(shown, false)) {
        shown = OnGetPreselectDay ? OnGetPreselectDay() : DateRef();
        if (!shown || modExtends::IsZero(shown, false))
            shown = Date::Now();
    }
    // Must be set before exec, because Load reads it on the first show.
    dlgCalendar::HandOver(DayNumber(shown));

    // 2 px right of the field's left edge and 2 px below its bottom.
    const QPoint below = field->mapToGlobal(QPoint(2, field->height() + 2));
    dlgCalendar popup(top);
    modExtends::SetPosition_UsingRect(&popup, QRect(below, popup.PopupSize()), top);
    if (OnCalendarShown)
        QTimer::singleShot(0, &popup, [this, &popup] { OnCalendarShown(&popup); });
    popup.exec();

    const qint64 value = dlgCalendar::HandOver();
    // A cancelled pop-up leaves 0, so the field is written only for a clicked day.
    if (value >= 1 && field->Writeable())
        field->Data_AsDate(modConvert::AlphaToDateTime(modConvert::IntToAlpha(value)));
    field->Text_Focus(QString());
}

void btnDateChoice::Close_Calendar() {
    close();
}
