#pragma once

#include <QLineEdit>
#include <functional>

#include "core/values/Date.h"
#include "core/values/Variant.h"
#include "ui/look/FocusChain.h"

class QAction;
class QMenu;

// The library's date field. The user types a date in free form; Return/Enter
// and leaving the field read it back (modConvert::StrToDateTime, and on
// leaving a day-month-year completion of texts the parser rejects: "15" is the
// 15th of this month, "31.4.2025" is 30 April 2025, two-digit years as the
// parser completes them). Letters set the date (h today, g yesterday, m
// tomorrow, n/v/z one day on/back, l the month's last day), Up/Down move it
// by a day, Page Up/Down by a month (an empty field stays empty), a function
// key opens the calendar of the first date button beside the field. The
// stored date follows the text lazily and is shown by the mask DateFormat.
// A read-only field swallows every key but Tab and Shift+Tab.
class edtDate : public QLineEdit, public infNextFocusControl {
    Q_OBJECT
public:
    explicit edtDate(QWidget* parent = nullptr);

    QString DateFormat = QStringLiteral("DDMMYYYY");
    bool EnterStop = true;
    Variant Tag;

    std::function<void()> OnAfterLostFocus;
    std::function<void(const DateRef& date)> OnDateChanged;
    std::function<QWidget*()> OnGetNextFocusControl;
    std::function<bool()> OnKeyDown_Enter;

    // The opening: the stored date (empty), then the control defaults.
    void Open();

    // A copy of the stored date, brought in line with the text first; the
    // empty date (0 total seconds) for an empty field. Never null.
    DateRef Data_AsDate();
    // Stores the date (null: the empty date), rewrites the text by DateFormat
    // and raises OnDateChanged when the stored date changed.
    void Data_AsDate(const DateRef& date);
    bool Data_Exists();
    void Data_Inc(qint64 days);
    void Data_Today();
    void Data_Tomorrow();
    void Data_Yesterday();
    void Text_Focus(const QString& text);
    // StrToDateTime of the text, time of day cleared, assigned.
    void Text_SetAsDate(const QString& text);
    bool Writeable() const;
    void Writeable(bool value);

    // One key; true when consumed.
    bool KeyDown(const QString& key);
    bool ConstructContextualMenu(QMenu* menu);
    bool ContextualMenuAction(QAction* item);

    QWidget* GetNextFocusControl() override;
    FocusKind FocusChain_Kind() const override { return FocusKind::Date; }
    bool FocusChain_EnterStop() const override { return EnterStop; }
    void FocusChain_TextFocus() override { Text_Focus(QString()); }
    void FocusChain_SelectAll() override { selectAll(); }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Validate_TextEntry(bool store);
    void FindAndOpenCalendar();
    void AssignDay(const DateRef& date);

    DateRef eoDate;
    bool ebOpened = false;
};
