/*
 * Opens the program's dialogs modally and lays out their bottom row of push buttons by control
 * name. Dialog_Show resets ModalResult and prepares the window under a wait cursor: dialog flags,
 * button layout, infDialog::Load, default and cancel marks, then placement. It then lists the
 * window as front-most, runs the menu-bar hook, installs the Escape filter and blocks in
 * ShowModally until the window is hidden, deleted or its exec ends. All shared state sits in one
 * function-local DialogState. Button and window marks are dynamic properties ("Cancel",
 * kPlacementProperty, "pvAnchorPending") that later steps read back.
 */
#include "modPVDialogs.h"

#include "ui/controls/ControlAnchors.h"
#include "app/interfaces/AppAccess.h"
#include "settings/CSettings.h"
#include "ui/look/WindowPositions.h"
#include "system/desktop/modSystem_Desktop.h"
#include "system/modSystem.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/infDialog.h"
#include "ui/look/WindowPlacement.h"
#include "ui/look/modControls.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <map>
#include <vector>

namespace modPVDialogs {

namespace {

// Shared state of all dialogs. eoFrontMostWindow is a stack of the windows Dialog_Show has open,
// held by QPointer so a deleted entry reads null. eiCocoaModalDialogToShow caches the
// system-version test: 0 not tested yet, 1 no deferred menu-bar refresh, 2 deferred refresh.
// eoCocoaModalDialogToShow is the window waiting for that refresh.
struct DialogState {
    qint64 ModalResult = 0;
    qint64 ModalParameter = 0;
    std::vector<QPointer<QWidget>> eoFrontMostWindow;
    qint64 eiCocoaModalDialogToShow = 0;
    QPointer<QWidget> eoCocoaModalDialogToShow;
    MenuBarHook eoMenuBarHook;
};

// Function-local static: built on first use and shared by every caller in the process, with no
// dependence on the initialisation order of other globals.
DialogState& State() {
    static DialogState state;
    return state;
}

constexpr const char* kCancelProperty = "Cancel";

// The push buttons with the agreed names, the last of each name in the
// window's control order (depth-first creation order).
std::map<QString, QPushButton*> NamedButtons(QWidget* window, std::initializer_list<const char*> names) {
    std::map<QString, QPushButton*> found;
    // findChildren returns every descendant, including buttons of nested top-level windows such as
    // child dialogs. Those are dropped by the window() test below.
    const QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        if (button->window() != window)
            continue;
        // Names are lower-cased before comparing, so "btnOK" and "btnOk" both match "btnok". A
        // later match overwrites an earlier one in the map.
        const QString name = button->objectName().toLower();
        for (const char* wanted : names)
            if (name == QLatin1String(wanted))
                found[name] = button;
    }
    return found;
}

// An absent name gives nullptr. Dialog_AlignButton, ButtonSetCancel and the checks in
// Dialog_ButtonDefaultSettings all accept nullptr.
QPushButton* Get(const std::map<QString, QPushButton*>& buttons, const char* name) {
    const auto it = buttons.find(QString::fromLatin1(name));
    return it == buttons.end() ? nullptr : it->second;
}

// A window made with setFixedSize has equal minimum and maximum, so it counts as not resizable and
// its buttons get no anchor locks. An example is the update wizard at 540 x 385.
bool IsResizable(const QWidget* window) { return window->minimumSize() != window->maximumSize(); }

bool HasOwnMenuBar(QWidget* window) {
    if (auto* main = qobject_cast<QMainWindow*>(window))
        if (main->menuWidget())
            return true;
    // Only a direct QMenuBar child counts; a menu bar nested deeper in a layout does not.
    return window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

// Escape in a dialog shown by Dialog_Show pushes its visible, enabled button
// with the cancel mark; without one Escape does nothing (Qt would otherwise
// close the dialog as if cancelled).
class EscapeFilter final : public QObject {
public:
    // The filter is a child of the window, so it is deleted with it. The object name lets
    // InstallEscapeFilter find an existing filter.
    explicit EscapeFilter(QWidget* window) : QObject(window) { setObjectName(QStringLiteral("pvEscapeFilter")); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only key presses sent to the watched window itself are handled; all other events go on
        // unchanged.
        if (watched != parent() || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Escape with any modifier, such as Shift+Escape, is left to normal handling.
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        auto* window = static_cast<QWidget*>(parent());
        const QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
        // The first matching button in findChildren order is clicked. Buttons of nested top-level
        // windows are skipped.
        for (QPushButton* button : buttons)
            if (button->window() == window && ButtonIsCancel(button) && button->isVisible() && button->isEnabled()) {
                button->click();
                return true;
            }
        return true;
    }
};

void InstallEscapeFilter(QWidget* window) {
    // Showing the same window again does not stack a second filter, so one Escape never clicks
    // twice.
    if (window->findChild<EscapeFilter*>(QStringLiteral("pvEscapeFilter"), Qt::FindDirectChildrenOnly))
        return;
    window->installEventFilter(new EscapeFilter(window));
}

// Waits until a window that is no QDialog is hidden or deleted.
class HideWatcher final : public QObject {
public:
    // The watcher owns nothing. It is installed on the window, and ShowModally removes it again
    // while the window still exists.
    HideWatcher(QWidget* window, QEventLoop* loop) : eoLoop(loop) { window->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Quits the loop on the window's first Hide. Returning false lets the window process the
        // hide as usual.
        if (event->type() == QEvent::Hide && static_cast<QWidget*>(watched)->isWindow())
            eoLoop->quit();
        return false;
    }

private:
    QEventLoop* eoLoop;
};

void ShowModally(QWidget* window, QWidget* parent) {
    // Modality is set before the window is shown, because Qt reads it when the window becomes
    // visible.
    window->setWindowModality(Qt::ApplicationModal);
    if (parent && window->parentWidget() == nullptr) {
        // Transient for the parent (stays above it), without handing the
        // parent the ownership of the window.
        window->winId();
        if (QWindow* handle = window->windowHandle())
            if (QWidget* top = parent->window(); top && top->winId())
                handle->setTransientParent(top->windowHandle());
    }
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        // QDialog::exec runs its own event loop, so no watcher is needed for dialogs.
        dialog->exec();
        return;
    }
    // The window may be deleted while the loop runs. The destroyed connection then quits the loop,
    // and guard reads null afterwards.
    QPointer<QWidget> guard(window);
    QEventLoop loop;
    HideWatcher watcher(window, &loop);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    // If the window is already hidden or gone after show(), no loop is entered, since no Hide or
    // destroyed signal would ever end it.
    if (guard && guard->isVisible())
        loop.exec(QEventLoop::DialogExec);
    // The watcher is a stack object, so its filter is removed from a window that still exists
    // before the watcher goes away.
    if (guard)
        guard->removeEventFilter(&watcher);
}

}  // namespace

// Getter and setter share a name and differ only by argument count; the same holds for
// ModalParameter.
qint64 ModalResult() { return State().ModalResult; }
void ModalResult(qint64 value) { State().ModalResult = value; }
qint64 ModalParameter() { return State().ModalParameter; }
void ModalParameter(qint64 value) { State().ModalParameter = value; }

MenuBarHook SetModalMenuBarHook(MenuBarHook hook) {
    // The old hook is moved out before the new one is stored, so the caller can restore it later.
    MenuBarHook previous = std::move(State().eoMenuBarHook);
    State().eoMenuBarHook = std::move(hook);
    return previous;
}

QWidget* Dialog_GetFrontMostWindow() {
    auto& list = State().eoFrontMostWindow;
    // A listed dialog that was deleted meanwhile no longer counts.
    while (!list.empty() && !list.back())
        list.pop_back();
    return list.empty() ? nullptr : list.back().data();
}

void Dialog_CenterToParentWindow(QWidget* window, QWidget* parent) {
    if (!window)
        return;
    // Without a parent, the application's ActiveWindow is used. A window that is its own active
    // window is centred on no parent at all, since parent becomes nullptr.
    if (!parent)
        if (infApp* app = AppAccess::App())
            parent = app->ActiveWindow();
    if (parent == window)
        parent = nullptr;
    modExtends::SetPosition_CenterToParent(window, parent);
}

void SetCocoaMenuBar() {
    DialogState& state = State();
    // Runs the menu-bar hook once more on the pending window and repaints it. The pending pointer
    // is then cleared, so a second call does nothing.
    if (QWidget* window = state.eoCocoaModalDialogToShow.data()) {
        if (state.eoMenuBarHook)
            state.eoMenuBarHook(window);
        window->update();
    }
    state.eoCocoaModalDialogToShow = nullptr;
}

void Dialog_Frame(QWidget* dialog, const QString& name, const QString& title) {
    dialog->setObjectName(name);
    // CustomizeWindowHint with only WindowTitleHint leaves a title bar without the platform's
    // default window buttons.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setWindowTitle(title);
    // Placement 1 makes Dialog_Show centre the window over its parent.
    dialog->setProperty(kPlacementProperty, 1);
}

void Dialog_Show(QWidget* window, qint64 parameter, QWidget* parent) {
    DialogState& state = State();
    // The reset happens before the null check, so a null window still leaves ModalResult at 0.
    state.ModalResult = 0;
    if (!window)
        return;

    qint64 loadResult = 0;
    {
        // The destructor of CursorStop ends the wait cursor when the block is left, also when Load
        // throws. The cursor covers only the preparation, not the modal show.
        modSystem::WaitCursor_Start();
        struct CursorStop {
            ~CursorStop() { modSystem::WaitCursor_Stop(); }
        } cursorStop;

        infApp* app = AppAccess::App();
        if (app)
            app->Log(QStringLiteral("Dialog: ") + window->windowTitle(), false);
        // ModalParameter is set before Load, so Load can read it.
        state.ModalParameter = parameter;
        // The window is hidden first; changing window flags below would otherwise hide a visible
        // window anyway.
        window->setVisible(false);
        if (!parent && app)
            parent = app->ActiveWindow();
        if (parent == window)
            parent = nullptr;

        const Qt::WindowType type = window->windowType();
        // Only plain Window or Widget types become Dialog; other types such as Sheet or Tool keep
        // theirs. The mask clears only the type bits and keeps all hints.
        if (type == Qt::Window || type == Qt::Widget)
            window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
        window->setWindowFlag(Qt::WindowMinimizeButtonHint, false);

        // The layout runs before Load, so a dialog can override the standard button row in its
        // Load; the update wizard does this. The default and cancel marks are set after Load.
        Dialog_AlignButtons(window);
        if (auto* dialog = dynamic_cast<infDialog*>(window))
            loadResult = dialog->Load();
        Dialog_ButtonDefaultSettings(window);

        const QVariant placementValue = window->property(kPlacementProperty);
        // A missing property counts as 1. Placement 1 is centred. Placement 0 tries the saved user
        // position first and is centred only if that fails and Load was not negative. Any other
        // value, such as 2, leaves the window where it is.
        const qint64 placement = placementValue.isValid() ? placementValue.toLongLong() : 1;
        if (placement == 1 || (placement == 0 && loadResult >= 0)) {
            bool restored = false;
            // WindowPos_Read gets the application window as reference and an empty key.
            if (placement == 0 && app)
                if (std::shared_ptr<CSettings> store = app->Settings_User())
                    restored = WindowPositions::WindowPos_Read(*store, window, app->AppWindow(), QString());
            // Without any parent left, for example no active window, the window is not moved.
            if (!restored && parent)
                Dialog_CenterToParentWindow(window, parent);
        }
    }

    // A negative Load closes the window without showing it. The window is never listed, and
    // ModalResult stays 0.
    if (loadResult < 0) {
        window->close();
        return;
    }

    // The parent may be deleted during the modal show; the guard keeps the final repaint from
    // touching it.
    QPointer<QWidget> parentGuard(parent);
    // The window is listed before the show so Dialog_GetFrontMostWindow returns it while it is
    // open. Dialogs nested inside push and pop their own entries, so the top entry is this window
    // again when the show returns.
    state.eoFrontMostWindow.emplace_back(window);
    try {
        if (!HasOwnMenuBar(window)) {
            if (state.eoMenuBarHook)
                state.eoMenuBarHook(window);
            if (state.eiCocoaModalDialogToShow == 0)
                state.eiCocoaModalDialogToShow = modSystem::System_Version(false) == QLatin1String("10.11") ? 2 : 1;
            if (state.eiCocoaModalDialogToShow == 2) {
                state.eoCocoaModalDialogToShow = window;
                // The 10 ms single shot has the window as context, so it is dropped if the window
                // is deleted first. By the time it runs, the modal show has begun, and
                // SetCocoaMenuBar runs the hook again on the shown window.
                QTimer::singleShot(10, window, [] { SetCocoaMenuBar(); });
            }
        }
        InstallEscapeFilter(window);
        ShowModally(window, parentGuard.data());
    } catch (...) {
        // The entry is removed and the exception passes on, so a failed show leaves no stale
        // front-most window.
        if (!state.eoFrontMostWindow.empty())
            state.eoFrontMostWindow.pop_back();
        throw;
    }
    if (!state.eoFrontMostWindow.empty())
        state.eoFrontMostWindow.pop_back();
    if (parentGuard)
        parentGuard->repaint();
}

// ---- Button layout ------------------------------------------------------------------

bool ButtonIsCancel(const QPushButton* button) { return button && button->property(kCancelProperty).toBool(); }

// The mark is stored as true or false, never removed. ButtonIsCancel reads a missing property as
// false.
void ButtonSetCancel(QPushButton* button, bool cancel) {
    if (button)
        button->setProperty(kCancelProperty, cancel);
}

void Dialog_AlignButton(QPushButton* button, bool right, qint64& position, qint64 bottom, const QString& caption) {
    if (!button)
        return;
    // Only plain QPushButtons get the default font and a height of 20; btnPushButton keeps its own
    // font and height.
    if (!qobject_cast<btnPushButton*>(button)) {
        button->setFont(modControls::Control_DefaultFont());
        button->resize(button->width(), 20);
    }
    // Only a width of exactly 80 is widened to 100, so running the layout again leaves a 100-wide
    // button as it is.
    if (button->width() == 80)
        button->resize(100, button->height());
    // The 10-pixel gap comes before each button. A right group started at W - 20 therefore begins
    // at W - 30, and a left group started at 5 begins at 15.
    position += right ? -10 : 10;

    QWidget* window = button->window();
    if (IsResizable(window)) {
        // Locks are computed before the move but applied only after it, through the
        // "pvAnchorPending" property, so the lock starts from the button's final place.
        int locks = ControlAnchors::Locks(button) | ControlAnchors::Bottom;
        if (right)
            locks = (locks | ControlAnchors::Right) & ~ControlAnchors::Left;
        else
            locks = (locks | ControlAnchors::Left) & ~ControlAnchors::Right;
        // Top and bottom together would stretch the button; the bottom edge wins.
        locks &= ~ControlAnchors::Top;
        button->setProperty("pvAnchorPending", locks);
    }
    if (!caption.isEmpty())
        button->setText(caption);

    // Example: window 540 x 385 gives bottom 372. A right-group button 100 wide and 20 high
    // starting at position 520 goes to 510 for the gap and then 410, so it is placed at left 410,
    // top 352. The next button starts from 410.
    const qint64 top = bottom - button->height();
    qint64 left;
    if (right) {
        position -= button->width();
        left = position;
    } else {
        left = position;
        position += button->width();
    }
    // Positions count in the window's content; a button inside a container
    // is placed in its container's coordinates.
    QPoint place{int(left), int(top)};
    // Example: a container at (5,55) in the window turns place (410,352) into (405,297) in the
    // container.
    if (QWidget* container = button->parentWidget(); container && container != window)
        place = container->mapFrom(window, place);
    button->move(place);

    const QVariant pending = button->property("pvAnchorPending");
    if (pending.isValid()) {
        ControlAnchors::Lock(button, pending.toInt());
        button->setProperty("pvAnchorPending", QVariant());
    } else {
        // Without a pending lock, ControlAnchors::Refresh is called after the move.
        ControlAnchors::Refresh(button);
    }
}

void Dialog_AlignButtons(QWidget* window) {
    if (!window)
        return;
    const auto buttons = NamedButtons(window, {"btnnext", "btnprevious", "btnok", "btncancel", "btnapply", "btnaction",
                                               "btnuser", "btnhelp", "btnpermissions"});
    // With btnPrevious present, btnCancel moves from the right group to the left group.
    const bool withPrevious = Get(buttons, "btnprevious") != nullptr;
    // Right group start: 20 from the right edge. The bottom edge of every button is 13 above the
    // window's bottom.
    qint64 position = window->width() - 20;
    const qint64 bottom = window->height() - 13;

    // The right group is laid out from right to left in this order: Next is rightmost, then
    // Previous, OK, Cancel and Apply.
    Dialog_AlignButton(Get(buttons, "btnnext"), true, position, bottom, QStringLiteral("&Fortfahren"));
    Dialog_AlignButton(Get(buttons, "btnprevious"), true, position, bottom, QStringLiteral("&Zurück"));
    Dialog_AlignButton(Get(buttons, "btnok"), true, position, bottom, QStringLiteral("&OK"));
    if (!withPrevious)
        Dialog_AlignButton(Get(buttons, "btncancel"), true, position, bottom, QStringLiteral("Abbre&chen"));
    Dialog_AlignButton(Get(buttons, "btnapply"), true, position, bottom, QStringLiteral("Ü&bernehmen"));

    // The left group runs rightwards from 5, so its first button sits at 15.
    position = 5;
    Dialog_AlignButton(Get(buttons, "btnaction"), false, position, bottom, QString());
    Dialog_AlignButton(Get(buttons, "btnuser"), false, position, bottom, QString());
    if (withPrevious)
        Dialog_AlignButton(Get(buttons, "btncancel"), false, position, bottom, QStringLiteral("Abbre&chen"));
    Dialog_AlignButton(Get(buttons, "btnhelp"), false, position, bottom, QString());
    Dialog_AlignButton(Get(buttons, "btnpermissions"), false, position, bottom, QStringLiteral("Einsicht..."));
}

void Dialog_ButtonDefaultSettings(QWidget* window) {
    if (!window)
        return;
    // Only the buttons chosen below answer Return: Qt's automatic default
    // (the focused or first push button of a dialog) is switched off.
    const QList<QPushButton*> all = window->findChildren<QPushButton*>();
    // Buttons of nested top-level windows keep their autoDefault.
    for (QPushButton* button : all)
        if (button->window() == window)
            button->setAutoDefault(false);

    const auto buttons = NamedButtons(window, {"btnnext", "btnok", "btncancel", "btnapply", "btnclose"});
    QPushButton* next = Get(buttons, "btnnext");
    QPushButton* ok = Get(buttons, "btnok");
    QPushButton* cancel = Get(buttons, "btncancel");
    QPushButton* apply = Get(buttons, "btnapply");
    QPushButton* close = Get(buttons, "btnclose");

    if (close) {
        // btnClose is explicitly not cancel and not default, unless the lone-close rule below
        // makes it default again.
        ButtonSetCancel(close, false);
        close->setDefault(false);
    }
    if (cancel)
        ButtonSetCancel(cancel, true);
    if (next)
        next->setDefault(true);
    if (ok)
        ok->setDefault(true);
    if (ok && apply)
        apply->setDefault(false);
    if (close && !cancel && !next && !ok && !apply)
        close->setDefault(true);
    // This rule runs last and overrides the cancel mark set above. Example: a dialog with only
    // btnCancel gets "&Fertig" as its caption, Return pushes it, and Escape finds no cancel
    // button, so the Escape filter swallows Escape.
    if (cancel && !ok && !next) {
        cancel->setText(QStringLiteral("&Fertig"));
        ButtonSetCancel(cancel, false);
        cancel->setDefault(true);
    }
}

}  // namespace modPVDialogs
