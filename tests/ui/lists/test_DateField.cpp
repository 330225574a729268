// The date field (typed dates, completion on leaving, shortcut keys, Enter,
// read-only) and the date button with its calendar pop-up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

#include "support/TestSupport.h"
#include "ui/lists/btnDateChoice.h"
#include "ui/lists/edtDate.h"

namespace {

// Sends only a key press, with no release, straight to the widget.
void Key(QWidget* widget, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

// Simulates leaving the field with a focus-out event without moving real focus; the field's
// reading and completion on leaving react to this event.
void Leave(QWidget* widget) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &out);
}

// Formats without zero padding, so midnight shows as "0:0".
QString Day(const DateRef& date) {
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(date->Year())
        .arg(date->Month())
        .arg(date->Day())
        .arg(date->Hour())
        .arg(date->Minute());
}

// de_DE, the clock on 10 March 2024, 14:30.
struct DateFixture : ::testing::Test {
    // Locale and clock stay fixed for the fixture's lifetime, so every relative date counts from
    // 10.03.2024, 14:30 and uses the German format.
    TestSupport::ScopedLocale locale{QStringLiteral("de_DE")};
    TestSupport::ScopedNow now{QDateTime(QDate(2024, 3, 10), QTime(14, 30))};
    QWidget window;
    // The window owns the field; it is created by the member initializer before SetUp runs.
    edtDate* field = new edtDate(&window);
    void SetUp() override {
        window.resize(300, 200);
        field->setGeometry(10, 10, 100, 22);
        field->Open();
    }
};

}  // namespace

TEST_F(DateFixture, LeavingReadsAndCompletesTheText) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    // A day alone takes the current month and year. A day past the month's end is cut to the
    // month's last day, a two-digit year becomes 20xx, an impossible day clears the field, and a
    // single-digit day or month is zero-padded.
    const Case cases[] = {
        {"15", "15.03.2024"},   {"31.4.2025", "30.04.2025"}, {"31.4.25", "30.04.2025"},
        {"31.2", "28.02.2024"}, {"45.1.2024", ""},           {"5.3.2024", "05.03.2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        field->setText(QString::fromLatin1(c.typed));
        Leave(field);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown));
    }
    field->setText(QStringLiteral("31.4.25"));
    Leave(field);
    // The date read back from the text is at midnight.
    EXPECT_EQ(Day(field->Data_AsDate()), QStringLiteral("2025-4-30 0:0"));
}

TEST_F(DateFixture, ShortcutKeys) {
    // Up on an empty field gives today; n moves a day on. Down followed by v brings 11.03 back to
    // 09.03, and PageUp moves a month on.
    Key(field, Qt::Key_Up);
    EXPECT_EQ(field->text(), QStringLiteral("10.03.2024"));  // today, not tomorrow
    Key(field, Qt::Key_N, QStringLiteral("n"));
    EXPECT_EQ(field->text(), QStringLiteral("11.03.2024"));
    Key(field, Qt::Key_Down);
    Key(field, Qt::Key_V, QStringLiteral("v"));
    EXPECT_EQ(field->text(), QStringLiteral("09.03.2024"));
    Key(field, Qt::Key_PageUp);
    EXPECT_EQ(field->text(), QStringLiteral("09.04.2024"));

    field->setText(QStringLiteral("10.2.2024"));
    // l goes to the month's last day: 29.02 in leap-year 2024.
    Key(field, Qt::Key_L, QStringLiteral("l"));
    EXPECT_EQ(field->text(), QStringLiteral("29.02.2024"));

    // On an empty field, l, PageDown and PageUp leave it empty.
    field->setText(QString());
    Key(field, Qt::Key_L, QStringLiteral("l"));
    EXPECT_EQ(field->text(), QString());
    Key(field, Qt::Key_PageDown);
    EXPECT_EQ(field->text(), QString());
    Key(field, Qt::Key_PageUp);
    EXPECT_EQ(field->text(), QString());

    field->setText(QStringLiteral(" 5.3.2024 "));
    // Space trims surrounding blanks but does not reformat the text.
    Key(field, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(field->text(), QStringLiteral("5.3.2024"));

    int changes = 0;
    field->OnDateChanged = [&](const DateRef&) { ++changes; };
    Key(field, Qt::Key_H, QStringLiteral("h"));
    Key(field, Qt::Key_H, QStringLiteral("h"));
    // Each h raises OnDateChanged, because the stored date carries a time of day that differs from
    // the date read back from the text.
    EXPECT_EQ(changes, 2);  // the time of day differs from the date read back
}

TEST_F(DateFixture, EnterTakesOrClears) {
    int enters = 0;
    // The handler counts and returns false, so the field's own Enter handling still runs:
    // unreadable text is cleared, and readable text is formatted.
    field->OnKeyDown_Enter = [&] { return ++enters, false; };
    field->setText(QStringLiteral("xyz"));
    Key(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(enters, 1);

    field->setText(QStringLiteral("5.3.2024"));
    Key(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), QStringLiteral("05.03.2024"));
    EXPECT_EQ(enters, 2);
}

TEST_F(DateFixture, ReadOnlySwallowsKeysButTab) {
    // Read-only swallows typing and date keys, yet Tab still walks the focus chain through
    // OnGetNextFocusControl.
    field->Writeable(false);
    field->setText(QStringLiteral("05.03.2024"));
    Key(field, Qt::Key_H, QStringLiteral("h"));
    Key(field, Qt::Key_Up);
    EXPECT_EQ(field->text(), QStringLiteral("05.03.2024"));
    int asked = 0;
    field->OnGetNextFocusControl = [&]() -> QWidget* { return ++asked, nullptr; };
    Key(field, Qt::Key_Tab);
    EXPECT_EQ(asked, 1);  // the chain was walked
}

// ---- calendar -------------------------------------------------------------------------------

struct CalendarFixture : DateFixture {
    // The button is linked to the field and the window is shown, so that the pop-up's on-screen
    // placement can be computed.
    btnDateChoice* button = new btnDateChoice(&window);
    void SetUp() override {
        DateFixture::SetUp();
        button->setGeometry(112, 10, 22, 22);
        button->EdtDateField = field;
        window.show();
    }
    // Resets the fake pointer source, so one test's fake does not carry over into the next.
    void TearDown() override { CalendarPointer::SetSourceForTests({}); }
};

TEST_F(CalendarFixture, ADayClickHandsTheDayOver) {
    // The stored date (1 Feb) is left behind by retyped text; the calendar opens on the typed
    // 5.3.24, and the field is formatted while the pop-up is open.
    field->setText(QStringLiteral("5.3.24"));
    field->Data_AsDate(Date::Create(2024, 2, 1));
    field->setText(QStringLiteral("5.3.24"));
    QString shownWhileOpen;
    QDate preselected;
    button->OnCalendarShown = [&](dlgCalendar* popup) {
        shownWhileOpen = field->text();
        preselected = popup->calCalendar()->selectedDate();
        Q_EMIT popup->calCalendar()->clicked(QDate(2024, 3, 5));
    };
    button->Show_Calendar();
    EXPECT_EQ(shownWhileOpen, QStringLiteral("05.03.2024"));
    EXPECT_EQ(preselected, QDate(2024, 3, 5));
    // A day click hands the day over as the integer yyyymmdd, here 20240305, and writes it to the
    // field at midnight.
    EXPECT_EQ(dlgCalendar::HandOver(), 20240305);
    EXPECT_EQ(Day(field->Data_AsDate()), QStringLiteral("2024-3-5 0:0"));
}

TEST_F(CalendarFixture, CancelWritesNothing) {
    struct Case {
        const char* name;
        std::function<void(dlgCalendar*)> cancel;
    };
    // Four ways to cancel: Escape, closing the window, a left press one pixel left of the pop-up,
    // and the pointer 101 pixels past its right edge with no button held. Each must leave HandOver
    // at 0 and the field empty.
    const Case cases[] = {
        {"Esc", [](dlgCalendar* p) { Key(p, Qt::Key_Escape); }},
        {"window manager", [](dlgCalendar* p) { p->close(); }},
        {"press outside",
         [](dlgCalendar* p) {
             // The fake source makes timClickOutsideCheck_Action see this position and button
             // instead of the real mouse.
             CalendarPointer::SetSourceForTests([p] {
                 return CalendarPointer::State{p->mapToGlobal(QPoint(-1, 10)), Qt::LeftButton};
             });
             p->timClickOutsideCheck_Action();
         }},
        {"mouse far away",
         [](dlgCalendar* p) {
             CalendarPointer::SetSourceForTests([p] {
                 return CalendarPointer::State{p->mapToGlobal(QPoint(p->width() + 101, 0)), Qt::NoButton};
             });
             p->timClickOutsideCheck_Action();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->setText(QString());
        button->OnCalendarShown = c.cancel;
        button->Show_Calendar();
        EXPECT_EQ(dlgCalendar::HandOver(), 0);
        EXPECT_EQ(field->text(), QString());
        CalendarPointer::SetSourceForTests({});
    }
}

TEST_F(CalendarFixture, EdgesCountAsInside) {
    bool stillOpen = false;
    button->OnCalendarShown = [&](dlgCalendar* p) {
        CalendarPointer::SetSourceForTests([p] {
            // (width, height) lies one pixel past the last pixel in QRect terms, yet the pop-up
            // must still count it as inside and stay open.
            return CalendarPointer::State{p->mapToGlobal(QPoint(p->width(), p->height())), Qt::LeftButton};
        });
        p->timClickOutsideCheck_Action();
        stillOpen = p->isVisible();
        Q_EMIT p->calCalendar()->clicked(QDate(2024, 3, 1));
    };
    button->Show_Calendar();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(field->text(), QStringLiteral("01.03.2024"));
}

TEST_F(CalendarFixture, PopupStaysOnScreenNearTheBottom) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The window sits flush with the bottom of the screen, so the calendar has to be placed so
    // that it stays within the screen rather than below the field. It must also keep at least 135
    // by 143 pixels.
    window.move(screen.left() + 20, screen.bottom() - window.height() + 1);
    field->move(10, window.height() - 30);
    QRect placed;
    button->OnCalendarShown = [&](dlgCalendar* p) {
        placed = p->geometry();
        Key(p, Qt::Key_Escape);
    };
    button->Show_Calendar();
    EXPECT_LE(placed.bottom(), screen.bottom());
    EXPECT_GE(placed.width(), 135);
    EXPECT_GE(placed.height(), 143);
    EXPECT_GE(placed.top(), screen.top());
}

TEST_F(CalendarFixture, EmptyFieldOpensOnThePreselectedDay) {
    // With an empty field, the calendar opens on the day that OnGetPreselectDay supplies.
    button->OnGetPreselectDay = [] { return Date::Create(2023, 12, 24); };
    QDate opened;
    button->OnCalendarShown = [&](dlgCalendar* p) {
        opened = p->calCalendar()->selectedDate();
        Key(p, Qt::Key_Escape);
    };
    button->Show_Calendar();
    EXPECT_EQ(opened, QDate(2023, 12, 24));
}
