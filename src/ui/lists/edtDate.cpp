/*
 * Implements a date line edit that keeps a stored date (eoDate) beside its text and reconciles the
 * two on demand. Data_AsDate() reparses the text into eoDate before returning a copy.
 * Data_AsDate(date) writes eoDate, re-renders the text and raises OnDateChanged, and every other
 * setter (today, increments, Text_SetAsDate, the letter keys) goes through it. KeyDown interprets
 * single keys and is fed by both event() and keyPressEvent, while focusOutEvent commits the typed
 * text. eoDate is only assigned in Open, so stored-date changes before the first show are not
 * recorded.
 */
#include "edtDate.h"

#include <QContextMenuEvent>
#include <QDate>
#include <QKeyEvent>
#include <QMenu>
#include <QPalette>

#include "ListKeys.h"
#include "btnDateChoice.h"
#include "core/text/modConvert.h"
#include "core/text/modDateFormat.h"
#include "core/text/modExtends.h"
#include "core/text/modFormat.h"
#include "ui/controls/TextControlRules.h"
#include "ui/look/modColors.h"
#include "ui/look/modControls.h"

namespace {

// A two-digit or three-digit year as modConvert::StrToDateTime completes it.
int CompleteYear(qint64 year) {
    // Example: 25 becomes 2025, 250 becomes 2250 and 75 becomes 1975, while 0, negatives and
    // four-digit years pass unchanged.
    if ((year >= 1 && year <= 39) || (year >= 100 && year <= 999))
        return int(year + 2000);
    if (year >= 40 && year <= 99)
        return int(year + 1900);
    return int(year);
}

}  // namespace

edtDate::edtDate(QWidget* parent) : QLineEdit(parent) {}

void edtDate::Open() {
    if (ebOpened)
        return;
    ebOpened = true;
    eoDate = Date::Zero();
    modControls::InitControl(this);
}

void edtDate::showEvent(QShowEvent* event) {
    Open();
    QLineEdit::showEvent(event);
}

// ---------------------------------------------------------------------------
// The date
// ---------------------------------------------------------------------------

DateRef edtDate::Data_AsDate() {
    // Starts from a fresh empty date, so the caller never holds eoDate itself. An empty text skips
    // parsing and leaves eoDate untouched.
    DateRef result = Date::Zero();
    if (!text().isEmpty()) {
        // Parses without storing: eoDate is refreshed from the text, but the text is not rewritten
        // and OnDateChanged is not raised.
        Validate_TextEntry(false);
        if (eoDate)
            result->SetTotalSeconds(eoDate->TotalSeconds());
    }
    return result;
}

void edtDate::Data_AsDate(const DateRef& date) {
    DateRef value = Date::Zero();
    if (date)
        value->SetTotalSeconds(date->TotalSeconds());
    bool changed = false;
    // A change is only detected once eoDate exists, that is after Open. A date with the same total
    // seconds as the stored one raises nothing.
    if (eoDate && eoDate->TotalSeconds() != value->TotalSeconds()) {
        eoDate->SetTotalSeconds(value->TotalSeconds());
        changed = true;
    }
    const QString shown = modFormat::Format_Date(value, DateFormat, 0);
    // The text is rewritten only when the formatted value differs, so an unchanged value leaves
    // the caret and selection where they are.
    if (shown != text())
        setText(shown);
    if (changed && OnDateChanged)
        OnDateChanged(Data_AsDate());
}

bool edtDate::Data_Exists() {
    return !modExtends::IsZero(Data_AsDate(), true);
}

void edtDate::Data_Inc(qint64 days) {
    DateRef date = Data_AsDate();
    // An empty field has nothing to step from, so any increment lands on today. For example, n in
    // an empty field shows today, not tomorrow.
    if (modExtends::IsZero(date, false)) {
        Data_Today();
        return;
    }
    modExtends::IncDay(date, days);
    Data_AsDate(date);
}

void edtDate::Data_Today() {
    Data_AsDate(Date::Now());
}

void edtDate::Data_Tomorrow() {
    DateRef date = Date::Now();
    modExtends::IncDay(date, 1);
    Data_AsDate(date);
}

void edtDate::Data_Yesterday() {
    DateRef date = Date::Now();
    modExtends::IncDay(date, -1);
    Data_AsDate(date);
}

void edtDate::Text_SetAsDate(const QString& text) {
    DateRef date = modConvert::StrToDateTime(text);
    // Only the day is kept, so two texts naming the same day at different times store the same
    // value.
    modExtends::ClearTime(date);
    Data_AsDate(date);
}

void edtDate::Validate_TextEntry(bool store) {
    const QString typed = text();
    DateRef taken = modConvert::StrToDateTime(typed);
    // The fallback runs only when the parser rejects a non-empty text. Fields are split on the
    // date separator, and a missing field comes through as an empty string.
    if (!typed.isEmpty() && modExtends::IsZero(taken, true)) {
        const QStringList fields = typed.split(modFormat::Format_Separator_Date());
        const qint64 day = modConvert::AlphaToInt(fields.value(0));
        const qint64 month = modConvert::AlphaToInt(fields.value(1));
        const qint64 year = modConvert::AlphaToInt(fields.value(2));
        if (day >= 1 && day <= 31) {
            DateRef completed = Date::Now();
            // Day 1 is set first so that month and year change on a valid day; the typed day is
            // clamped at the end. Example: "31.2" gives day 31, month 2 and this year, and is
            // clamped to 28 February.
            completed->SetDay(1);
            if (month >= 1 && month <= 12)
                completed->SetMonth(int(month));
            if (year >= 1)
                completed->SetYear(CompleteYear(year));
            // The day fits the month it lands in (February: 28, as typed dates never mean the 29th).
            qint64 lastDay = QDate(completed->Year(), completed->Month(), 1).daysInMonth();
            if (completed->Month() == 2)
                lastDay = 28;
            completed->SetDay(int(qMin(day, lastDay)));
            taken = completed;
        }
    }
    modExtends::ClearTime(taken);
    // With store set, the date is committed through the setter, which rewrites the text and may
    // raise OnDateChanged. Otherwise only eoDate is updated quietly, as Data_AsDate() needs.
    if (store)
        Data_AsDate(taken);
    else if (eoDate)
        eoDate->SetTotalSeconds(taken->TotalSeconds());
}

void edtDate::AssignDay(const DateRef& date) {
    Data_AsDate(date);
    // Puts the caret after the rewritten text.
    Text_Focus(QString());
}

// ---------------------------------------------------------------------------
// Focus and state
// ---------------------------------------------------------------------------

void edtDate::Text_Focus(const QString& text) {
    setFocus(Qt::OtherFocusReason);
    // An empty argument keeps the current text. Either way the selection is dropped and the caret
    // moves to the end.
    if (!text.isEmpty())
        setText(text);
    deselect();
    setCursorPosition(int(this->text().size()));
}

bool edtDate::Writeable() const {
    return isVisibleTo(window()) && !isHidden() && isEnabled() && !isReadOnly();
}

void edtDate::Writeable(bool value) {
    modTextControls::Writeable_Apply(this, value);
}

QWidget* edtDate::GetNextFocusControl() {
    return OnGetNextFocusControl ? OnGetNextFocusControl() : nullptr;
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

bool edtDate::KeyDown(const QString& key) {
    const int code = ListsInternal::KeyCode(key);
    if (isReadOnly()) {
        // Tab still moves on: a read-only field must not trap the focus.
        if (code == 9) {
            QString shared = key;
            modControls::KeyDown_TextEdit(this, shared);
        }
        // Every key counts as consumed here, so the base editor never edits a read-only field.
        return true;
    }
    const QString letter = key.toLower();
    if (key == QLatin1String(" ")) {
        // A blank only trims the text and never inserts a space.
        setText(text().trimmed());
        return true;
    }
    if (letter == QLatin1String("h")) {
        Data_Today();
    } else if (letter == QLatin1String("g")) {
        Data_Yesterday();
    } else if (letter == QLatin1String("l")) {
        DateRef date = Data_AsDate();
        modExtends::EndOfTheMonth(date);
        Data_AsDate(date);
    } else if (letter == QLatin1String("m")) {
        Data_Tomorrow();
    } else if (letter == QLatin1String("n") || code == 30) {
        Data_Inc(1);
    } else if (letter == QLatin1String("v") || letter == QLatin1String("z") || code == 31) {
        Data_Inc(-1);
    } else if (code == 11 || code == 12) {
        // An empty field stays empty, as with "l".
        DateRef date = Data_AsDate();
        if (modExtends::IsZero(date, false))
            return true;
        modExtends::IncMonth(date, code == 11 ? 1 : -1);
        Data_AsDate(date);
    } else if (code == 16) {
        FindAndOpenCalendar();
        return true;
    } else if (code == 13 || code == 3) {
        DateRef result = modConvert::StrToDateTime(text());
        // An empty text is accepted as the empty date. A parsed year before 1905 counts as invalid
        // and clears the field. Example: a text that parses to 1904 empties the field and, unless
        // OnKeyDown_Enter returns true, puts the caret back into it.
        if (text().isEmpty() || result->Year() >= 1905) {
            modExtends::ClearTime(result);
            Data_AsDate(result);
            if (OnKeyDown_Enter && OnKeyDown_Enter())
                return true;
            QString shared = key;
            // An accepted date still goes to the shared text-edit key handling unless
            // OnKeyDown_Enter returned true.
            return modControls::KeyDown_TextEdit(this, shared);
        }
        // A null DateRef, which the setter stores as the empty date.
        Data_AsDate(DateRef());
        if (!(OnKeyDown_Enter && OnKeyDown_Enter()))
            Text_Focus(QString());
        return true;
    } else {
        QString shared = key;
        return modControls::KeyDown_TextEdit(this, shared);
    }
    // Every date-setting branch ends here: the caret goes after the new text and the key is
    // consumed.
    Text_Focus(QString());
    return true;
}

bool edtDate::event(QEvent* event) {
    if (modExtends::ChainKey_Event(event, modExtends::ChainKeys::TabAndEnter, [this](QKeyEvent* press) {
            // Keys that KeyDown does not consume still reach the base line edit.
            if (!KeyDown(modControls::KeyText(press)))
                QLineEdit::keyPressEvent(press);
        }))
        return true;
    return QLineEdit::event(event);
}

void edtDate::keyPressEvent(QKeyEvent* event) {
    ListsInternal::KeyPress_Route(
        event, [this](const QString& key) { return KeyDown(key); },
        [this, event] {
            // A paste shortcut first runs Clipboard_ToPlainText, then the base class pastes.
            if (modTextControls::IsPasteKey(event))
                modTextControls::Clipboard_ToPlainText();
            QLineEdit::keyPressEvent(event);
        });
}

void edtDate::FindAndOpenCalendar() {
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    // Only siblings are searched, and the first btnDateChoice in child order wins. Without one the
    // key does nothing but is still consumed.
    for (QObject* child : parent->children())
        if (auto* button = qobject_cast<btnDateChoice*>(child)) {
            button->Show_Calendar();
            return;
        }
}

// ---------------------------------------------------------------------------
// Leaving, menu
// ---------------------------------------------------------------------------

void edtDate::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The base handler runs first. The commit can then rewrite the text and raise OnDateChanged
    // before OnAfterLostFocus runs.
    Validate_TextEntry(true);
    if (OnAfterLostFocus)
        OnAfterLostFocus();
}

bool edtDate::ConstructContextualMenu(QMenu* menu) {
    return modControls::TextEditControl_ConstructContextualMenu(this, menu);
}

bool edtDate::ContextualMenuAction(QAction* item) {
    return modControls::TextEditControl_ContextualMenuAction(this, item);
}

void edtDate::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    // No menu is shown when construction fails or adds nothing.
    if (!ConstructContextualMenu(&menu) || menu.isEmpty())
        return;
    if (QAction* chosen = menu.exec(event->globalPos()))
        ContextualMenuAction(chosen);
}
