/*
 * Tests how modDialogs turns a path text into a dialog request: the start folder, the suggested
 * name, the title, the filter, the prompt and whether it is a sheet. The fixture builds the
 * private known folders of KnownFoldersFixture and adds a daten folder. It then installs an answer
 * seam that records every DialogRequest and answers eoAnswer instead of showing a dialog. TearDown
 * clears that seam before the base restores the known folders, and every check reads the last
 * recorded request.
 */
#include "../KnownFoldersFixture.h"

#include "system/desktop/modDialogs.h"

#include <QWidget>

namespace {

// Records the requests and answers in place of the user.
class Dialogs : public KnownFoldersFixture {
protected:
    void SetUp() override {
        KnownFoldersFixture::SetUp();
        Make(QStringLiteral("daten"));
        modDialogs::SetDialogAnswerForTests([this](const modDialogs::DialogRequest& request) {
            eaRequests.push_back(request);
            return eoAnswer;
        });
    }
    void TearDown() override {
        modDialogs::SetDialogAnswerForTests({});
        KnownFoldersFixture::TearDown();
    }
    // Valid only after a dialog call, since back() on an empty vector is undefined.
    const modDialogs::DialogRequest& Last() const { return eaRequests.back(); }
    QString Documents() const { return Native("home/anna/Dokumente"); }

    std::vector<modDialogs::DialogRequest> eaRequests;
    FolderItem eoAnswer;
};

TEST_F(Dialogs, FileDialogOpensAtTheCurrentFilesFolderAndSuggestsItsName) {
    TestSupport::WriteFile(Native("daten/verbindung.ini"), "x");
    // Text gives a folder's path text ending in ":", so appending a name yields the path text of a
    // file inside it.
    const QString existing = Text(Native("daten")) + "verbindung.ini";
    const QString missing = Text(Native("daten")) + "neu.ini";
    // An existing file and a missing one behave alike: the dialog opens in their folder and
    // suggests the file's name.
    for (const QString& path : {existing, missing}) {
        SCOPED_TRACE(path.toStdString());
        modDialogs::Dlg_FileOpen(path, QStringLiteral("Alle Dateien"), QStringLiteral("Datei wählen"));
        EXPECT_EQ(Last().DialogKind, modDialogs::DialogRequest::Kind::FileOpen);
        EXPECT_EQ(Last().InitialFolder.NativePath(), Native("daten"));
        EXPECT_EQ(Last().SuggestedName, FolderItem(path == existing ? Native("daten/verbindung.ini")
                                                                    : Native("daten/neu.ini")).Name());
        EXPECT_EQ(Last().Title, QStringLiteral("Datei wählen"));
        EXPECT_EQ(Last().Filter, QString());  // "Alle Dateien" admits every file
        EXPECT_TRUE(Last().Prompt.isEmpty());
        EXPECT_FALSE(Last().AsSheet);
    }
}

TEST_F(Dialogs, FileDialogStartFolders) {
    // A folder path text opens in that folder and suggests no name.
    modDialogs::Dlg_FileOpen(Text(Native("home/anna/Bilder")), QString(), QString());
    EXPECT_EQ(Last().InitialFolder.NativePath(), Native("home/anna/Bilder"));
    EXPECT_TRUE(Last().SuggestedName.isEmpty());
    EXPECT_TRUE(Last().Title.isEmpty());

    // An empty path starts in the documents folder, and a filter other than "Alle Dateien" is
    // passed on unchanged.
    modDialogs::Dlg_FileOpen(QString(), QStringLiteral("????"), QString());
    EXPECT_EQ(Last().InitialFolder.NativePath(), Documents());
    EXPECT_TRUE(Last().SuggestedName.isEmpty());
    EXPECT_EQ(Last().Filter, QStringLiteral("????"));

    // The initial folder wins, and the name is still suggested.
    modDialogs::Dlg_FileOpen(Text(Native("daten")) + "c.crt", QString(), QString(), FolderItem(Native("tmp")));
    EXPECT_EQ(Last().InitialFolder.NativePath(), Native("tmp"));
    EXPECT_EQ(Last().SuggestedName, QStringLiteral("c.crt"));
}

TEST_F(Dialogs, FileDialogAnswersTheChoiceOrNone) {
    eoAnswer = FolderItem(Native("daten/x.ini"));
    // The seam's choice comes back as the result, and an empty FolderItem reads as false for both
    // dialogs.
    EXPECT_EQ(modDialogs::Dlg_FileOpen(QString(), QString(), QString()), eoAnswer);
    eoAnswer = FolderItem();
    EXPECT_FALSE(modDialogs::Dlg_FileOpen(QString(), QString(), QString()));
    EXPECT_FALSE(modDialogs::Dlg_Folder(QString(), QString()));
}

TEST_F(Dialogs, FolderDialogTexts) {
    modDialogs::Dlg_Folder(QString(), QString());
    EXPECT_EQ(Last().DialogKind, modDialogs::DialogRequest::Kind::Folder);
    // Without a title, the folder dialog uses its default title, prompt and button caption.
    EXPECT_EQ(Last().Title, QStringLiteral("Ordner"));
    EXPECT_EQ(Last().Prompt, QStringLiteral("Wählen Sie bitte den gewünschten Ordner aus:"));
    EXPECT_EQ(Last().ActionCaption, QStringLiteral("&OK"));
    modDialogs::Dlg_Folder(QString(), QStringLiteral("Suchen"));
    EXPECT_EQ(Last().Title, QStringLiteral("Suchen"));
}

TEST_F(Dialogs, FolderDialogStartFolders) {
    TestSupport::WriteFile(Native("daten/f.txt"), "x");
    struct Case {
        QString path;
        QString folder;
    } cases[] = {
        {QString(), Documents()},
        {Text(Native("daten")) + "f.txt", Documents()},
        {Text(Native("daten")) + "fehlt:", Documents()},
        {Text(Native("daten")), Native("daten")},
        {QStringLiteral("%temp%"), Native("tmp")},
        {QStringLiteral("%Desktop%\\"), Native("home/anna/Schreibtisch")},
    };
    // A file path or a missing folder starts in documents, not in daten. Token paths such as
    // %temp% resolve through the pinned known folders, also with a trailing backslash.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        modDialogs::Dlg_Folder(c.path, QStringLiteral("Suchen"));
        EXPECT_EQ(Last().InitialFolder.NativePath(), c.folder);
    }
    EXPECT_FALSE(QFileInfo::exists(Native("daten/fehlt")));  // nothing is created
}

TEST_F(Dialogs, AMissingStartFolderStartsAtHomeWithoutAName) {
    TestSupport::WriteFile(Native("daten/f.pvd"), "x");
    using Kind = modDialogs::DialogRequest::Kind;
    struct Case {
        Kind kind;
        QString path;
        QString folder;
        QString name;
    } cases[] = {
        {Kind::FileOpen, Text(Native("fehlt/tiefer")) + "a.pvd", esHome, ""},
        {Kind::FileOpen, Native("fehlt") + "/a.pvd", esHome, ""},
        // Typed native paths open where they point.
        {Kind::FileOpen, Native("daten") + "/f.pvd", Native("daten"), "f.pvd"},
        {Kind::FileOpen, Native("daten") + "/neu.pvd", Native("daten"), "neu.pvd"},
        {Kind::Folder, Native("daten"), Native("daten"), ""},
        {Kind::Folder, Native("daten") + "/", Native("daten"), ""},
    };
    // The path text of a missing folder starts in home with no name, unlike the empty path, which
    // starts in documents.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        if (c.kind == Kind::FileOpen)
            modDialogs::Dlg_FileOpen(c.path, QString(), QString());
        else
            modDialogs::Dlg_Folder(c.path, QString());
        EXPECT_EQ(Last().InitialFolder.NativePath(), c.folder);
        EXPECT_EQ(Last().SuggestedName, c.name);
    }
    // Without a documents folder both dialogs fall back to the home folder.
    QDir(Documents()).removeRecursively();
    modDialogs::Dlg_Folder(Text(Native("fehlt")), QString());
    EXPECT_EQ(Last().InitialFolder.NativePath(), esHome);
    modDialogs::Dlg_FileOpen(QString(), QString(), QString());
    EXPECT_EQ(Last().InitialFolder.NativePath(), esHome);
    EXPECT_TRUE(Last().SuggestedName.isEmpty());
}

TEST_F(Dialogs, AVisibleParentMakesASheet) {
    // A hidden parent gives a plain dialog; only after show() does the request ask for a sheet.
    QWidget parent;
    modDialogs::Dlg_Folder(QString(), QString(), &parent);
    EXPECT_FALSE(Last().AsSheet);
    parent.show();
    modDialogs::Dlg_Folder(QString(), QString(), &parent);
    EXPECT_TRUE(Last().AsSheet);
}

}  // namespace
