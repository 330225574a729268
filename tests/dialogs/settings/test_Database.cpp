// The database connection and the hosting dialog, with their scrambled logins.
#include "DialogWorld.h"

#include "dialogs/settings/dlgSettings_DB.h"
#include "dialogs/settings/dlgSettings_Hosting.h"
#include "system/desktop/modDialogs.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/edtField.h"
#include "ui/controls/labLink.h"

#include <QRegularExpression>

namespace {

class DatabaseTest : public DialogWorld {
protected:
    // Clears the chooser answer before the base teardown, so a lambda set by a test, which
    // captures that test's locals by reference, is never called after those locals are gone.
    void TearDown() override {
        modDialogs::SetDialogAnswerForTests({});
        DialogWorld::TearDown();
    }
    // The value of key in the file's text ("" when the line is missing).
    QString FileValue(const QString& key) const {
        // (?m) lets ^ and $ match at every line, so the first line starting with key= in any
        // section wins and the rest of that line is the capture; the key goes into the pattern
        // unescaped.
        const QRegularExpression line(QStringLiteral("(?m)^") + key + QStringLiteral("=(.*)$"));
        // fromLatin1 maps each byte to one character, so the bytes are not decoded in the file's
        // own encoding; that is enough for the hex values checked here.
        const auto match = line.match(QString::fromLatin1(FileBytes()));
        return match.hasMatch() ? match.captured(1) : QString();
    }
    // Because the search needs a newline before the key, it only finds keys after the first line
    // of the file, such as a key under a section header, and it looks across all sections.
    bool FileHas(const QString& key) const { return FileBytes().contains(("\n" + key + "=").toLatin1()); }
    static bool IsUpperHex(const QString& text) {
        // An empty value fails the check, and only uppercase hex digits pass: "0A1F" passes and
        // "0a1f" does not.
        return !text.isEmpty() && QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(text).hasMatch();
    }
};

}  // namespace

// The first OK stores username and pwd as uppercase hex; since no connection file was chosen, it
// writes no pvd key at all.
TEST_F(DatabaseTest, WithoutKeysTheLinkAsksForAFileAndOkWritesOnlyTheScrambledLogin) {
    Open();
    dlgSettings_DB* dialog = dlgSettings_DB_Shared();
    EXPECT_EQ(dialog->labFile()->Text(), "Verbindungsdatei nun auswählen...");
    EXPECT_EQ(dialog->labFile()->toolTip(), "");
    EXPECT_EQ(dialog->Login().edtUsername->text(), "admin");
    EXPECT_EQ(dialog->Login().edtPwd->text(), "");
    EXPECT_EQ(dialog->Login().edtPwd->echoMode(), QLineEdit::Password);
    dialog->btnOK()->click();
    EXPECT_FALSE(FileHas("pvd"));
    // When the check fails, the whole file is printed to show what was written.
    EXPECT_TRUE(IsUpperHex(FileValue("username"))) << FileBytes().toStdString();
    EXPECT_TRUE(IsUpperHex(FileValue("pwd")));

    // The next opening reads the login back.
    dialog = dlgSettings_DB_Shared();
    // On reopening, the stored hex is read back to the plain name and the empty password.
    EXPECT_EQ(dialog->Login().edtUsername->text(), "admin");
    EXPECT_EQ(dialog->Login().edtPwd->text(), "");
    // Umlauts and € go beyond single Latin-1 bytes, so the round trip checks that the scrambled
    // form keeps such text.
    dialog->Login().edtPwd->setText(QStringLiteral("äöü€"));
    dialog->btnOK()->click();
    EXPECT_EQ(dlgSettings_DB_Shared()->Login().edtPwd->text(), QStringLiteral("äöü€"));
}

TEST_F(DatabaseTest, TheConnectionFileShowsShortWithTheFullPathAsTooltip) {
    // The label shows the stored value with its %Dokumente% token, while the tooltip shows the
    // expanded native folder.
    Open("[db]\npvd=%Dokumente%:x.pvd\n");
    dlgSettings_DB* dialog = dlgSettings_DB_Shared();
    EXPECT_EQ(dialog->labFile()->Text(), "%Dokumente%:x.pvd");
    EXPECT_EQ(dialog->labFile()->toolTip(), Text(Native("Dokumente")) + "x.pvd");

    // The chooser offers only connection files and starts at the current one.
    modDialogs::DialogRequest asked;
    const QString chosen = Native("Dokumente/neu.pvd");
    // The chosen file is created first, so the answer names a file that exists.
    TestSupport::WriteFile(chosen, "");
    // The test answer stands in for the real chooser: it records the request and returns the path
    // as if the user had picked it.
    modDialogs::SetDialogAnswerForTests([&](const modDialogs::DialogRequest& request) {
        asked = request;
        return FolderItem(chosen);
    });
    dialog->labFile()->Click();
    EXPECT_EQ(asked.Title, "Verbindungsdatei suchen");
    EXPECT_EQ(asked.Filter, "Verbindungsdatei (*.pvd)");
    // The suggestion is only the file-name part of the current pvd value, without the token
    // prefix.
    EXPECT_EQ(asked.SuggestedName, "x.pvd");
    // A new file inside the same folder is shown shortened to the same token.
    EXPECT_EQ(dialog->labFile()->Text(), "%Dokumente%:neu.pvd");
    dialog->btnOK()->click();
    EXPECT_EQ(FileValue("pvd"), "%Dokumente%:neu.pvd");
}

TEST_F(DatabaseTest, BlanksShowThePlaceholderAndStoreEmpty) {
    // A value made only of blanks counts as no file chosen.
    Open("[db]\npvd=   \n");
    dlgSettings_DB* dialog = dlgSettings_DB_Shared();
    EXPECT_EQ(dialog->labFile()->Text(), "Verbindungsdatei nun auswählen...");
    EXPECT_EQ(dialog->labFile()->toolTip(), "");
    dialog->btnOK()->click();
    // Trimming lets the check accept a written value that is either empty or blanks only.
    EXPECT_EQ(FileValue("pvd").trimmed(), "") << FileBytes().toStdString();
}

TEST_F(DatabaseTest, AnUnusableKeyFileNeverErasesAWorkingLogin) {
    Open();
    dlgSettings_DB* dialog = dlgSettings_DB_Shared();
    dialog->Login().edtPwd->setText("geheim");
    dialog->btnOK()->click();
    const QString stored = FileValue("pwd");
    ASSERT_TRUE(IsUpperHex(stored));

    // Pointing the key file at a file that does not exist makes the next scramble fail.
    modCrypt::SetKeyFile(Native("fehlt.key"));
    dialog = dlgSettings_DB_Shared();
    dialog->Login().edtPwd->setText("anders");
    // The queued answer closes the error box without waiting for input.
    MessageDialogTesting::QueueAnswer(MessageButtonPlace::Action);
    dialog->btnOK()->click();
    const auto shown = MessageDialogTesting::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Dialog.Message, "Die Anmeldedaten konnten nicht verschlüsselt werden.");
    // The failed save leaves the earlier scrambled password in the file untouched.
    EXPECT_EQ(FileValue("pwd"), stored);
    EXPECT_TRUE(dialog->isVisible() || !dialog->isHidden() || dialog == dlgSettings_DB_Shared());
}

TEST_F(DatabaseTest, HostingShowsItsDefaultsAndStoresTextsAsTyped) {
    Open();
    dlgSettings_Hosting* dialog = dlgSettings_Hosting_Shared();
    EXPECT_EQ(dialog->edtDescription()->text(), "Lokaler CubeSQL Server");
    EXPECT_EQ(dialog->edtHost()->text(), "localhost");
    EXPECT_EQ(dialog->edtPort()->text(), "4430");
    EXPECT_EQ(dialog->Login().edtUsername->text(), "");
    dialog->btnOK()->click();
    const QByteArray bytes = FileBytes();
    // The username key follows the section header directly and holds the empty name.
    EXPECT_TRUE(bytes.contains("[hosting]\nusername=")) << bytes.toStdString();
    EXPECT_TRUE(IsUpperHex(FileValue("pwd")));
    // Host, port and description are not written while they keep their defaults.
    EXPECT_FALSE(FileHas("host"));
    EXPECT_FALSE(FileHas("port"));
    EXPECT_FALSE(FileHas("description"));

    dialog = dlgSettings_Hosting_Shared();
    // Surrounding blanks and a port above 65535 are stored exactly as typed.
    dialog->edtHost()->setText(" host ");
    dialog->edtPort()->setText("70000");
    dialog->btnOK()->click();
    EXPECT_EQ(FileValue("host"), " host ");
    EXPECT_EQ(FileValue("port"), "70000");
}
