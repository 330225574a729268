// Modal showing of dialogs and the button row laid out by control name.
#include "ModalHelper.h"
#include "app/interfaces/AppAccess.h"
#include "app/interfaces/AppObjectBase.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/infDialog.h"
#include "ui/messages/modPVDialogs.h"

#include <QDialog>
#include <QMenuBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Reports Main as both the active and the application window, and collects every logged text in
// Lines so tests can check what Dialog_Show writes to the log.
class MainWindowApp final : public AppObjectBase {
public:
    QWidget* ActiveWindow() override { return Main; }
    QWidget* AppWindow() override { return Main; }
    void Log(const QString& text, bool) override { Lines.append(text); }
    QWidget* Main = nullptr;
    QStringList Lines;
};

// A dialog with a Load of its own.
class LoadingDialog final : public QDialog, public infDialog {
public:
    explicit LoadingDialog(qint64 answer) : eiAnswer(answer) {}
    // Counts each call and returns the answer fixed at construction; the tests use 0 and -1.
    qint64 Load() override {
        ++Loads;
        return eiAnswer;
    }
    int Loads = 0;
    bool Shown = false;

protected:
    // Records that the dialog really reached the screen, which the test with a negative Load
    // expects never happens.
    void showEvent(QShowEvent* event) override {
        Shown = true;
        QDialog::showEvent(event);
    }

private:
    qint64 eiAnswer;
};

// Adds a button whose object name and text are both the given name; own picks btnPushButton, whose
// height the layout keeps, while a plain button's height is set to 20.
QPushButton* AddButton(QWidget* window, const QString& name, int width, int height = 20, bool own = false) {
    QPushButton* button = own ? new btnPushButton(window) : new QPushButton(window);
    button->setObjectName(name);
    button->setText(name);
    button->setGeometry(0, 0, width, height);
    return button;
}

class DialogsTest : public ::testing::Test {
protected:
    // Shows a 900 x 600 main window at 100, 100 and makes it the app's main window, the window
    // Dialog_Show is expected to centre over.
    void SetUp() override {
        eoMain.setWindowTitle("Hauptfenster");
        eoMain.setGeometry(100, 100, 900, 600);
        eoMain.show();
        eoApp.Main = &eoMain;
    }
    // Clears the menu bar hook, whose lambdas capture a test's local variables, so it is never
    // called after that test ends.
    void TearDown() override { modPVDialogs::SetModalMenuBarHook(nullptr); }

    QWidget eoMain;
    MainWindowApp eoApp;
    AppAccess::ScopedApp eoScope{&eoApp};
};

}  // namespace

TEST_F(DialogsTest, OkAndCancelOnASmallDialog) {
    QDialog dialog;
    dialog.resize(500, 135);
    QPushButton* ok = AddButton(&dialog, "btnOK", 80);
    QPushButton* cancel = AddButton(&dialog, "btnCancel", 100);
    // The second pass shows that laying out and marking an already handled dialog gives the same
    // result.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        modPVDialogs::Dialog_AlignButtons(&dialog);
        modPVDialogs::Dialog_ButtonDefaultSettings(&dialog);
        // Buttons end 100 x 20 and 13 above the bottom edge (135 - 13 - 20 = 102); OK ends 30 from
        // the right (500 - 30 = 470) and Cancel sits 10 to its left, from 260 to 360.
        EXPECT_EQ(ok->geometry(), QRect(370, 102, 100, 20));
        EXPECT_EQ(cancel->geometry(), QRect(260, 102, 100, 20));
        EXPECT_EQ(ok->text(), "&OK");
        EXPECT_EQ(cancel->text(), "Abbre&chen");
        EXPECT_TRUE(ok->isDefault());
        EXPECT_FALSE(cancel->isDefault());
        EXPECT_TRUE(modPVDialogs::ButtonIsCancel(cancel));
        EXPECT_FALSE(modPVDialogs::ButtonIsCancel(ok));
    }
}

TEST_F(DialogsTest, WizardRowAndLeftGroup) {
    QDialog dialog;
    dialog.resize(600, 400);
    QPushButton* next = AddButton(&dialog, "btnNext", 100);
    QPushButton* previous = AddButton(&dialog, "btnPrevious", 100);
    QPushButton* cancel = AddButton(&dialog, "btnCancel", 100);
    QPushButton* help = AddButton(&dialog, "btnHelp", 60);
    modPVDialogs::Dialog_AlignButtons(&dialog);
    modPVDialogs::Dialog_ButtonDefaultSettings(&dialog);
    // On a 400 high dialog the row sits at 400 - 33 = 367; Next ends at 600 - 30 = 570, Previous
    // sits 10 to its left.
    EXPECT_EQ(next->geometry(), QRect(470, 367, 100, 20));
    EXPECT_EQ(next->text(), "&Fortfahren");
    EXPECT_EQ(previous->geometry(), QRect(360, 367, 100, 20));
    EXPECT_EQ(previous->text(), "&Zurück");
    // Cancel and Help form a group at the left, from x 15, with Help 10 after Cancel: 15 + 100 +
    // 10 = 125.
    EXPECT_EQ(cancel->geometry(), QRect(15, 367, 100, 20));
    EXPECT_EQ(help->geometry(), QRect(125, 367, 60, 20));
    EXPECT_TRUE(next->isDefault());
    EXPECT_TRUE(modPVDialogs::ButtonIsCancel(cancel));
}

TEST_F(DialogsTest, ApplyCloseAndFinishRules) {
    {
        QDialog dialog;
        dialog.resize(500, 200);
        QPushButton* ok = AddButton(&dialog, "btnOk", 100);
        QPushButton* cancel = AddButton(&dialog, "btnCancel", 100);
        QPushButton* apply = AddButton(&dialog, "btnapply", 100);
        apply->setDefault(true);
        modPVDialogs::Dialog_AlignButtons(&dialog);
        modPVDialogs::Dialog_ButtonDefaultSettings(&dialog);
        // OK goes rightmost, then Cancel, then apply, and the default moves from apply to OK.
        EXPECT_GT(ok->x(), cancel->x());
        EXPECT_GT(cancel->x(), apply->x());
        EXPECT_EQ(apply->text(), "Ü&bernehmen");
        EXPECT_TRUE(ok->isDefault());
        EXPECT_FALSE(apply->isDefault());
    }
    {
        QDialog dialog;
        dialog.resize(500, 200);
        QPushButton* cancel = AddButton(&dialog, "btnCancel", 100);
        modPVDialogs::Dialog_ButtonDefaultSettings(&dialog);
        // A Cancel button alone is relabelled as the finish button, becomes the default and stops
        // counting as a cancel button.
        EXPECT_EQ(cancel->text(), "&Fertig");
        EXPECT_TRUE(cancel->isDefault());
        EXPECT_FALSE(modPVDialogs::ButtonIsCancel(cancel));
    }
    {
        QDialog dialog;
        dialog.resize(500, 200);
        QPushButton* close = AddButton(&dialog, "btnClose", 80);
        close->move(7, 9);
        // A Close button marked as cancel keeps its position and width through the layout, becomes
        // the default and no longer counts as a cancel button.
        modPVDialogs::ButtonSetCancel(close, true);
        modPVDialogs::Dialog_AlignButtons(&dialog);
        modPVDialogs::Dialog_ButtonDefaultSettings(&dialog);
        EXPECT_EQ(close->geometry(), QRect(7, 9, 80, 20));
        EXPECT_TRUE(close->isDefault());
        EXPECT_FALSE(modPVDialogs::ButtonIsCancel(close));
    }
    {
        // Other names keep their design; Qt's automatic default is off.
        QDialog dialog;
        dialog.resize(500, 200);
        QPushButton* other = AddButton(&dialog, "PushButton1", 80);
        other->move(3, 4);
        modPVDialogs::Dialog_AlignButtons(&dialog);
        modPVDialogs::Dialog_ButtonDefaultSettings(&dialog);
        EXPECT_EQ(other->geometry(), QRect(3, 4, 80, 20));
        EXPECT_EQ(other->text(), "PushButton1");
        EXPECT_FALSE(other->isDefault());
        EXPECT_FALSE(other->autoDefault());
    }
}

TEST_F(DialogsTest, OwnPushButtonKeepsItsHeightOthersGetTwenty) {
    QDialog dialog;
    dialog.resize(500, 200);
    QPushButton* own = AddButton(&dialog, "btnOK", 100, 30, true);
    QPushButton* plain = AddButton(&dialog, "btnCancel", 100, 30);
    modPVDialogs::Dialog_AlignButtons(&dialog);
    EXPECT_EQ(own->height(), 30);
    // The own button keeps its 30 pixels and its bottom edge still lands 13 above the dialog's
    // bottom (200 - 13 = 187); the plain one is cut to 20.
    EXPECT_EQ(own->geometry().bottom() + 1, 187);
    EXPECT_EQ(plain->height(), 20);
}

TEST_F(DialogsTest, ResizableDialogButtonsFollowTheirEdges) {
    QDialog dialog;
    dialog.setMinimumSize(300, 100);
    dialog.setMaximumSize(900, 600);
    // Minimum and maximum differ, so the dialog can be resized and the buttons have to follow it.
    dialog.resize(500, 200);
    QPushButton* ok = AddButton(&dialog, "btnOK", 100);
    QPushButton* help = AddButton(&dialog, "btnHelp", 100);
    modPVDialogs::Dialog_AlignButtons(&dialog);
    dialog.show();
    dialog.resize(700, 300);
    // Runs the event loop briefly so the resize has been handled before the positions are read.
    ModalHelper::Wait(10);
    // After the resize to 700 x 300, OK ends 30 from the right (570 + 100 = 670) at 300 - 33 =
    // 267, and Help stays at the left edge, x 15.
    EXPECT_EQ(ok->geometry(), QRect(570, 267, 100, 20));
    EXPECT_EQ(help->geometry(), QRect(15, 267, 100, 20));
}

TEST_F(DialogsTest, ShowCentresOverTheMainWindowAndRunsModally) {
    const auto failsafe = ModalHelper::Failsafe();
    LoadingDialog dialog(0);
    dialog.setWindowTitle("Pfadeinstellungen");
    dialog.resize(500, 135);
    QPushButton* ok = AddButton(&dialog, "btnOK", 80);
    QPushButton* cancel = AddButton(&dialog, "btnCancel", 100);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    std::vector<QWidget*> hooked;
    modPVDialogs::SetModalMenuBarHook([&hooked](QWidget* window) { hooked.push_back(window); });
    // Seeds a nonzero result so the test can see Dialog_Show reset it to 0.
    modPVDialogs::ModalResult(5);

    QRect placed;
    bool modal = false;
    QWidget* frontMost = nullptr;
    // The action runs inside the modal loop of Dialog_Show, so it can read the dialog's state
    // while it is open before closing it.
    ModalHelper::WhenModal([&](QWidget* shown) {
        modal = shown == &dialog && dialog.isModal();
        placed = dialog.geometry();
        frontMost = modPVDialogs::Dialog_GetFrontMostWindow();
        // Escape pushes the cancel button.
        ModalHelper::KeyClick(&dialog, Qt::Key_Escape);
    });
    // Returns only after the dialog is closed; the 7 passed here is read back afterwards through
    // ModalParameter.
    modPVDialogs::Dialog_Show(&dialog, 7, nullptr);

    EXPECT_TRUE(modal);
    EXPECT_EQ(dialog.Loads, 1);
    EXPECT_EQ(modPVDialogs::ModalResult(), 0);
    EXPECT_EQ(modPVDialogs::ModalParameter(), 7);
    EXPECT_EQ(eoApp.Lines, QStringList({"Dialog: Pfadeinstellungen"}));
    EXPECT_EQ(frontMost, &dialog);
    // Once the dialog is closed no front-most dialog is left.
    EXPECT_EQ(modPVDialogs::Dialog_GetFrontMostWindow(), nullptr);
    EXPECT_EQ(hooked, std::vector<QWidget*>({&dialog}));
    // The dialog is centred horizontally over the main window's frame.
    EXPECT_EQ(placed.center().x(), eoMain.frameGeometry().center().x());
    EXPECT_EQ(ok->geometry(), QRect(370, 102, 100, 20));
    EXPECT_EQ(cancel->geometry().right() + 1, 360);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_TRUE(modPVDialogs::ButtonIsCancel(cancel));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST_F(DialogsTest, NegativeLoadClosesUnshown) {
    LoadingDialog dialog(-1);
    dialog.resize(500, 135);
    QPushButton* ok = AddButton(&dialog, "btnOK", 80);
    // Load answers -1, so Dialog_Show returns without ever showing the dialog.
    modPVDialogs::Dialog_Show(&dialog, 0, nullptr);
    EXPECT_EQ(dialog.Loads, 1);
    EXPECT_FALSE(dialog.Shown);
    EXPECT_TRUE(ok->isDefault());            // laid out and marked all the same
    EXPECT_EQ(ok->width(), 100);
    EXPECT_EQ(modPVDialogs::Dialog_GetFrontMostWindow(), nullptr);
}

TEST_F(DialogsTest, NoWindowOnlyResetsTheResult) {
    modPVDialogs::ModalResult(3);
    // A null window only resets the result to 0; nothing is written to the log.
    modPVDialogs::Dialog_Show(nullptr, 9, nullptr);
    EXPECT_EQ(modPVDialogs::ModalResult(), 0);
    EXPECT_TRUE(eoApp.Lines.isEmpty());
}

TEST_F(DialogsTest, NestedDialogsStackAndOwnMenuBarsStay) {
    const auto failsafe = ModalHelper::Failsafe();
    QDialog outer;
    outer.resize(400, 300);
    QDialog inner;
    inner.resize(200, 100);
    new QMenuBar(&inner);
    std::vector<QWidget*> hooked;
    modPVDialogs::SetModalMenuBarHook([&hooked](QWidget* window) { hooked.push_back(window); });

    QWidget* duringInner = nullptr;
    QWidget* afterInner = nullptr;
    ModalHelper::WhenModal([&](QWidget*) {
        // The inner watcher skips the outer dialog, so it waits for the inner one to become the
        // active modal window.
        ModalHelper::WhenModal(
            [&](QWidget*) {
                duringInner = modPVDialogs::Dialog_GetFrontMostWindow();
                inner.reject();
            },
            &outer);
        // The inner dialog runs its own modal loop inside the outer one; once it returns, the
        // outer dialog is front-most again.
        modPVDialogs::Dialog_Show(&inner, 0, nullptr);
        afterInner = modPVDialogs::Dialog_GetFrontMostWindow();
        outer.reject();
    });
    modPVDialogs::Dialog_Show(&outer, 0, nullptr);
    EXPECT_EQ(duringInner, &inner);
    EXPECT_EQ(afterInner, &outer);
    EXPECT_EQ(hooked, std::vector<QWidget*>({&outer}));  // the inner one brings its own menu bar
}

TEST_F(DialogsTest, PlacementOtherThanParentOrDefaultIsNotMoved) {
    const auto failsafe = ModalHelper::Failsafe();
    QDialog dialog;
    // The dialog's placement property holds a value for which Dialog_Show is expected to leave the
    // corner at 5, 6.
    dialog.setProperty(modPVDialogs::kPlacementProperty, 3);
    dialog.setGeometry(5, 6, 200, 100);
    QRect placed;
    ModalHelper::WhenModal([&](QWidget*) {
        placed = dialog.geometry();
        dialog.reject();
    });
    modPVDialogs::Dialog_Show(&dialog, 0, nullptr);
    EXPECT_EQ(placed.topLeft(), QPoint(5, 6));
}

TEST_F(DialogsTest, PlainWindowIsShownModallyUntilHidden) {
    const auto failsafe = ModalHelper::Failsafe();
    QWidget window;
    window.resize(300, 200);
    bool modal = false;
    ModalHelper::WhenModal([&](QWidget* shown) {
        // A plain widget is shown as a Dialog-type window and stays modal until it is hidden,
        // which also ends Dialog_Show.
        modal = shown == &window && window.windowType() == Qt::Dialog;
        window.hide();
    });
    modPVDialogs::Dialog_Show(&window, 0, nullptr);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(modPVDialogs::Dialog_GetFrontMostWindow(), nullptr);
}
