// The folder chooser: short path forms, the show button, Enter, the choose
// dialog, and the question before a missing folder is created.
#include "support/TestInput.h"
#include "system/desktop/DesktopServices.h"
#include "system/FileHelpers.h"
#include "system/PathTokens.h"
#include "system/desktop/modDialogs.h"
#include "ui/controls/ControlMessages.h"
#include "ui/controls/cntFolder.h"
#include "ui/controls/edtField.h"
#include "ui/controls/labLabel.h"
#include "ui/look/btnButton.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using modFiles::Internal::KnownFolder;

// Each test gets a temporary tree holding Dokumente/Berichte and Haupt/Eingang, with the Documents
// known folder and the main folder pointing into it, message-box answers that are recorded, and
// desktop opens that are captured; the destructor clears the opener, the dialog answer and the
// folder settings so no test leaks into the next one.
class FolderChooser : public ::testing::Test {
protected:
    FolderChooser()
        : eoMessages([this] {
              modControlMessages::Handlers handlers;
              handlers.MessageBox = [this](const QString& title, qint64 kind, const QString& text,
                                           const QString& explanation, const QString& first, const QString& second,
                                           bool withCancel, QWidget*) {
                  // Each question is kept as title, kind, text, explanation, the two button
                  // captions, and then "Abbrechen" or an empty string, depending on withCancel.
                  questions.append(QStringList{title, QString::number(kind), text, explanation, first, second,
                                               withCancel ? "Abbrechen" : ""});
                  // answer is read when the box is shown, so a test can change the reply between
                  // questions.
                  return answer;
              };
              return handlers;
          }()) {
        documents = eoRoot.path() + "/Dokumente";
        QDir().mkpath(documents + "/Berichte");
        QDir().mkpath(eoRoot.path() + "/Haupt/Eingang");
        // These two settings give the %Dokumente% and %main% short forms that the tests expect.
        modFiles::Internal::SetKnownFolder(KnownFolder::Documents, FolderItem(documents));
        modFiles::SetFolderItem_Main(FolderItem(eoRoot.path() + "/Haupt"));
        DesktopServices::SetOpenerForTests([this](const QUrl& url) {
            opened.append(url.toLocalFile());
            return true;
        });
    }
    ~FolderChooser() override {
        DesktopServices::SetOpenerForTests(nullptr);
        modDialogs::SetDialogAnswerForTests(nullptr);
        modFiles::Internal::ResetAll();
    }

    // Turns a native path into the form Data_Folder takes, through the same modExtends conversion
    // the control uses.
    static QString Absolute(const QString& nativePath) { return modExtends::Data_AbsolutePath(FolderItem(nativePath)); }

    QTemporaryDir eoRoot;
    QString documents;
    QList<QStringList> questions;
    qint64 answer = 0;
    QStringList opened;

private:
    // Declared last, it is built after questions and answer, which its handlers use.
    modControlMessages::ScopedHandlers eoMessages;
};

// Sends only a key press, with no release and no modifiers.
void KeyClick(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

}  // namespace

TEST_F(FolderChooser, PathsKeepTheirShortForm) {
    cntFolder folder;
    int changes = 0;
    folder.OnTextChanged = [&] {
        ++changes;
        // The show button already matches the folder's existence when OnTextChanged runs, so it is
        // updated before the callback.
        EXPECT_EQ(folder.btnShowFolder()->isEnabled(), folder.Folder_Exists(false));  // updated first
    };
    // An absolute path under Documents is kept as the short form "%Dokumente%:Berichte", while
    // Data_Item resolves it back to the real folder.
    folder.Data_Folder(Absolute(documents + "/Berichte"));
    EXPECT_EQ(folder.Data_Folder(), "%Dokumente%:Berichte");
    EXPECT_EQ(folder.Data_Item(), FolderItem(documents + "/Berichte"));
    EXPECT_TRUE(folder.btnShowFolder()->isEnabled());
    EXPECT_EQ(changes, 1);

    // A short form given directly is kept as written, backslash included, and resolves under the
    // main folder.
    folder.Data_Folder("%main%\\Eingang");
    EXPECT_EQ(folder.Data_Folder(), "%main%\\Eingang");
    EXPECT_EQ(folder.Data_Item(), FolderItem(eoRoot.path() + "/Haupt/Eingang"));
    EXPECT_TRUE(folder.Folder_Exists(false));

    folder.Data_Folder("%main%\\Fehlt");
    EXPECT_FALSE(folder.btnShowFolder()->isEnabled());

    folder.Data_Folder(QString());
    // An empty text gives no item, and Folder_Exists(true) answers false without asking anything.
    EXPECT_FALSE(folder.Data_Item());
    EXPECT_FALSE(folder.Folder_Exists(true));
    EXPECT_FALSE(folder.btnShowFolder()->isEnabled());
    EXPECT_TRUE(questions.isEmpty());

    folder.Data_Folder_MyDocuments();
    EXPECT_EQ(folder.Data_Folder(), "%Dokumente%");
}

TEST_F(FolderChooser, EnterOnAnExistingFolderReportsItsFullPath) {
    QWidget window;
    cntFolder folder(&window);
    edtField next(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    QStringList reported;
    folder.OnFolderChanged = [&](const QString& path) { reported.append(path); };

    folder.edtFolder()->setFocus();
    folder.Data_Folder("%main%\\Eingang");
    // Return on an existing folder reports its absolute name once and keeps the focus in the
    // field.
    KeyClick(folder.edtFolder(), Qt::Key_Return);
    EXPECT_EQ(reported, QStringList{folder.Data_AbsoluteName()});
    EXPECT_EQ(QApplication::focusWidget(), folder.edtFolder());

    // A missing folder and an empty field leave Return to the field, which walks on.
    folder.Data_Folder("%main%\\Fehlt");
    KeyClick(folder.edtFolder(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), &next);
    EXPECT_EQ(reported.size(), 1);
}

TEST_F(FolderChooser, ButtonsChooseAndShow) {
    QWidget window;
    cntFolder folder(&window);
    window.show();
    QStringList titles;
    // The first request answers with Berichte, and every later one with an empty item, which the
    // control takes as cancelled.
    modDialogs::SetDialogAnswerForTests([&](const modDialogs::DialogRequest& request) {
        titles.append(request.Title);
        return titles.size() == 1 ? FolderItem(documents + "/Berichte") : FolderItem();
    });
    folder.btnSearch()->Push();
    EXPECT_EQ(titles, QStringList{"Suchen"});
    EXPECT_EQ(folder.Data_Folder(), "%Dokumente%:Berichte");
    folder.btnSearch()->Push();  // cancelled: nothing changes
    EXPECT_EQ(folder.Data_Folder(), "%Dokumente%:Berichte");

    // The opened path is compared through QDir, so separator and spelling differences in the path
    // do not matter.
    folder.btnShowFolder()->Push();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QDir(opened.first()), QDir(documents + "/Berichte"));

    // Read-only disables the field and the search button, but the folder can still be shown.
    folder.ReadOnly(true);
    EXPECT_FALSE(folder.edtFolder()->isEnabled());
    EXPECT_FALSE(folder.btnSearch()->isEnabled());
    EXPECT_TRUE(folder.btnShowFolder()->isEnabled());
    folder.ReadOnly(false);
    EXPECT_TRUE(folder.btnSearch()->isEnabled());

    // With no label text the label is hidden and the field starts at x 120.
    folder.Label(QString());
    EXPECT_TRUE(folder.labFolder()->isHidden());
    EXPECT_EQ(folder.edtFolder()->x(), 120);
    folder.Label("Export:");
    EXPECT_FALSE(folder.labFolder()->isHidden());
    EXPECT_EQ(folder.Label(), "Export:");

    // The field widens with the control; the buttons stay at its right edge.
    folder.resize(400, 33);
    // At a width of 400 the field is 234 wide and the buttons end exactly at 400.
    EXPECT_EQ(folder.edtFolder()->width(), 234);
    EXPECT_EQ(folder.btnShowFolder()->x() + folder.btnShowFolder()->width(), 400);
}

TEST_F(FolderChooser, AMissingFolderIsCreatedOnlyOnYes) {
    cntFolder folder;
    const QString missing = documents + "/Neu";
    folder.Data_Folder(Absolute(missing));

    // Answer 2 is the second button; the question has kind 48, the title "Ordner", the buttons
    // "Ja" and "Nein" and no cancel.
    answer = 2;  // "Nein"
    EXPECT_FALSE(folder.Folder_Exists(true));
    EXPECT_FALSE(QFileInfo::exists(missing));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], (QStringList{"Ordner", "48",
                                         "Der Ordner 'Neu' existiert noch nicht. \nSoll er nun erstellt werden?", "",
                                         "Ja", "Nein", ""}));
    // Folder_Exists(false) only checks and never asks, so there is still one question.
    EXPECT_FALSE(folder.Folder_Exists(false));
    EXPECT_EQ(questions.size(), 1);  // asked only when asked for

    answer = 1;  // "Ja"
    EXPECT_TRUE(folder.Folder_Exists(true));
    EXPECT_TRUE(QFileInfo(missing).isDir());

    // Only the last level is created; a file of the name is never replaced.
    folder.Data_Folder(Absolute(documents + "/A/B"));
    EXPECT_FALSE(folder.Folder_Exists(true));
    EXPECT_FALSE(QFileInfo::exists(documents + "/A"));
    QFile file(documents + "/Datei");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A path that names an existing file gives false, and the file stays a file.
    folder.Data_Folder(Absolute(documents + "/Datei"));
    EXPECT_FALSE(folder.Folder_Exists(true));
    EXPECT_TRUE(QFileInfo(documents + "/Datei").isFile());
}

TEST_F(FolderChooser, ATypedNativePathIsTheFolderItNames) {
    QWidget window;
    cntFolder folder(&window);
    window.show();
    std::vector<modDialogs::DialogRequest> requests;
    // Every dialog request is recorded and answered with an empty item, so Search leaves the text
    // as it is.
    modDialogs::SetDialogAnswerForTests([&](const modDialogs::DialogRequest& request) {
        requests.push_back(request);
        return FolderItem();
    });
    const QString existing = documents + "/Berichte";
    TestSupport::Type(folder.edtFolder(), existing);
    EXPECT_EQ(folder.Data_Folder(), existing);  // kept as typed
    EXPECT_TRUE(folder.btnShowFolder()->isEnabled());
    folder.btnShowFolder()->Push();
    EXPECT_EQ(opened, QStringList{existing});
    folder.btnSearch()->Push();
    ASSERT_EQ(requests.size(), 1u);
    // The choose dialog opens at the typed folder.
    EXPECT_EQ(requests[0].InitialFolder.NativePath(), existing);

    // A missing one: no icon, and created on "Ja".
    const QString missing = documents + "/Neu";
    folder.edtFolder()->selectAll();
    // The typed path ends in a slash, yet after the folder is created Data_Item's native path has
    // none.
    TestSupport::Type(folder.edtFolder(), missing + "/");
    EXPECT_FALSE(folder.btnShowFolder()->isEnabled());
    answer = 1;
    EXPECT_TRUE(folder.Folder_Exists(true));
    EXPECT_TRUE(QFileInfo(missing).isDir());
    EXPECT_EQ(folder.Data_Item().NativePath(), missing);
}
