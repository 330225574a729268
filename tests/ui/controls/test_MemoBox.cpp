// The memo box: appending lines, the search with its messages, the context
// menu, keys and colours.
#include "ui/controls/ControlMessages.h"
#include "ui/controls/edtField.h"
#include "ui/controls/edtMemoBox.h"
#include "ui/look/Appearance.h"
#include "ui/look/modColors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPalette>
#include <QScrollBar>
#include <deque>
#include <gtest/gtest.h>

namespace {

// Sends a press and then a release through QApplication::sendEvent, so the widget has handled the
// key before the call returns. The text argument is the typed character; it is left empty for
// shortcuts such as Ctrl+F and Tab.
void KeyClick(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

// Separators become "-" and other actions are listed by object name, so the tests check the item
// order without depending on captions.
QStringList ItemNames(QMenu& menu) {
    QStringList names;
    for (QAction* action : menu.actions())
        names.append(action->isSeparator() ? QStringLiteral("-") : action->objectName());
    return names;
}

// Answers the search prompt from a queue (an empty optional cancels) and
// records the prompts and hint boxes.
class Recorder {
public:
    // The handlers are built in a lambda that is called at once, so the single member in the
    // initialiser list gets a finished set. eoGuard is declared after answers, prompts and hints,
    // so it is destroyed before the lists its handlers write to.
    Recorder()
        : eoGuard([this] {
              modControlMessages::Handlers handlers;
              // Records title|prompt|value, where value is the prefilled text on entry. An empty
              // queue, or a nullopt at the front, cancels and returns false; the nullopt is
              // popped. Otherwise the front answer is written back and popped. For example
              // {nullopt, QString()} cancels the first prompt and accepts an empty string at the
              // second.
              handlers.Input_Execute = [this](QString& value, const QString& title, const QString& prompt, QWidget*,
                                              const QString&) {
                  prompts.append(title + "|" + prompt + "|" + value);
                  if (answers.empty() || !answers.front()) {
                      if (!answers.empty())
                          answers.pop_front();
                      return false;
                  }
                  value = *answers.front();
                  answers.pop_front();
                  return true;
              };
              handlers.MsgBox_Hint = [this](const QString& title, const QString& text, const QString& explanation,
                                            QWidget*) { hints.append(title + "|" + text + "|" + explanation); };
              return handlers;
          }()) {}

    // Consumed front first, one entry per prompt.
    std::deque<std::optional<QString>> answers;
    QStringList prompts;
    QStringList hints;

private:
    modControlMessages::ScopedHandlers eoGuard;
};

}  // namespace

TEST(MemoBox, AddAppendsLines) {
    edtMemoBox box;
    box.Add("erste");
    EXPECT_EQ(box.toPlainText(), "erste");
    // The caret is put at the start so the next Add shows that lines go after the last one,
    // wherever the caret is.
    QTextCursor start = box.textCursor();
    start.setPosition(0);
    box.setTextCursor(start);
    box.Add("zweite");
    EXPECT_EQ(box.toPlainText(), "erste\nzweite");
    box.Clear();
    EXPECT_EQ(box.toPlainText(), "");
    box.ScrollToEndOfText();  // nothing to do in an empty box
    box.Add("eine");
    box.ScrollToEndOfText();
    // A single line fits the view, so scrolling to the end leaves the bar at 0.
    EXPECT_EQ(box.verticalScrollBar()->value(), 0);
}

TEST(MemoBox, SearchSelectsOneHitAfterAnother) {
    Recorder recorder;
    edtMemoBox box;
    // "SERVER" starts at 4 and "Server" at 24. The query "server" finds both, so the search
    // ignores case.
    box.setPlainText("Der SERVER und noch ein Server.");
    recorder.answers = {QString("server"), QString("server"), QString("server")};
    box.Search();
    EXPECT_EQ(box.textCursor().selectionStart(), 4);
    EXPECT_EQ(box.textCursor().selectedText(), "SERVER");
    box.Search();
    EXPECT_EQ(box.textCursor().selectionStart(), 24);
    // No hit lies after 24, so the selection stays there and the "no further matches" hint is
    // shown once.
    box.Search();
    EXPECT_EQ(box.textCursor().selectionStart(), 24);
    EXPECT_EQ(recorder.hints, QStringList{"Suchen|Keine weiteren Übereinstimmungen gefunden.|"});
    EXPECT_EQ(recorder.prompts.first(), "Suchen|Text suchen:|");
    EXPECT_EQ(recorder.prompts.last(), "Suchen|Text suchen:|server");  // prefilled with the last search

    // Moving the caret away starts again at the beginning.
    QTextCursor caret = box.textCursor();
    caret.setPosition(1);
    box.setTextCursor(caret);
    recorder.answers = {QString("server")};
    box.Search();
    EXPECT_EQ(box.textCursor().selectionStart(), 4);

    // A miss from the start, a cancelled and an empty prompt.
    recorder.hints.clear();
    // A miss found from the start gives a different hint than running out of further hits, and the
    // old selection at 4 stays.
    recorder.answers = {QString("fehlt")};
    box.Search();
    EXPECT_EQ(recorder.hints, QStringList{"Suchen|Keine Übereinstimmung gefunden.|"});
    EXPECT_EQ(box.textCursor().selectionStart(), 4);
    // The nullopt cancels the first search. The second gets an empty string, which is accepted but
    // changes neither SearchValue nor the selection.
    recorder.answers = {std::nullopt, QString()};
    box.Search();
    box.Search();
    EXPECT_EQ(box.SearchValue(), "fehlt");
    EXPECT_EQ(box.textCursor().selectedText(), "SERVER");
}

TEST(MemoBox, ContextMenuPutsTheWindowsItemsFirst) {
    Recorder recorder;
    edtMemoBox box;
    box.setPlainText("Text");
    QMenu plain;
    // The standard edit items, then select-all, then the search item, with a separator between
    // each group.
    ASSERT_TRUE(box.ConstructContextualMenu(&plain));
    EXPECT_EQ(ItemNames(plain), QStringList({"edit_cut", "edit_copy", "edit_paste", "edit_delete", "-", "edit_selall",
                                             "-", "popSearch"}));
    EXPECT_EQ(plain.actions().last()->text(), "Suchen");

    // Items added by OnPopupMenu come before the standard ones, and a separator follows them.
    box.OnPopupMenu = [](QMenu* menu) { menu->addAction("Fenster")->setObjectName("popWindow"); };
    QMenu withItem;
    box.ConstructContextualMenu(&withItem);
    EXPECT_EQ(ItemNames(withItem), QStringList({"popWindow", "-", "edit_cut", "edit_copy", "edit_paste",
                                                "edit_delete", "-", "edit_selall", "-", "popSearch"}));

    // The search item searches and reports itself as not handled by the shared menu.
    recorder.answers = {QString("text")};
    // The last item is popSearch. The query "text" selects "Text", and the call still returns
    // false.
    EXPECT_FALSE(box.ContextualMenuAction(withItem.actions().last()));
    EXPECT_EQ(box.textCursor().selectedText(), "Text");
    QString handled;
    // Other items are passed on by object name, and the handler's result comes back from
    // ContextualMenuAction.
    box.OnPopupMenu_Action = [&](const QString& name) {
        handled = name;
        return true;
    };
    EXPECT_TRUE(box.ContextualMenuAction(withItem.actions().first()));
    EXPECT_EQ(handled, "popWindow");
}

TEST(MemoBox, Keys) {
    Recorder recorder;
    QWidget window;
    edtMemoBox box(&window);
    edtField field(&window);
    // The window is shown and made active so that setFocus and focusWidget work.
    window.show();
    QApplication::setActiveWindow(&window);
    box.setFocus();
    KeyClick(&box, Qt::Key_A, Qt::NoModifier, "a");
    KeyClick(&box, Qt::Key_Return, Qt::NoModifier, "\r");
    KeyClick(&box, Qt::Key_B, Qt::NoModifier, "b");
    EXPECT_EQ(box.toPlainText(), "a\nb");  // Return is a line break

    // Ctrl+F opens the search prompt. The Recorder's queue is empty, so the prompt is cancelled
    // after it is recorded.
    KeyClick(&box, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(recorder.prompts.size(), 1);

    QStringList seen;
    // OnKeyDown gets the key text first. Returning true swallows the key, so the "x" is never
    // inserted.
    box.OnKeyDown = [&](const QString& key) {
        seen.append(key);
        return key == QLatin1String("x");
    };
    KeyClick(&box, Qt::Key_X, Qt::NoModifier, "x");
    EXPECT_EQ(box.toPlainText(), "a\nb");
    EXPECT_EQ(seen, QStringList{"x"});

    // Tab moves focus to the next control and inserts no tab character.
    KeyClick(&box, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &field);
    EXPECT_EQ(box.toPlainText(), "a\nb");

    // A Return walk passes over a memo box whose EnterStop is off.
    edtField last(&window);
    last.show();
    field.setFocus();
    // From field, Return skips the memo box, whose EnterStop is left at its default, and reaches
    // last. From last it wraps around and passes over the box again, back to field.
    KeyClick(&field, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), &last);
    last.setFocus();
    KeyClick(&last, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), &field);
}

TEST(MemoBox, WriteableAndColours) {
    QWidget window;
    edtMemoBox box(&window);
    window.show();
    // Read-only is turned on, and the base colour becomes modColors' background colour.
    box.Writeable(false);
    EXPECT_FALSE(box.Writeable());
    EXPECT_TRUE(box.isReadOnly());
    EXPECT_EQ(box.palette().color(QPalette::Base), modColors::ToQColor(modColors::Color_Background()));
    box.Writeable(true);
    EXPECT_TRUE(box.Writeable());
    // In dark mode the important background is shown as the system fill colour, and navy text is
    // shown as a fixed lighter colour rather than as given.
    Appearance::ScopedDarkMode dark(true);
    box.BackColor(modColors::Color_Important_Background());
    EXPECT_EQ(box.palette().color(QPalette::Base), Appearance::SystemFillColor());
    box.TextColor(modColors::Color_Navy());
    EXPECT_EQ(box.palette().color(QPalette::Text), QColor(25, 130, 210));
}
