#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QProgressBar>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <thread>
#include <tuple>
#include <vector>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "UpdateTestSupport.h"
#include "app/ProgramResources.h"
#include "net/http/CPVWebClientSSL.h"
#include "net/services/NBWebService.h"
#include "support/HttpTestServer.h"
#include "system/BundleScripts.h"
#include "system/desktop/DesktopServices.h"
#include "system/FileLockFlag.h"
#include "ui/look/WindowPlacement.h"
#include "ui/messages/modPVDialogs.h"
#include "update/dlgMainUpdateService.h"

namespace {

bool WaitUntil(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(20000);
    while (!condition() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

QByteArray Pattern(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) bytes[i] = char(i % 256);
    return bytes;
}

QString Sha1(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

class SetupDownload : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gCertificates = new TestSupport::TestCertificates;
        ASSERT_TRUE(gCertificates->Make()) << gCertificates->Error.toStdString();
    }
    static void TearDownTestSuite() {
        delete gCertificates;
        gCertificates = nullptr;
    }
    void SetUp() override {
        eoApp.Store()->SetAsString(QStringLiteral("https=cafile="),
                                   FolderItem::AbsolutePathFromNative(gCertificates->CAFile));
        dlgMainUpdateService::SetBundlePathForTests(eoRoot.filePath(QStringLiteral("Pedavo Service.app")));
        dlgMainUpdateService::SetLauncherForTests([this](const QString& program) {
            eaLaunched << program;
            return true;
        });
        DesktopServices::SetScriptRunnerForTests([this](const QString& name, const VariantList& arguments) {
            eaScriptCalls << name;
            eaArguments = arguments;
            if (!arguments.isEmpty())
                ebArchiveFound = QFileInfo(arguments[0].StringValue()).isFile();
            return esScriptAnswer;
        });
        modExtends::ResetQuitRequestedForTests();
        modPVDialogs::ModalResult(0);
        // The download folders of this test land in a temporary folder of its own.
        esOldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(eoTemp.path()));
    }
    void TearDown() override {
        qputenv("TMPDIR", esOldTemp);
        dlgMainUpdateService::SetBundlePathForTests(QString());
        dlgMainUpdateService::SetLauncherForTests({});
        DesktopServices::SetScriptRunnerForTests({});
        FileLockFlag::SetTestForTests({});
        dlgMainUpdateService::SetReplaceCheckForTests({});
        modExtends::ResetQuitRequestedForTests();
    }
    // A wizard with a file offered at the addresses, prepared as page 4 does.
    void Offer(dlgMainUpdateService& wizard, const QStringList& urls, const QString& name, quint64 size,
               const QString& sha1) {
        wizard.Load();
        wizard.show();
        wizard.esDownloadURLs = urls;
        wizard.eiDownloadURLIndex = 0;
        wizard.esSetupName = name;
        wizard.eiFileSize = size;
        wizard.esFileChecksum = sha1;
        wizard.Download_Version_PrepareDownload();
    }
    std::unique_ptr<TestSupport::HttpTestServer> Serve(const QJsonObject& routes) {
        auto server = std::make_unique<TestSupport::HttpTestServer>();
        EXPECT_TRUE(server->Start(routes, gCertificates->Good));
        return server;
    }

    // The download folders in the test's temporary folder.
    QStringList DownloadFolders() const {
        QStringList names = QDir(eoTemp.path()).entryList({QStringLiteral("pv-update-*")}, QDir::AllEntries | QDir::Hidden);
        names.sort();
        return names;
    }

    static inline TestSupport::TestCertificates* gCertificates = nullptr;
    TestSupport::ScopedLocale eoLocale{QStringLiteral("de_DE")};
    UpdateTestApp eoApp{"[Update]\ncount_osx_service=2\n"};
    AppAccess::ScopedApp eoScoped{&eoApp};
    QTemporaryDir eoRoot;
    QStringList eaLaunched;
    QStringList eaScriptCalls;
    VariantList eaArguments;
    QString esScriptAnswer = QStringLiteral("0");
    bool ebArchiveFound = false;
    QTemporaryDir eoTemp;
    QByteArray esOldTemp;
};

TEST_F(SetupDownload, ProgressTextAndPercentage) {
    dlgMainUpdateService wizard;
    wizard.eiStep = 30;
    EXPECT_EQ(wizard.ProgressText(5242880, 10485760),
              QStringLiteral("5,0 von 10,0 MB des Updates über sichere Verbindung empfangen..."));
    EXPECT_EQ(dlgMainUpdateService::ProgressPercent(5242880, 10485760, 100), 50);
    EXPECT_EQ(dlgMainUpdateService::ProgressPercent(5LL << 30, 6LL << 30, 100), 83);
    EXPECT_EQ(dlgMainUpdateService::ProgressPercent(0, 10, 100), 0);
    wizard.Load();
    wizard.eiStep = 30;
    wizard.Socket_ReceiveProgress(5242880, 10485760);
    EXPECT_EQ(wizard.advProgress()->maximum(), 100);
    EXPECT_EQ(wizard.advProgress()->value(), 50);
    EXPECT_EQ(wizard.labMainTitle()->Caption(),
              QStringLiteral("5,0 von 10,0 MB des Updates über sichere Verbindung empfangen..."));
    wizard.eiStep = -1;
    wizard.Socket_ReceiveProgress(10485760, 10485760);
    EXPECT_EQ(wizard.advProgress()->value(), 50);

    // Without an announced size the line shows the bytes so far.
    wizard.eiStep = 30;
    EXPECT_EQ(wizard.ProgressText(12897485, 0),
              QStringLiteral("12,3 MB des Updates über sichere Verbindung empfangen..."));
    wizard.ebSecureConnection = false;
    wizard.eiStep = 20;
    EXPECT_EQ(wizard.ProgressText(104858, -1), QStringLiteral("0,1 MB der Versionsgeschichte empfangen..."));
}

TEST_F(SetupDownload, ServerNamesAreOnePathComponent) {
    struct Case {
        const char* Name;
        bool Safe;
    };
    for (const Case& c : {Case{"Setup.zip", true}, Case{"Setup A-1.0.zip", true}, Case{"Größe.zip", true},
                          Case{"..", false}, Case{".", false}, Case{"", false}, Case{".Setup.zip", false},
                          Case{"../x.zip", false}, Case{"a/b.zip", false}, Case{"a\\b.zip", false},
                          Case{":Setup.zip", false}, Case{"C:Setup.zip", false}, Case{"a\nb.zip", false},
                          Case{"a\tb.zip", false}, Case{"a\x7f" "b.zip", false}}) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(dlgMainUpdateService::SetupNameIsSafe(QString::fromUtf8(c.Name)), c.Safe);
    }
    EXPECT_FALSE(dlgMainUpdateService::SetupNameIsSafe(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
    struct Address {
        const char* Url;
        const char* Name;
    };
    for (const Address& a : {Address{"https://h.example/dl/Setup%20A.zip", "Setup A.zip"},
                             Address{"https://h.example/dl/Setup.zip?from=/x/y.zip#z", "Setup.zip"},
                             Address{"https://h.example/dl/%3ASetup.zip", "Setup.zip"},
                             Address{"https://h.example/dl/..%2F..%2Fevil.zip", "Setup.zip"},
                             Address{"https://h.example/dl/%2E%2E", "Setup.zip"},
                             Address{"https://h.example/dl/%2Ebashrc", "Setup.zip"},
                             Address{"https://h.example/dl/a%5Cb.zip", "Setup.zip"},
                             Address{"https://h.example/dl/a%00b.zip", "Setup.zip"},
                             Address{"https://h.example/dl/a%0Ab.zip", "Setup.zip"},
                             Address{"https://h.example/dl/", "Setup.zip"}, Address{"", ""}}) {
        SCOPED_TRACE(a.Url);
        EXPECT_EQ(dlgMainUpdateService::SetupFileName(QString::fromUtf8(a.Url)), QString::fromUtf8(a.Name));
    }
    for (const char* bad : {"../x.zip", "a/b.zip"}) {
        SCOPED_TRACE(bad);
        dlgMainUpdateService wizard;
        Offer(wizard, {QStringLiteral("https://a.example/1"), QStringLiteral("https://b.example/2")},
              QString::fromLatin1(bad), 1, "x");
        EXPECT_EQ(wizard.esError_Title, QStringLiteral("Keine Datei zum Downloaden vorhanden"));
        EXPECT_TRUE(wizard.Memo("edtVersion_Info")
                        ->toPlainText()
                        .endsWith(QStringLiteral("Setup zum Downloaden: ") + QString::fromLatin1(bad) +
                                  QStringLiteral("\n\nURL 1: https://a.example/1\nURL 2: https://b.example/2\n")));
    }
}

TEST_F(SetupDownload, LockedProgramFolderGivesTheHint) {
    FileLockFlag::SetTestForTests([](const QString&) { return true; });
    dlgMainUpdateService wizard;
    Offer(wizard, {QStringLiteral("https://a.example/Setup.zip")}, QStringLiteral("Setup.zip"), 1, "x");
    EXPECT_EQ(wizard.eiHint, 1);
    EXPECT_EQ(wizard.eiStep, 45);
    EXPECT_EQ(wizard.Label("labHintText1")->toolTip(), QStringLiteral("Programmdatei ist gesperrt."));
    FileLockFlag::SetTestForTests({});
    EXPECT_FALSE(FileLockFlag::IsLocked(eoRoot.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(FileLockFlag::IsLocked(eoRoot.path()));
}

TEST_F(SetupDownload, FileCheck) {
    struct Case {
        const char* Name;
        qint64 Length;
        quint64 Expected;
        bool UpperSum;
        bool WrongSum;
        bool Usable;
        QString Hint;
    };
    const Case cases[] = {
        {"9,999 bytes", 9999, 9999, false, false, false, ""},
        {"10,000 bytes", 10000, 10000, false, false, true, ""},
        {"+4096", 104096, 100000, false, false, true, ""},
        {"-4096", 95904, 100000, false, false, true, ""},
        {"+4097", 104097, 100000, false, false, true, "Dateigrössen stimmen nicht überein.\n"},
        {"-4097", 95903, 100000, false, false, true, "Dateigrössen stimmen nicht überein.\n"},
        {"upper-case sum", 20000, 20000, true, false, true, ""},
        {"flipped byte", 20000, 20000, false, true, true, "Prüfsummen stimmen nicht überein.\n"},
        {"nothing to compare", 20000, 0, false, false, true,
         "Dateigrösse konnte nicht geprüft werden.\nPrüfsumme konnte nicht verifiziert werden.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        dlgMainUpdateService wizard;
        const QByteArray bytes = Pattern(c.Length);
        wizard.eoSetupFile = eoRoot.filePath(QStringLiteral("check.zip"));
        QByteArray written = bytes;
        if (c.WrongSum)
            written[100] = char(written[100] ^ 0x01);
        TestSupport::WriteFile(wizard.eoSetupFile, written);
        wizard.eiFileSize = c.Expected;
        wizard.esFileChecksum = QString(c.Name) == QLatin1String("nothing to compare") ? QString()
                                : c.UpperSum                                           ? Sha1(bytes).toUpper()
                                                                                       : Sha1(bytes);
        EXPECT_EQ(wizard.Download_Setup_Server_Check(), c.Usable);
        EXPECT_EQ(wizard.esDownloadSetupHint, c.Hint);
        // Only a size finding with a matching checksum may be ignored on page 7.
        EXPECT_EQ(wizard.ebDownloadHintIgnorable,
                  c.Usable && !c.WrongSum && QString(c.Name) != QLatin1String("nothing to compare"));
    }
}

TEST_F(SetupDownload, Sha1OfHighBytesAsSha1sumSays) {
    QByteArray bytes;
    for (int value = 0x80; value <= 0xFF; ++value) bytes.append(char(value));
    const QString path = eoRoot.filePath(QStringLiteral("high.bin"));
    TestSupport::WriteFile(path, bytes);
    QProcess process;
    process.start(QStringLiteral("sha1sum"), {path});
    ASSERT_TRUE(process.waitForFinished(10000));
    const QString expected = QString::fromLatin1(process.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(dlgMainUpdateService::FileSHA1(path), expected);
    EXPECT_EQ(dlgMainUpdateService::FileSHA1(eoRoot.filePath(QStringLiteral("missing"))), QString());
}

TEST_F(SetupDownload, ScriptAnswers) {
    struct Case {
        const char* Answer;
        QString Message;
        QString Detail;
    };
    const QString failure = QStringLiteral("Die bestehende Programmversion konnte nicht aktualisiert werden.");
    const Case cases[] = {
        {"0", "", ""},
        {"5", "Fehler beim Download. Die geladene ZIP-Datei wurde nicht gefunden.", "/a.zip"},
        {"10",
         "Die neue Version konnte nicht entpackt oder nicht gestartet werden. Die bisherige Version bleibt "
         "installiert.",
         "/a.zip"},
        {"20", "Aktuelle Version konnte nicht umbenannt werden oder die Installation wurde vom Benutzer abgebrochen.",
         ""},
        {"30", "Entpackte neue Version konnte nicht in den Programmordner verschoben werden.", "/b.app"},
        {"7", "Unbekannter Fehler 7", "/b.app"},
        {"", failure, "/b.app"},
        {"abc", failure, "/b.app"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Answer);
        QString detail;
        EXPECT_EQ(dlgMainUpdateService::Setup_ResultMessage(QString::fromLatin1(c.Answer), "/a.zip", "/b.app", detail),
                  c.Message);
        EXPECT_EQ(detail, c.Detail);
    }
    EXPECT_EQ(dlgMainUpdateService::Setup_GetFileExtension(QStringLiteral("x.tar.gz")), QStringLiteral("gz"));
    EXPECT_EQ(dlgMainUpdateService::Setup_GetFileExtension(QStringLiteral("Setup.ZIP")), QStringLiteral("zip"));
    EXPECT_EQ(dlgMainUpdateService::Setup_GetFileExtension(QStringLiteral("Setupdatei")), QString());
}

TEST_F(SetupDownload, InstallationCallsTheScriptAndQuitsOnlyOnSuccess) {
    struct Case {
        const char* Answer;
        qint64 Result;
        QString Text;
    };
    const Case cases[] = {
        {"0", 1, ""},
        {"20", -2,
         "Aktuelle Version konnte nicht umbenannt werden oder die Installation wurde vom Benutzer abgebrochen.\n\n"},
        // The installer refused the new version and kept the installed one: it stays in use.
        {"10", -2,
         "Die neue Version konnte nicht entpackt oder nicht gestartet werden. Die bisherige Version bleibt "
         "installiert.\n\n<archive>"},
        {"", -2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Answer);
        esScriptAnswer = QString::fromLatin1(c.Answer);
        eaScriptCalls.clear();
        eaLaunched.clear();
        modExtends::ResetQuitRequestedForTests();
        dlgMainUpdateService wizard;
        wizard.Load();
        wizard.show();
        wizard.eoSetupFile = eoRoot.filePath(QStringLiteral("Setup.tar"));
        TestSupport::WriteFile(wizard.eoSetupFile, Pattern(20000));
        wizard.eiStep = 55;
        EXPECT_EQ(wizard.Assistent_FinishAndRunSetup(), c.Result);
        ASSERT_EQ(eaScriptCalls, QStringList{QStringLiteral("AppleScript_update_service")});
        ASSERT_EQ(eaArguments.size(), 7);
        EXPECT_EQ(eaArguments[0].StringValue(), wizard.eoSetupFile);
        EXPECT_EQ(eaArguments[4].StringValue(), QStringLiteral("Pedavo\\ Service"));
        EXPECT_EQ(eaArguments[6].Int64Value(), 2);
        EXPECT_EQ(modExtends::QuitRequested(), c.Result == 1);
        EXPECT_EQ(eaLaunched.size(), c.Result == 1 ? 1 : 0);
        if (c.Result == -2) {
            EXPECT_EQ(wizard.advPages()->Page_Current(), 9);
            EXPECT_EQ(wizard.esError_Title, QStringLiteral("Fehler beim Installieren vom Update"));
            if (!c.Text.isEmpty())
                EXPECT_EQ(wizard.esError_Text,
                          QString(c.Text).replace(QStringLiteral("<archive>"), wizard.eoSetupFile));
            else
                EXPECT_TRUE(wizard.esError_Text.startsWith(
                    QStringLiteral("Die bestehende Programmversion konnte nicht aktualisiert werden.")));
        }
    }
    // Under /Volumes the seventh argument is 4.
    dlgMainUpdateService::SetBundlePathForTests(QStringLiteral("/Volumes/Stick/Pedavo Service.app"));
    dlgMainUpdateService wizard;
    wizard.eoSetupFile = eoRoot.filePath(QStringLiteral("Setup.tar"));
    QString detail;
    (void)wizard.Setup_Run(detail);
    EXPECT_EQ(eaArguments[6].Int64Value(), 4);
}

TEST_F(SetupDownload, MissingSetupFileIsAFailedInstallation) {
    dlgMainUpdateService wizard;
    wizard.Load();
    wizard.show();
    wizard.eoSetupFile = eoRoot.filePath(QStringLiteral("gone.zip"));
    wizard.eiStep = 55;
    EXPECT_EQ(wizard.Assistent_FinishAndRunSetup(), -2);
    EXPECT_EQ(wizard.advPages()->Page_Current(), 9);
    EXPECT_EQ(
        wizard.esError_Text,
        QStringLiteral("Fehler beim Download. Die geladene ZIP-Datei wurde nicht gefunden.\n\n") + wizard.eoSetupFile);
    EXPECT_TRUE(eaScriptCalls.isEmpty());
    EXPECT_FALSE(modExtends::QuitRequested());
}

// Builds the archives of the install table with python's zipfile, one
// "<n>.zip" per kind given: a bundle with the program (a copy of this
// machine's "true", or of the static-PIE "ldconfig") and a version file,
// changed as the kind says.
const char* const kArchiveBuilder = R"PY(
import os, shutil, struct, sys, zipfile, zlib
folder, kinds = sys.argv[1], sys.argv[2:]
app = "Pedavo Service.app/Contents/"
program = open(shutil.which("true"), "rb").read()

def entry(z, name, data=b"", mode=0o100644, extra=b""):
    info = zipfile.ZipInfo(name)
    info.create_system = 3
    info.external_attr = mode << 16
    info.compress_type = zipfile.ZIP_DEFLATED
    info.extra = extra
    z.writestr(info, data)

# Where the fields of a program header entry lie (offset, format), by class.
ENTRY_FIELDS = {
    True: {"type": (0, "I"), "flags": (4, "I"), "offset": (8, "Q"), "vaddr": (16, "Q"), "filesz": (32, "Q"),
           "memsz": (40, "Q")},
    False: {"type": (0, "I"), "offset": (4, "I"), "vaddr": (8, "I"), "filesz": (16, "I"), "memsz": (20, "I"),
            "flags": (24, "I")},
}

class Elf:
    def __init__(self, program):
        self.bytes = bytearray(program)
        self.wide, self.order = program[4] == 2, "<" if program[5] == 1 else ">"
        self.word = "Q" if self.wide else "I"
        self.table_at = 32 if self.wide else 28
        self.count_at = 56 if self.wide else 44
        self.entry_size = 56 if self.wide else 32

    def value(self, at, form):
        return struct.unpack_from(self.order + form, self.bytes, at)[0]

    def set(self, at, form, value):
        struct.pack_into(self.order + form, self.bytes, at, value)

    def entries(self):
        table = self.value(self.table_at, self.word)
        return [table + i * self.entry_size for i in range(self.value(self.count_at, "H"))]

    def field(self, at, name):
        place, form = ENTRY_FIELDS[self.wide][name]
        return self.value(at + place, form)

    def set_field(self, at, name, value):
        place, form = ENTRY_FIELDS[self.wide][name]
        self.set(at + place, form, value)

    def first(self, kind, flags=0):
        return next(at for at in self.entries()
                    if self.field(at, "type") == kind and self.field(at, "flags") & flags == flags)

    def segment(self, at):
        offset = self.field(at, "offset")
        return offset, offset + self.field(at, "filesz")

    def entry_point(self):
        # The file offset of the first instruction.
        entry = self.value(24, self.word)
        for at in self.entries():
            address = self.field(at, "vaddr")
            if self.field(at, "type") == 1 and address <= entry < address + self.field(at, "filesz"):
                return entry - address + self.field(at, "offset")

PT_LOAD, PT_INTERP, PF_X = 1, 3, 1

def changed(kind, program):
    elf = Elf(program)
    data = elf.bytes
    if kind == "dynamic program without interpreter":
        for at in elf.entries():
            if elf.field(at, "type") == PT_INTERP:
                elf.set_field(at, "type", 0)
    elif kind.startswith("interpreter "):
        start, end = elf.segment(elf.first(PT_INTERP))
        data[start:end] = {"interpreter missing": b"/" + b"x" * (end - start - 2) + b"\0",
                           "interpreter empty": bytes(end - start),
                           "interpreter unterminated": data[start:end - 1] + b"x"}[kind]
    elif kind == "1,171 program headers":
        # The table copied to the end of the file and filled up with null entries.
        table = elf.entries()[0]
        moved = bytes(data[table:table + elf.entry_size * len(elf.entries())])
        data += bytes(-len(data) % 8)
        elf.set(elf.table_at, elf.word, len(data))
        data += moved + bytes(elf.entry_size * 1171 - len(moved))
        elf.set(elf.count_at, "H", 1171)
    elif kind == "segment larger in the file than in memory":
        at = elf.first(PT_LOAD)
        elf.set_field(at, "memsz", elf.field(at, "filesz") - 1)
    elif kind == "misaligned loadable segment":
        at = elf.first(PT_LOAD)
        elf.set_field(at, "vaddr", elf.field(at, "vaddr") + 1)
    elif kind == "entry 0":
        elf.set(24, elf.word, 0)
    elif kind == "code zeroed":
        start, end = elf.segment(elf.first(PT_LOAD, PF_X))
        data[start:end] = bytes(end - start)
    elif kind == "hangs at start":
        at = elf.entry_point()
        data[at:at + 2] = b"\xeb\xfe"  # x86-64: jmp to itself
    elif kind == "exits 0 without output":
        at = elf.entry_point()
        data[at:at + 9] = b"\x31\xff\xb8\x3c\x00\x00\x00\x0f\x05"  # x86-64: exit(0)
    return bytes(data)

CHANGED = ("dynamic program without interpreter", "interpreter missing", "interpreter empty",
           "interpreter unterminated", "1,171 program headers", "segment larger in the file than in memory",
           "misaligned loadable segment", "entry 0", "code zeroed", "hangs at start", "exits 0 without output")

def build(kind, z):
    if kind == "program links to /bin/sh":
        entry(z, app + "MacOS/Pedavo Service", "/bin/sh", 0o120777)
    elif kind == "program for another machine":
        entry(z, app + "MacOS/Pedavo Service", program[:18] + b"\xfe\xfe" + program[20:], 0o100755)
    elif kind == "program is a shell script":
        entry(z, app + "MacOS/Pedavo Service", b"#!/bin/sh\nexit 0\n", 0o100755)
    elif kind == "program cut to its first 64 bytes":
        entry(z, app + "MacOS/Pedavo Service", program[:64], 0o100755)
    elif kind == "ELF header followed by shell text":
        # Long enough that the program header table lies within the file.
        text = b"#!/bin/sh\n" + b"exit 0\n" * 1000
        entry(z, app + "MacOS/Pedavo Service", program[:64] + text, 0o100755)
    elif kind in CHANGED:
        entry(z, app + "MacOS/Pedavo Service", changed(kind, program), 0o100755)
    elif kind == "static-PIE program":
        entry(z, app + "MacOS/Pedavo Service", open("/sbin/ldconfig", "rb").read(), 0o100755)
    elif kind == "sticky folder":
        entry(z, app + "Resources/", b"", 0o041755)
        entry(z, app + "MacOS/Pedavo Service", program, 0o100755)
    elif kind == "modes 0777 and set-id":
        entry(z, app + "Resources/", b"", 0o040777)
        entry(z, app + "MacOS/Pedavo Service", program, 0o106777)
    elif kind != "no program":
        entry(z, app + "MacOS/Pedavo Service", program, 0o100755)
    entry(z, app + "version", b"neu", 0o102777 if kind == "modes 0777 and set-id" else 0o100644)
    if kind == "absolute link":
        entry(z, app + "Resources/etc", "/etc", 0o120777)
    elif kind == "relative link":
        entry(z, app + "Resources/up", "../../../../..", 0o120777)
    elif kind == "named pipe":
        entry(z, app + "Resources/pipe", b"", 0o010644)
    elif kind == "../evil":
        entry(z, "../evil", b"x")
    elif kind == "Unicode path field":
        plain = app + "Resources/note"
        other = b"../../evil"
        field = struct.pack("<BI", 1, zlib.crc32(plain.encode())) + other
        entry(z, plain, b"x", extra=struct.pack("<HH", 0x7075, len(field)) + field)
    elif kind == "20,001 entries":
        for i in range(20000):
            z.writestr(app + "Resources/%d" % i, b"")
    elif kind == "1 GiB of zeros":
        info = zipfile.ZipInfo(app + "Resources/zeros")
        info.compress_type = zipfile.ZIP_DEFLATED
        block = bytes(1 << 20)
        with z.open(info, "w", force_zip64=True) as f:
            for _ in range(1024):
                f.write(block)

for number, kind in enumerate(kinds):
    with zipfile.ZipFile(os.path.join(folder, "%d.zip" % number), "w") as z:
        build(kind, z)
)PY";

// Every entry of a tree with its inode, mode, modification time and bytes:
// equal for a tree moved away and back, not for one rewritten or copied.
QStringList TreeSnapshot(const QString& root) {
    QStringList entries;
    const auto add = [&entries, &root](const QString& path) {
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            return;
        entries << QStringLiteral("%1 %2 %3 %4.%5 %6")
                       .arg(path.mid(root.size()))
                       .arg(info.st_ino)
                       .arg(info.st_mode, 0, 8)
                       .arg(info.st_mtim.tv_sec)
                       .arg(info.st_mtim.tv_nsec)
                       .arg(S_ISREG(info.st_mode) ? Sha1(TestSupport::ReadFile(path)) : QString());
    };
    add(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) add(it.next());
    entries.sort();
    return entries;
}

// The shipped script on a temporary install tree: every hostile archive, and
// every bundle whose program the system would refuse or that does not answer
// "--version" (crashes, hangs, says nothing), is refused with 10, leaving the
// old bundle exactly as it was and the folder around it as it was; a sound one
// (a static-PIE program too) is installed with tamed modes.
TEST_F(SetupDownload, RealScriptInstallsOnlyASoundBundle) {
    DesktopServices::SetScriptRunnerForTests({});
    DesktopServices::SetScriptFolderForTests(TestSupport::SourceDir() + "/resources/Resources");
    QTemporaryDir installs;
    QTemporaryDir archives;
    const auto mode = [](const QString& path) {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    struct Case {
        const char* Kind;
        const char* Code;
    };
    const Case cases[] = {
        {"absolute link", "10"},
        {"relative link", "10"},
        {"program links to /bin/sh", "10"},
        {"named pipe", "10"},
        {"no program", "10"},
        {"program for another machine", "10"},
        {"program is a shell script", "10"},
        {"program cut to its first 64 bytes", "10"},
        {"ELF header followed by shell text", "10"},
        {"dynamic program without interpreter", "10"},
        // What the system refuses at the start.
        {"interpreter missing", "10"},
        {"interpreter empty", "10"},
        {"interpreter unterminated", "10"},
        {"1,171 program headers", "10"},
        {"segment larger in the file than in memory", "10"},
        {"misaligned loadable segment", "10"},
        // What starts and fails at once.
        {"entry 0", "10"},
        {"code zeroed", "10"},
#if defined(__x86_64__)
        {"hangs at start", "10"},
        {"exits 0 without output", "10"},
#endif
        {"../evil", "10"},
        {"Unicode path field", "10"},
        {"20,001 entries", "10"},
        {"1 GiB of zeros", "10"},
        {"corrupt", "10"},
        {"missing", "5"},
        {"modes 0777 and set-id", "0"},
        {"sticky folder", "0"},
        {"static-PIE program", "0"},
        {"sound", "0"},
    };
    QStringList builder{QStringLiteral("-c"), QString::fromUtf8(kArchiveBuilder), archives.path()};
    for (const Case& c : cases) builder << QString::fromLatin1(c.Kind);
    ASSERT_EQ(QProcess::execute(QStringLiteral("python3"), builder), 0) << "python3 could not build the archives";
    // A program that hangs is waited for a few seconds, not the installer's
    // full limit. The cases run side by side, each in a folder of its own.
    qputenv("PV_INSTALLER_START_SECONDS", "3");
    const auto install = [&](int number) {
        const Case& c = cases[number];
        SCOPED_TRACE(c.Kind);
        const QString programs = installs.filePath(QString::number(number));
        const QString bundle = programs + QStringLiteral("/Pedavo Service.app");
        const QString program = bundle + "/Contents/MacOS/Pedavo Service";
        // The old bundle: a program that answers "--version", beside a file and a folder.
        QDir().mkpath(bundle + "/Contents/MacOS");
        QDir().mkpath(bundle + "/Contents/Resources");
        ASSERT_TRUE(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("true")), program));
        TestSupport::WriteFile(bundle + "/Contents/version", "alt");
        const QStringList before = TreeSnapshot(bundle);
        const QString archive = archives.filePath(QStringLiteral("%1.zip").arg(number));
        if (QString::fromLatin1(c.Kind) == QLatin1String("corrupt"))
            TestSupport::WriteFile(archive, TestSupport::ReadFile(archive).left(4000));  // a sound one cut short
        if (QString::fromLatin1(c.Kind) == QLatin1String("missing"))
            QFile::remove(archive);
        const VariantList arguments =
            ProgramResources::UpdateService_Arguments(archive, archives.path(), bundle, programs,
                                                      QStringLiteral("Pedavo Service"), QStringLiteral("2024.1.1"));
        EXPECT_EQ(ProgramResources::AppleScript_update_service(arguments), QString::fromLatin1(c.Code));
        QFile::remove(archive);  // the bomb's archive goes at once
        const bool installed = QString::fromLatin1(c.Code) == QLatin1String("0");
        EXPECT_EQ(TestSupport::ReadFile(bundle + "/Contents/version"), installed ? "neu" : "alt");
        // Nothing beside the bundle: no staging folder, no old version, nothing unpacked outside.
        EXPECT_EQ(QDir(programs).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Pedavo Service.app")});
        EXPECT_FALSE(QFileInfo::exists(programs + QStringLiteral("/../evil")));
        EXPECT_FALSE(QFileInfo::exists(programs + QStringLiteral("/evil")));
        // Installed or kept, the program in place starts.
        QProcess started;
        started.start(program, {QStringLiteral("--version")});
        EXPECT_TRUE(started.waitForFinished(20000));
        EXPECT_EQ(started.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(started.exitCode(), 0);
        if (!installed) {
            EXPECT_EQ(TreeSnapshot(bundle), before);
            return;
        }
        EXPECT_EQ(mode(program), 0755);
        const QString kind = QString::fromLatin1(c.Kind);
        if (kind == QLatin1String("static-PIE program")) {
            EXPECT_EQ(TestSupport::ReadFile(program), TestSupport::ReadFile(QStringLiteral("/sbin/ldconfig")));
        }
        const bool tamed = kind == QLatin1String("modes 0777 and set-id");
        EXPECT_EQ(mode(bundle + "/Contents/version"), tamed ? 0755 : 0644);
        if (tamed || kind == QLatin1String("sticky folder")) {
            EXPECT_EQ(mode(bundle + "/Contents/Resources"), 0755);
        }
    };
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] {
            for (int number = next++; number < int(std::size(cases)); number = next++) install(number);
        });
    for (std::thread& worker : workers) worker.join();
    qunsetenv("PV_INSTALLER_START_SECONDS");
    DesktopServices::SetScriptFolderForTests(QString());
}

// The shipped script over a bundle whose program is a copy of "true", with an
// archive whose program is a copy of `newProgram`; `shims` (file name, shell
// text) stand in front of the commands of that name the script calls.
class RealScript {
public:
    RealScript(const QString& newProgram, const QList<std::pair<QString, QByteArray>>& shims = {}) {
        DesktopServices::SetScriptRunnerForTests({});
        DesktopServices::SetScriptFolderForTests(TestSupport::SourceDir() + "/resources/Resources");
        QDir().mkpath(Bundle + "/Contents/MacOS");
        EXPECT_TRUE(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("true")),
                                Bundle + "/Contents/MacOS/Pedavo Service"));
        TestSupport::WriteFile(Bundle + "/Contents/version", "alt");
        MakeArchive(newProgram);
        eoOldPath = qgetenv("PATH");
        if (!shims.isEmpty()) {
            for (const auto& [name, text] : shims) {
                const QString path = eoShims.filePath(name);
                TestSupport::WriteFile(path, "#!/bin/sh\n" + text);
                QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
            qputenv("PATH", QFile::encodeName(eoShims.path()) + ':' + eoOldPath);
        }
    }
    ~RealScript() {
        qputenv("PATH", eoOldPath);
        DesktopServices::SetScriptFolderForTests(QString());
    }
    // The archive, its program a copy of `newProgram`.
    void MakeArchive(const QString& newProgram) const {
        EXPECT_EQ(QProcess::execute(QStringLiteral("python3"),
                                    {QStringLiteral("-c"), QString::fromUtf8(R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    info = zipfile.ZipInfo("Pedavo Service.app/Contents/MacOS/Pedavo Service")
    info.create_system, info.external_attr = 3, 0o100755 << 16
    z.writestr(info, open(sys.argv[2], "rb").read())
)PY"),
                                     Archive, newProgram}),
                  0);
    }
    QString Run() const {
        return ProgramResources::AppleScript_update_service(ProgramResources::UpdateService_Arguments(
            Archive, eoArchives.path(), Bundle, eoPrograms.path(), QStringLiteral("Pedavo Service"),
            QStringLiteral("2024.1.1")));
    }
    // The entries beside the bundle, the bundle's included.
    QStringList Beside() const {
        return QDir(eoPrograms.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // The command line the runner gives the shell: the script and its seven arguments.
    QStringList Command() const {
        return {TestSupport::SourceDir() + "/resources/Resources/AppleScript_update_service.scpt",
                Archive,
                eoArchives.path(),
                Bundle,
                eoPrograms.path(),
                QStringLiteral("Pedavo\\ Service"),
                QStringLiteral("2024.1.1"),
                QStringLiteral("2")};
    }
    QString Programs() const { return eoPrograms.path(); }
    QString Archives() const { return eoArchives.path(); }

private:
    QTemporaryDir eoPrograms, eoArchives, eoShims;
    QByteArray eoOldPath;

public:
    const QString Bundle = eoPrograms.filePath(QStringLiteral("Pedavo Service.app"));
    const QString Old = Bundle + QStringLiteral(".2024.1.1.old");
    const QString Archive = eoArchives.filePath(QStringLiteral("Setup.zip"));
};

QString Executable(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

ino_t Inode(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// The shipped script started by hand as the runner starts it (the shell, the
// answer on standard output), but in a process group of its own, as from a
// terminal, so that a signal can reach all of it; with variables added to the
// environment and, when uid is not 0, as that user. Killed with its group if
// it is still running at the end.
class ScriptProcess {
public:
    ScriptProcess(const QStringList& command, const QList<QByteArray>& environment, uid_t uid = 0) {
        std::vector<QByteArray> arguments{QByteArrayLiteral("sh")};
        for (const QString& argument : command) arguments.push_back(QFile::encodeName(argument));
        std::vector<char*> argv;
        for (QByteArray& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<QByteArray> variables;
        for (char** variable = environ; *variable; ++variable) variables.emplace_back(*variable);
        for (const QByteArray& variable : environment) variables.push_back(variable);
        std::vector<char*> envp;
        for (QByteArray& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        int out[2];
        const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (input < 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        eiPid = ::fork();
        if (eiPid == 0) {
            ::setpgid(0, 0);
            ::dup2(input, 0);
            ::dup2(out[1], 1);
            if (uid != 0 && !TestSupport::TakeUserIds(uid, uid, {}))
                ::_exit(126);
            ::execve("/bin/sh", argv.data(), envp.data());
            ::_exit(127);
        }
        if (eiPid > 0)
            ::setpgid(eiPid, eiPid);  // set from both sides: no signal can come before it
        ::close(input);
        ::close(out[1]);
        eiOut = out[0];
        ::fcntl(eiOut, F_SETFL, O_NONBLOCK);
    }
    ~ScriptProcess() {
        if (eiPid > 0 && !ebEnded) {
            ::kill(-eiPid, SIGKILL);
            ::waitpid(eiPid, nullptr, 0);
        }
        if (eiOut >= 0)
            ::close(eiOut);
    }
    pid_t Pid() const { return eiPid; }
    // Waits up to ms for its end: false when it runs still.
    bool Wait(int ms) {
        QDeadlineTimer deadline(ms);
        while (!ebEnded && eiPid > 0) {
            Read();
            int status = 0;
            if (::waitpid(eiPid, &status, WNOHANG) == eiPid) {
                ebEnded = true;
                eiExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                Read();
                break;
            }
            if (deadline.hasExpired())
                return false;
            QThread::msleep(10);
        }
        return ebEnded;
    }
    QString Answer() const { return QString::fromUtf8(eaOutput).trimmed(); }
    // -1 after an end by a signal.
    int ExitCode() const { return eiExitCode; }

private:
    void Read() {
        char buffer[256];
        for (ssize_t n; (n = ::read(eiOut, buffer, sizeof buffer)) > 0;) eaOutput.append(buffer, n);
    }
    pid_t eiPid = -1;
    int eiOut = -1;
    bool ebEnded = false;
    int eiExitCode = -1;
    QByteArray eaOutput;
};

// The processes of a process group that are alive (zombies are not).
QList<pid_t> LiveMembers(pid_t group) {
    QList<pid_t> members;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const pid_t pid = pid_t(name.toInt(&numeric));
        if (!numeric)
            continue;
        const QByteArray stat = TestSupport::ReadFile(QStringLiteral("/proc/%1/stat").arg(pid));
        // "pid (name) state ppid pgrp ...": the name may hold blanks and brackets.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[0] != "Z" && fields[2].toInt() == group)
            members << pid;
    }
    return members;
}

// Waits up to ms until the file exists.
bool WaitForFile(const QString& path, int ms) {
    QDeadlineTimer deadline(ms);
    while (!QFileInfo::exists(path) && !deadline.hasExpired()) QThread::msleep(10);
    return QFileInfo::exists(path);
}

// Runs work(0) .. work(count - 1) side by side, each on a thread of its own.
void SideBySide(int count, const std::function<void(int)>& work) {
    std::vector<std::thread> workers;
    for (int number = 0; number < count; ++number) workers.emplace_back(work, number);
    for (std::thread& worker : workers) worker.join();
}

// The user other than root that some tests run as.
constexpr uid_t kOtherUser = 2001;

// What `work` answers, run in a forked child as the user uid (group gid, and
// member of `groups`); "<no answer>" when the child could not take the ids.
QString AsUser(uid_t uid, gid_t gid, std::initializer_list<unsigned> groups, const std::function<QString()>& work) {
    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("<no answer>");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (!TestSupport::TakeUserIds(uid, gid, groups))
            ::_exit(1);
        const QByteArray answer = work().toUtf8();
        for (qsizetype done = 0; done < answer.size();) {
            const ssize_t n = ::write(channel[1], answer.constData() + done, size_t(answer.size() - done));
            if (n <= 0)
                ::_exit(1);
            done += n;
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray answer;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("<no answer>");
    return QString::fromUtf8(answer);
}

// The hidden folders an installer unpacks into beside the bundle.
QStringList Unpacked(const QString& programs) {
    return QDir(programs).entryList({QStringLiteral(".pv-update-*")}, QDir::Dirs | QDir::Hidden);
}

// Waits up to ms until no process of the group is alive.
bool WaitForGroupEnd(pid_t group, int ms) {
    QDeadlineTimer deadline(ms);
    while (!LiveMembers(group).isEmpty() && !deadline.hasExpired()) QThread::msleep(10);
    return LiveMembers(group).isEmpty();
}

// Where only the two renames can work, one process makes both with every
// signal it can block blocked: a kill of the installer between them (SIGKILL
// to the installer alone, a termination signal to its whole process group, as
// a logout sends) does not stop it, and the checked new version is in place.
// After the SIGKILL nobody was left to clean up: the old version lies as
// "<bundle>.<version>.old", what was unpacked in its hidden folder.
TEST_F(SetupDownload, RealScriptPutsTheNewVersionInPlaceWhenKilledBetweenTheTwoRenames) {
    struct Case {
        const char* Name;
        int Signal;
        bool Group;
    };
    const Case cases[] = {
        {"SIGKILL to the installer", SIGKILL, false},
        {"SIGTERM to its process group", SIGTERM, true},
    };
    std::vector<std::unique_ptr<RealScript>> installs;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        installs.push_back(std::make_unique<RealScript>(Executable("true")));
    SideBySide(int(std::size(cases)), [&](int number) {
        const Case& c = cases[number];
        const RealScript& install = *installs[number];
        SCOPED_TRACE(c.Name);
        const QStringList before = TreeSnapshot(install.Bundle);
        QTemporaryDir record;
        const QString pause = record.filePath(QStringLiteral("pause"));
        ScriptProcess script(install.Command(), {"PV_INSTALLER_NO_EXCHANGE=1", "PV_INSTALLER_PAUSE_AT=renaming",
                                                 "PV_INSTALLER_PAUSE_FILE=" + QFile::encodeName(pause)});
        ASSERT_TRUE(WaitForFile(pause, 20000));
        // Between the two renames: the place is empty for now.
        ASSERT_FALSE(QFileInfo::exists(install.Bundle));
        const QStringList unpacked = Unpacked(install.Programs());
        ASSERT_EQ(unpacked.size(), 1);
        const ino_t staged = Inode(install.Programs() + "/" + unpacked[0] + "/Pedavo Service.app");
        ASSERT_NE(staged, ino_t(0));
        ASSERT_EQ(::kill(c.Group ? -script.Pid() : script.Pid(), c.Signal), 0);
        if (c.Signal == SIGKILL) {
            ASSERT_TRUE(script.Wait(20000));
        }
        QThread::msleep(100);
        QFile::remove(pause);
        ASSERT_TRUE(script.Wait(20000));
        ASSERT_TRUE(WaitForGroupEnd(script.Pid(), 20000));
        EXPECT_EQ(Inode(install.Bundle), staged);
        EXPECT_NE(Inode(install.Bundle + "/Contents/MacOS/Pedavo Service"), ino_t(0));
        if (c.Signal == SIGKILL) {
            EXPECT_EQ(TreeSnapshot(install.Old), before);
            EXPECT_EQ(install.Beside(), (QStringList{unpacked[0], QStringLiteral("Pedavo Service.app"),
                                                     QStringLiteral("Pedavo Service.app.2024.1.1.old")}));
        } else {
            EXPECT_EQ(script.Answer(), QStringLiteral("0"));
            EXPECT_EQ(install.Beside(), QStringList{QStringLiteral("Pedavo Service.app")});
        }
    });
}

// SIGKILL to the whole process group between the two renames, as a crash of
// the machine would end it, leaves the bundle's place empty. The next run puts
// the lone "<bundle>.<version>.old" back before anything else and removes
// what this user's killed runs left in ".pv-update-*" folders beside it
// (another user's stays); here it then refuses a new version that does not
// start, so the old version is what stays in place. Beside a second old copy
// it cannot tell which one the program is: it moves nothing and answers 20.
TEST_F(SetupDownload, RealScriptPutsBackTheOldVersionThatAKillBetweenTheTwoRenamesLeft) {
    struct Case {
        const char* Name;
        bool SecondCopy;
        const char* Answer;
    };
    const Case cases[] = {
        {"one old copy", false, "10"},
        {"two old copies", true, "20"},
    };
    std::vector<std::unique_ptr<RealScript>> installs;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        installs.push_back(std::make_unique<RealScript>(Executable("true")));
    SideBySide(int(std::size(cases)), [&](int number) {
        const Case& c = cases[number];
        const RealScript& install = *installs[number];
        SCOPED_TRACE(c.Name);
        const QStringList before = TreeSnapshot(install.Bundle);
        QTemporaryDir record;
        const QString pause = record.filePath(QStringLiteral("pause"));
        {
            ScriptProcess script(install.Command(), {"PV_INSTALLER_NO_EXCHANGE=1", "PV_INSTALLER_PAUSE_AT=renaming",
                                                     "PV_INSTALLER_PAUSE_FILE=" + QFile::encodeName(pause)});
            ASSERT_TRUE(WaitForFile(pause, 20000));
            ASSERT_EQ(::kill(-script.Pid(), SIGKILL), 0);
            ASSERT_TRUE(script.Wait(20000));
            ASSERT_TRUE(WaitForGroupEnd(script.Pid(), 20000));
        }
        QFile::remove(pause);
        ASSERT_FALSE(QFileInfo::exists(install.Bundle));
        ASSERT_EQ(TreeSnapshot(install.Old), before);
        ASSERT_EQ(Unpacked(install.Programs()).size(), 1);
        QStringList kept;
        if (c.SecondCopy) {
            const QString second = install.Bundle + QStringLiteral(".2023.4.1.old");
            ASSERT_TRUE(QDir().mkpath(second));
            kept = install.Beside();
        }
        // Another killed run's leftover of this user, and one of another user.
        const QString stale = install.Programs() + QStringLiteral("/.pv-update-stale");
        ASSERT_TRUE(QDir().mkpath(stale + "/Pedavo Service.app"));
        const QString foreign = install.Programs() + QStringLiteral("/.pv-update-fremd");
        if (TestSupport::RunningAsRoot()) {
            ASSERT_TRUE(QDir().mkpath(foreign));
            ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), kOtherUser, kOtherUser), 0);
        }
        install.MakeArchive(Executable("false"));
        EXPECT_EQ(install.Run(), QString::fromLatin1(c.Answer));
        if (c.SecondCopy) {
            kept << QStringLiteral(".pv-update-stale");
            if (TestSupport::RunningAsRoot())
                kept << QStringLiteral(".pv-update-fremd");
            QStringList now = install.Beside();
            now.sort();
            kept.sort();
            EXPECT_EQ(now, kept);
            return;
        }
        EXPECT_EQ(TreeSnapshot(install.Bundle), before);
        QStringList beside{QStringLiteral("Pedavo Service.app")};
        if (TestSupport::RunningAsRoot())
            beside.prepend(QStringLiteral(".pv-update-fremd"));
        EXPECT_EQ(install.Beside(), beside);
    });
}

// One installation at a time beside a bundle: while another holds the lock on
// the folder, the installer answers 20 and leaves the bundle and that
// installation's unpacking folder alone; once it is gone, the next run
// installs and removes the folder that was left.
TEST_F(SetupDownload, RealScriptLeavesTheFolderToAnotherInstallationUnderWay) {
    const RealScript install(Executable("true"));
    const QStringList before = TreeSnapshot(install.Bundle);
    const QString other = install.Programs() + QStringLiteral("/.pv-update-other");
    ASSERT_TRUE(QDir().mkpath(other + "/Pedavo Service.app"));
    const int folder = ::open(QFile::encodeName(install.Programs()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(install.Run(), QStringLiteral("20"));
    EXPECT_EQ(TreeSnapshot(install.Bundle), before);
    EXPECT_EQ(install.Beside(), (QStringList{QStringLiteral(".pv-update-other"), QStringLiteral("Pedavo Service.app")}));
    ::close(folder);
    EXPECT_EQ(install.Run(), QStringLiteral("0"));
    EXPECT_FALSE(QFileInfo::exists(install.Bundle + "/Contents/version"));  // the new version
    EXPECT_EQ(install.Beside(), QStringList{QStringLiteral("Pedavo Service.app")});
}

// A new version whose program does not answer "--version" is refused before
// the current one is touched: a move, even one undone at once, would change
// the bundle's change time.
TEST_F(SetupDownload, RealScriptNeverMovesTheCurrentVersionForANewOneThatDoesNotStart) {
    const RealScript install(Executable("false"));
    const auto identity = [&install] {
        struct stat info {};
        EXPECT_EQ(::lstat(QFile::encodeName(install.Bundle).constData(), &info), 0);
        return std::tuple(info.st_ino, info.st_ctim.tv_sec, info.st_ctim.tv_nsec);
    };
    const auto before = identity();
    const QStringList tree = TreeSnapshot(install.Bundle);
    EXPECT_EQ(install.Run(), QStringLiteral("10"));
    EXPECT_EQ(identity(), before);
    EXPECT_EQ(TreeSnapshot(install.Bundle), tree);
    EXPECT_EQ(install.Beside(), QStringList{QStringLiteral("Pedavo Service.app")});
}

// A sound new version takes the current one's place as it was unpacked (its
// folder, not a copy): by the exchange, which needs no "mv" (here one that
// always fails), and by the two renames where the exchange is not there.
// Either way no old version is left beside it.
TEST_F(SetupDownload, RealScriptSwapsInTheUnpackedBundle) {
    struct Case {
        const char* Name;
        bool Exchange;
    };
    for (const Case& c : {Case{"exchange", true}, Case{"two renames", false}}) {
        SCOPED_TRACE(c.Name);
        QList<std::pair<QString, QByteArray>> shims;
        if (c.Exchange)
            shims.append({QStringLiteral("mv"), "exit 1\n"});
        const RealScript install(Executable("true"), shims);
        const ino_t current = Inode(install.Bundle);
        QTemporaryDir record;
        const QString pause = record.filePath(QStringLiteral("pause"));
        QList<QByteArray> environment{"PV_INSTALLER_PAUSE_AT=exchange", "PV_INSTALLER_PAUSE_FILE=" + QFile::encodeName(pause)};
        if (!c.Exchange)
            environment << "PV_INSTALLER_NO_EXCHANGE=1";
        ScriptProcess script(install.Command(), environment);
        // Held just before the swap: the unpacked bundle's inode is noted then.
        ASSERT_TRUE(WaitForFile(pause, 20000));
        const QStringList unpacked = Unpacked(install.Programs());
        ASSERT_EQ(unpacked.size(), 1);
        const ino_t staged = Inode(install.Programs() + "/" + unpacked[0] + "/Pedavo Service.app");
        ASSERT_NE(staged, ino_t(0));
        QFile::remove(pause);
        ASSERT_TRUE(script.Wait(20000));
        EXPECT_EQ(script.Answer(), QStringLiteral("0"));
        EXPECT_EQ(Inode(install.Bundle), staged);
        EXPECT_NE(Inode(install.Bundle), current);
        EXPECT_FALSE(QFileInfo::exists(install.Bundle + "/Contents/version"));  // only the old bundle had one
        EXPECT_EQ(install.Beside(), QStringList{QStringLiteral("Pedavo Service.app")});
    }
}

// A "<bundle>.<version>.old" of an earlier run that cannot be removed (here
// for root too: "rm" refuses it) stops only the two renames, which would move
// the current version into it; they leave the current version where it is
// (answer 20). The exchange needs no such name and installs; the copy stays.
TEST_F(SetupDownload, RealScriptInstallsPastAnEarlierOldCopyThatCannotGoUnlessItNeedsItsName) {
    struct Case {
        const char* Name;
        bool Exchange;
        const char* Answer;
    };
    for (const Case& c : {Case{"exchange", true, "0"}, Case{"two renames", false, "20"}}) {
        SCOPED_TRACE(c.Name);
        const RealScript install(Executable("true"),
                                 {{QStringLiteral("rm"), "case \"$*\" in *.old) exit 1 ;; esac\nexec \"" +
                                                             QFile::encodeName(Executable("rm")) + "\" \"$@\"\n"}});
        QDir().mkpath(install.Old);
        TestSupport::WriteFile(install.Old + "/stale", "x");
        const QStringList before = TreeSnapshot(install.Bundle);
        if (!c.Exchange)
            qputenv("PV_INSTALLER_NO_EXCHANGE", "1");
        EXPECT_EQ(install.Run(), QString::fromLatin1(c.Answer));
        qunsetenv("PV_INSTALLER_NO_EXCHANGE");
        if (c.Exchange) {
            EXPECT_FALSE(QFileInfo::exists(install.Bundle + "/Contents/version"));  // the new version
        } else {
            EXPECT_EQ(TreeSnapshot(install.Bundle), before);
        }
        EXPECT_EQ(QDir(install.Old).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("stale")});
        EXPECT_EQ(install.Beside(), (QStringList{QStringLiteral("Pedavo Service.app"),
                                                 QStringLiteral("Pedavo Service.app.2024.1.1.old")}));
    }
}

// What the new program's "--version" leaves running in its group is killed,
// also when it answered well (and was installed).
TEST_F(SetupDownload, RealScriptKillsWhatTheVersionCheckLeftRunning) {
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/pv_version_leaves_process");
    ASSERT_TRUE(QFileInfo(helper).isExecutable());
    const RealScript install(helper);
    QTemporaryDir pidFolder;
    const QString pidFile = pidFolder.filePath(QStringLiteral("pid"));
    qputenv("PV_TEST_PID_FILE", QFile::encodeName(pidFile));
    EXPECT_EQ(install.Run(), QStringLiteral("0"));
    qunsetenv("PV_TEST_PID_FILE");
    bool ok = false;
    const pid_t left = pid_t(TestSupport::ReadFile(pidFile).trimmed().toInt(&ok));
    ASSERT_TRUE(ok && left > 0);
    // Gone, or a zombie nobody has reaped yet.
    const auto ended = [left] {
        const QByteArray stat = TestSupport::ReadFile(QStringLiteral("/proc/%1/stat").arg(left));
        return stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
    };
    QDeadlineTimer deadline(5000);
    while (!ended() && !deadline.hasExpired()) QThread::msleep(20);
    EXPECT_TRUE(ended());
    if (!ended())
        ::kill(left, SIGKILL);
}

// A signal that ends the installer while the new program's "--version"
// hangs (sent to the installer alone, or to its whole process group as a
// closed terminal or Ctrl-C does: the new program, in a session of its own,
// gets none) ends the check at once; the new program's process group is ended
// first, and the answer says that nothing was installed.
TEST_F(SetupDownload, RealScriptEndsTheNewProgramFirstWhenASignalEndsAHangingStartCheck) {
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/pv_version_leaves_process");
    ASSERT_TRUE(QFileInfo(helper).isExecutable());
    struct Case {
        const char* Name;
        int Signal;
        bool Group;
    };
    const Case cases[] = {
        {"SIGTERM to the installer", SIGTERM, false},
        {"SIGHUP to its process group", SIGHUP, true},
        {"SIGINT to its process group", SIGINT, true},
    };
    // The cases run side by side, each on an install tree of its own.
    std::vector<std::unique_ptr<RealScript>> installs;
    for (std::size_t i = 0; i < std::size(cases); ++i) installs.push_back(std::make_unique<RealScript>(helper));
    SideBySide(int(std::size(cases)), [&](int number) {
        const Case& c = cases[number];
        const RealScript& install = *installs[number];
        SCOPED_TRACE(c.Name);
        const QStringList before = TreeSnapshot(install.Bundle);
        QTemporaryDir pidFolder;
        const QString pidFile = pidFolder.filePath(QStringLiteral("pid"));
        // The check's own limit (10 s) stays far off.
        ScriptProcess script(install.Command(), {"PV_TEST_HANG=1", "PV_TEST_PID_FILE=" + QFile::encodeName(pidFile)});
        // The new program hangs in its check once it has noted what it left running.
        pid_t left = 0;
        QDeadlineTimer started(20000);
        while (left <= 0 && !started.hasExpired()) {
            left = pid_t(TestSupport::ReadFile(pidFile).trimmed().toInt());
            QThread::msleep(10);
        }
        ASSERT_GT(left, 0);
        const pid_t group = ::getpgid(left);
        ASSERT_GT(group, 0);
        ASSERT_NE(group, script.Pid());
        ASSERT_EQ(LiveMembers(group).size(), 2);  // the program and what it left
        ::kill(c.Group ? -script.Pid() : script.Pid(), c.Signal);
        // Well before the check's limit would end it.
        const bool ended = script.Wait(8000);
        EXPECT_TRUE(ended) << "the installer waits for the check's limit";
        QDeadlineTimer gone(2000);
        while (!LiveMembers(group).isEmpty() && !gone.hasExpired()) QThread::msleep(10);
        EXPECT_EQ(LiveMembers(group), QList<pid_t>());
        ::kill(-group, SIGKILL);
        if (!ended)
            return;
        EXPECT_EQ(script.Answer(), QStringLiteral("20"));
        EXPECT_EQ(script.ExitCode(), 20);
        EXPECT_EQ(TreeSnapshot(install.Bundle), before);
        EXPECT_EQ(install.Beside(), QStringList{QStringLiteral("Pedavo Service.app")});
    });
}

// A signal to the installer's process group around the exchange: before it,
// the installed bundle stays untouched and the answer says so (20); within
// it (the exchange ignores signals) and after it the installation is done and
// the answer says that too (0). Either way nothing is left beside the bundle.
TEST_F(SetupDownload, RealScriptAnswersWhatASignalAroundTheExchangeLeft) {
    struct Case {
        const char* Point;
        int Signal;
        const char* Answer;
    };
    const Case cases[] = {
        {"exchange", SIGTERM, "20"},
        {"exchanging", SIGHUP, "0"},
        {"installed", SIGTERM, "0"},
    };
    std::vector<std::unique_ptr<RealScript>> installs;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        installs.push_back(std::make_unique<RealScript>(Executable("true")));
    SideBySide(int(std::size(cases)), [&](int number) {
        const Case& c = cases[number];
        const RealScript& install = *installs[number];
        SCOPED_TRACE(c.Point);
        const QStringList before = TreeSnapshot(install.Bundle);
        QTemporaryDir record;
        const QString pause = record.filePath(QStringLiteral("pause"));
        ScriptProcess script(install.Command(), {"PV_INSTALLER_PAUSE_AT=" + QByteArray(c.Point),
                                                 "PV_INSTALLER_PAUSE_FILE=" + QFile::encodeName(pause)});
        ASSERT_TRUE(WaitForFile(pause, 20000));
        ASSERT_EQ(::kill(-script.Pid(), c.Signal), 0);
        QThread::msleep(100);
        QFile::remove(pause);
        ASSERT_TRUE(script.Wait(20000));
        EXPECT_EQ(script.Answer(), QString::fromLatin1(c.Answer));
        EXPECT_EQ(script.ExitCode(), QByteArray(c.Answer).toInt());
        if (QByteArray(c.Answer) == "0") {
            EXPECT_FALSE(QFileInfo::exists(install.Bundle + "/Contents/version"));  // the new version
        } else {
            EXPECT_EQ(TreeSnapshot(install.Bundle), before);
        }
        EXPECT_EQ(install.Beside(), QStringList{QStringLiteral("Pedavo Service.app")});
    });
}

// A folder in which this user may not replace the bundle is answered with 20
// before anything is unpacked: one the user cannot write, and a sticky one
// whose bundle belongs to another; a sticky one with the user's own bundle
// installs. Run as another user, to whom root's folders are closed.
TEST_F(SetupDownload, RealScriptRefusesAFolderInWhichThisUserCannotReplaceTheBundle) {
    if (!TestSupport::RunningAsRoot())
        GTEST_SKIP() << "other users are taken by a process running as root";
    struct Case {
        const char* Name;
        mode_t Mode;
        bool OwnBundle;
        const char* Answer;
    };
    const Case cases[] = {
        {"folder of root", 0755, false, "20"},
        {"sticky folder, bundle of root", 01777, false, "20"},
        {"sticky folder, own bundle", 01777, true, "0"},
    };
    // The folder the test's temporary folders lie in is open to the user.
    ASSERT_EQ(::chmod(QFile::encodeName(eoTemp.path()).constData(), 0755), 0);
    std::vector<std::unique_ptr<RealScript>> installs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const RealScript& install = *installs.emplace_back(std::make_unique<RealScript>(Executable("true")));
        ASSERT_EQ(::chmod(QFile::encodeName(install.Archives()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(install.Archive).constData(), 0644), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(install.Programs()).constData(), c.Mode), 0);
        if (c.OwnBundle) {
            ASSERT_EQ(QProcess::execute(QStringLiteral("chown"),
                                        {QStringLiteral("-R"), QStringLiteral("%1:%1").arg(kOtherUser), install.Bundle}),
                      0);
        }
    }
    SideBySide(int(std::size(cases)), [&](int number) {
        const Case& c = cases[number];
        const RealScript& install = *installs[number];
        SCOPED_TRACE(c.Name);
        const QStringList before = TreeSnapshot(install.Bundle);
        ScriptProcess script(install.Command(), {}, kOtherUser);
        ASSERT_TRUE(script.Wait(20000));
        EXPECT_EQ(script.Answer(), QString::fromLatin1(c.Answer));
        if (QByteArray(c.Answer) == "0") {
            EXPECT_FALSE(QFileInfo::exists(install.Bundle + "/Contents/version"));  // the new version
        } else {
            EXPECT_EQ(TreeSnapshot(install.Bundle), before);
        }
        EXPECT_EQ(install.Beside(), QStringList{QStringLiteral("Pedavo Service.app")});
    });
}

// A bundle of root in a folder of the user, installed as that user: the
// exchange is refused (it would move the bundle into the unpacking folder,
// which needs write access to the bundle), and the two renames install the
// new version, root's old one left as "<bundle>.<version>.old" where this user
// cannot remove it. Where an old copy of root already holds that name,
// neither way works: answer 20, the bundle untouched. The wizard's check,
// made as the user beforehand, agrees with the answer.
TEST_F(SetupDownload, RealScriptTakesTheTwoRenamesWhereTheExchangeIsRefusedForTheBundlesRights) {
    if (!TestSupport::RunningAsRoot())
        GTEST_SKIP() << "other users are taken by a process running as root";
    struct Case {
        const char* Name;
        bool OldCopyInTheWay;
        const char* Answer;
    };
    const Case cases[] = {
        {"only the renames work", false, "0"},
        {"neither way works", true, "20"},
    };
    ASSERT_EQ(::chmod(QFile::encodeName(eoTemp.path()).constData(), 0755), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const RealScript install(Executable("true"));
        ASSERT_EQ(::chmod(QFile::encodeName(install.Archives()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(install.Archive).constData(), 0644), 0);
        ASSERT_EQ(::chown(QFile::encodeName(install.Programs()).constData(), kOtherUser, kOtherUser), 0);
        if (c.OldCopyInTheWay) {
            ASSERT_TRUE(QDir().mkpath(install.Old));
            TestSupport::WriteFile(install.Old + "/stale", "x");
        }
        const QStringList bundle = TreeSnapshot(install.Bundle);
        const QStringList old = TreeSnapshot(install.Old);
        const QString refusal = AsUser(kOtherUser, kOtherUser, {}, [&install] {
            return dlgMainUpdateService::Setup_ReplaceRefusal(install.Bundle, QStringLiteral("2024.1.1"));
        });
        EXPECT_EQ(refusal.isEmpty(), QByteArray(c.Answer) == "0") << refusal.toStdString();
        ScriptProcess script(install.Command(), {}, kOtherUser);
        ASSERT_TRUE(script.Wait(20000));
        EXPECT_EQ(script.Answer(), QString::fromLatin1(c.Answer));
        if (c.OldCopyInTheWay) {
            EXPECT_EQ(TreeSnapshot(install.Bundle), bundle);
            EXPECT_EQ(TreeSnapshot(install.Old), old);
        } else {
            EXPECT_FALSE(QFileInfo::exists(install.Bundle + "/Contents/version"));  // the new version
            EXPECT_NE(Inode(install.Bundle + "/Contents/MacOS/Pedavo Service"), ino_t(0));
            EXPECT_EQ(TreeSnapshot(install.Old), bundle);  // root's version moved aside as it was
        }
        EXPECT_EQ(install.Beside(), (QStringList{QStringLiteral("Pedavo Service.app"),
                                                 QStringLiteral("Pedavo Service.app.2024.1.1.old")}));
    }
}

// What lies at "<bundle>.<version>.old" for the wizard's check.
enum class OldCopy {
    None,
    OfRoot,                // root's folder holding a file of root
    OfRootEmpty,           // root's empty folder
    OwnHoldingRootsFolder  // the user's folder holding a folder of root with a file
};

// The wizard's own check of the bundle's folder, made as another user in
// forked children: write and search access to the folder, in a sticky folder
// the bundle's or the folder's ownership, and then one of the installer's two
// ways: the exchange (write access to the bundle) or the two renames (no old
// copy in the way, or one the user can remove). Root may replace it anywhere.
TEST_F(SetupDownload, ReplaceCheckOfTheBundleFolder) {
    if (!TestSupport::RunningAsRoot())
        GTEST_SKIP() << "other users are taken by a process running as root";
    constexpr gid_t kTeam = 2002;
    struct Case {
        const char* Name;
        mode_t Mode;
        uid_t FolderOwner;
        gid_t FolderGroup;
        uid_t BundleOwner;
        int Refusal;  // 0 none, 1 the folder cannot be changed, 2 sticky folder, 3 neither way works
        OldCopy Old = OldCopy::None;
    };
    const Case cases[] = {
        {"folder of root", 0755, 0, 0, 0, 1},
        {"folder of root, open to the user's group", 0775, 0, kTeam, 0, 0},
        {"folder of root, open to all", 0777, 0, 0, 0, 0},
        {"own folder, write and search only", 0300, kOtherUser, kOtherUser, 0, 0},
        {"own folder without search", 0600, kOtherUser, kOtherUser, kOtherUser, 1},
        {"sticky folder, bundle of root", 01777, 0, 0, 0, 2},
        {"sticky folder, own bundle", 01777, 0, 0, kOtherUser, 0},
        {"own sticky folder, bundle of root", 01777, kOtherUser, kOtherUser, 0, 0},
        // A bundle of root in the user's folder cannot be exchanged: the renames remain.
        {"own folder, bundle of root", 0755, kOtherUser, kOtherUser, 0, 0},
        {"own folder, bundle and old copy of root", 0755, kOtherUser, kOtherUser, 0, 3, OldCopy::OfRoot},
        {"own folder, bundle and empty old copy of root", 0755, kOtherUser, kOtherUser, 0, 0, OldCopy::OfRootEmpty},
        {"own folder, bundle of root, own old copy holding root's folder", 0755, kOtherUser, kOtherUser, 0, 3,
         OldCopy::OwnHoldingRootsFolder},
        {"own sticky folder, bundle and old copy of root", 01777, kOtherUser, kOtherUser, 0, 3, OldCopy::OfRoot},
        {"sticky folder open to all, own bundle, old copy of root", 01777, 0, 0, kOtherUser, 0, OldCopy::OfRoot},
        {"own folder, own bundle, old copy of root", 0755, kOtherUser, kOtherUser, kOtherUser, 0, OldCopy::OfRoot},
    };
    const QString version = QStringLiteral("2024.1.1");
    ASSERT_EQ(::chmod(QFile::encodeName(eoTemp.path()).constData(), 0755), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir folder;
        const QString bundle = folder.filePath(QStringLiteral("Pedavo Service.app"));
        ASSERT_TRUE(QDir().mkpath(bundle));
        const QString old = bundle + QStringLiteral(".2024.1.1.old");
        if (c.Old != OldCopy::None) {
            const QString held = c.Old == OldCopy::OwnHoldingRootsFolder ? old + "/Contents" : old;
            ASSERT_TRUE(QDir().mkpath(held));
            if (c.Old != OldCopy::OfRootEmpty)
                TestSupport::WriteFile(held + "/version", "alt");
            if (c.Old == OldCopy::OwnHoldingRootsFolder)
                ASSERT_EQ(::chown(QFile::encodeName(old).constData(), kOtherUser, kOtherUser), 0);
        }
        const QByteArray folderName = QFile::encodeName(folder.path());
        ASSERT_EQ(::chown(QFile::encodeName(bundle).constData(), c.BundleOwner, c.BundleOwner), 0);
        ASSERT_EQ(::chown(folderName.constData(), c.FolderOwner, c.FolderGroup), 0);
        ASSERT_EQ(::chmod(folderName.constData(), c.Mode), 0);
        const QString expected =
            c.Refusal == 1   ? QStringLiteral("Im Ordner \"%1\", in dem das Programm liegt, darf dieser Benutzer keine "
                                              "Dateien anlegen oder umbenennen. Das Update kann die bisherige Version "
                                              "darin nicht ersetzen.")
                                   .arg(folder.path())
            : c.Refusal == 2 ? QStringLiteral("Im Ordner \"%1\" darf nur der Eigentümer von \"Pedavo Service.app\" das "
                                              "Programm umbenennen oder ersetzen, und das ist dieser Benutzer nicht. Das "
                                              "Update kann die bisherige Version darin nicht ersetzen.")
                                   .arg(folder.path())
            : c.Refusal == 3 ? QStringLiteral("Im Ordner \"%1\" darf dieser Benutzer \"Pedavo Service.app\" nicht "
                                              "ändern und die ältere Kopie \"Pedavo Service.app.2024.1.1.old\" nicht "
                                              "entfernen, die dem Update im Weg ist. Das Update kann die bisherige "
                                              "Version darin nicht ersetzen.")
                                   .arg(folder.path())
                             : QString();
        EXPECT_EQ(AsUser(kOtherUser, kOtherUser, {kTeam},
                         [&] { return dlgMainUpdateService::Setup_ReplaceRefusal(bundle, version); }),
                  expected);
        EXPECT_EQ(dlgMainUpdateService::Setup_ReplaceRefusal(bundle, version), QString());
        ::chmod(folderName.constData(), 0700);
    }
}

// Where this user cannot replace the bundle (the check runs as another user,
// to whom this test's folder is closed), the wizard says so, naming the
// folder, before anything is fetched: neither preparing the offer nor the
// download page reaches the server.
TEST_F(SetupDownload, AFolderThisUserCannotChangeIsNamedBeforeAnythingIsFetched) {
    if (!TestSupport::RunningAsRoot())
        GTEST_SKIP() << "other users are taken by a process running as root";
    const QByteArray archive = Pattern(30000);
    auto server = Serve(QJsonObject{{"/Setup.zip", QJsonObject{{"body_hex", QString::fromLatin1(archive.toHex())}}}});
    dlgMainUpdateService::SetReplaceCheckForTests([](const QString& bundle) {
        return AsUser(kOtherUser, kOtherUser, {}, [&bundle] {
            return dlgMainUpdateService::Setup_ReplaceRefusal(bundle, QStringLiteral("2024.1.1"));
        });
    });
    const QString refusal = QStringLiteral(
                                "Im Ordner \"%1\", in dem das Programm liegt, darf dieser Benutzer keine Dateien "
                                "anlegen oder umbenennen. Das Update kann die bisherige Version darin nicht ersetzen.")
                                .arg(eoRoot.path());
    dlgMainUpdateService wizard;
    Offer(wizard, {server->Url(QStringLiteral("/Setup.zip"))}, QStringLiteral("Setup.zip"), quint64(archive.size()),
          Sha1(archive));
    EXPECT_EQ(wizard.esError_Title, QStringLiteral("Programmordner schreibgeschützt"));
    EXPECT_EQ(wizard.esError_Text, QString(refusal + QStringLiteral("\n\nEs wurde nichts heruntergeladen. Bitte führen "
                                                                    "Sie das Update mit einem Benutzer aus, der "
                                                                    "diesen Ordner ändern darf.")));
    EXPECT_TRUE(eoApp.LogLines().contains(QStringLiteral("Download abgelehnt: ") + refusal));
    wizard.advPages()->Page_Goto(6);
    ASSERT_TRUE(WaitUntil([&] { return wizard.advPages()->Page_Current() != 6; }));
    EXPECT_EQ(wizard.advPages()->Page_Current(), 9);
    EXPECT_EQ(wizard.esError_Title, QStringLiteral("Programmordner schreibgeschützt"));
    // Time for a request to arrive, had one been sent.
    QThread::msleep(200);
    QCoreApplication::processEvents();
    EXPECT_TRUE(server->Requests().isEmpty());
    EXPECT_TRUE(DownloadFolders().isEmpty());
    EXPECT_TRUE(eaScriptCalls.isEmpty());
    wizard.close();
}

TEST_F(SetupDownload, DownloadsFromTheStandIn) {
    const QByteArray archive = Pattern(30000);
    const QString sum = Sha1(archive);
    auto hex = [](const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); };
    auto server = Serve(QJsonObject{
        {"/good/Setup.zip", QJsonObject{{"body_hex", hex(archive)}}},
        {"/flipped/Setup.zip", QJsonObject{{"body_hex", hex(QByteArray(archive).replace(0, 1, "\x01"))}}},
        {"/short/Setup.zip", QJsonObject{{"body_hex", hex(archive.left(5000))}}},
        {"/plain/Setup.zip", QJsonObject{{"redirect", "http://127.0.0.1:{port}/good/Setup.zip"}}},
    });
    struct Case {
        const char* Name;
        QStringList Paths;
        qint64 Page;
        int Requests;
    };
    const Case cases[] = {
        {"good", {"/good/Setup.zip"}, 8, 1},
        {"flipped byte", {"/flipped/Setup.zip"}, 7, 1},
        {"truncated", {"/short/Setup.zip"}, 9, 1},
        {"404", {"/missing/Setup.zip"}, 9, 1},
        {"redirect to http", {"/plain/Setup.zip"}, 9, 1},
        {"bad first, good second", {"/short/Setup.zip", "/good/Setup.zip"}, 8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int before = int(server->Requests().size());
        eaScriptCalls.clear();
        dlgMainUpdateService wizard;
        QStringList urls;
        for (const QString& path : c.Paths) urls << server->Url(path);
        Offer(wizard, urls, QStringLiteral("Setup.tar"), quint64(archive.size()), sum);
        ASSERT_FALSE(wizard.Error_Available()) << wizard.esError_Text.toStdString();
        ASSERT_EQ(wizard.eiStep, 30);
        wizard.advPages()->Page_Goto(6);
        ASSERT_TRUE(WaitUntil([&] { return wizard.advPages()->Page_Current() != 6; }));
        EXPECT_EQ(wizard.advPages()->Page_Current(), c.Page) << wizard.esError_Text.toStdString();
        EXPECT_EQ(int(server->Requests().size()) - before, c.Requests);
        if (c.Page == 9)
            EXPECT_EQ(wizard.esError_Title, QStringLiteral("Download unvollständig"));
        if (c.Page == 7)
            EXPECT_TRUE(wizard.Radio("radDownloadHintIgnore")->isHidden());
        if (c.Page == 8) {
            EXPECT_EQ(wizard.btnNext()->text(), QStringLiteral("&Installieren"));
            EXPECT_EQ(TestSupport::ReadFile(wizard.eoSetupFile), archive);
            EXPECT_EQ(QFileInfo(wizard.esSetupFolder).permissions() & 0x0077, 0);
        }
        EXPECT_TRUE(eaScriptCalls.isEmpty());
        wizard.close();
    }
    // Every completed download counts once.
    EXPECT_EQ(eoApp.Store()->AsInteger_ByNames(QStringLiteral("Update"), QStringLiteral("count_osx_service"), 0), 5);
}

TEST_F(SetupDownload, ZipInstallsOnReachingPage8AndReportsProgressWithARequestId) {
    const QByteArray archive = Pattern(30000);
    auto server = Serve(QJsonObject{
        {"/good/Setup.ZIP", QJsonObject{{"body_hex", QString::fromLatin1(archive.toHex())}}},
        {"/v1/update", QJsonObject{{"status", 200}, {"body", "{}"}, {"content_type", "application/json"}}}});
    for (const char* address : {NBUpdateService::kHost1, NBUpdateService::kHost2, NBUpdateService::kHost3})
        eoApp.Store()->SetAsString(QString::fromLatin1(address), QStringLiteral("127.0.0.1:%1").arg(server->Port()));
    dlgMainUpdateService wizard;
    Offer(wizard, {server->Url(QStringLiteral("/good/Setup.ZIP"))}, QStringLiteral("Setup.ZIP"),
          quint64(archive.size()), Sha1(archive));
    wizard.eiUpdateRequestID = 7;
    wizard.advPages()->Page_Goto(6);
    ASSERT_TRUE(WaitUntil([&] { return modExtends::QuitRequested() || wizard.advPages()->Page_Current() == 9; }));
    EXPECT_TRUE(modExtends::QuitRequested()) << wizard.esError_Text.toStdString();
    EXPECT_EQ(modPVDialogs::ModalResult(), 1);
    EXPECT_EQ(eaScriptCalls.size(), 1);
    EXPECT_NE(wizard.btnNext()->text(), QStringLiteral("&Installieren"));
    QStringList progress;
    for (const QJsonObject& request : server->Requests())
        if (request.value("path").toString() == QLatin1String("/v1/update"))
            progress << request.value("path").toString();
    EXPECT_EQ(progress.size(), 2);  // started and finished
}

TEST_F(SetupDownload, EncodedColonNameLandsInThePrivateFolder) {
    const QByteArray archive = Pattern(30000);
    auto server = Serve(QJsonObject{{"/dl/%3ASetup.zip", QJsonObject{{"body_hex", QString::fromLatin1(archive.toHex())}}}});
    dlgMainUpdateService wizard;
    const QString url = server->Url(QStringLiteral("/dl/%3ASetup.zip"));
    Offer(wizard, {url}, dlgMainUpdateService::SetupFileName(url), quint64(archive.size()), Sha1(archive));
    QString folder;
    DesktopServices::SetScriptRunnerForTests([&](const QString&, const VariantList& arguments) {
        folder = wizard.esSetupFolder;
        eaArguments = arguments;
        ebArchiveFound = TestSupport::ReadFile(arguments[0].StringValue()) == archive;
        return QStringLiteral("0");
    });
    wizard.advPages()->Page_Goto(6);
    ASSERT_TRUE(WaitUntil([&] { return modExtends::QuitRequested() || wizard.advPages()->Page_Current() == 9; }));
    ASSERT_EQ(eaArguments.size(), 7);
    EXPECT_TRUE(folder.startsWith(eoTemp.path() + QStringLiteral("/pv-update-")));
    EXPECT_EQ(eaArguments[0].StringValue(), folder + QStringLiteral("/Setup.zip"));
    EXPECT_TRUE(ebArchiveFound);
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral(":Setup.zip"))));
    EXPECT_TRUE(DownloadFolders().isEmpty());  // the installation ran: nothing is left
}

TEST_F(SetupDownload, EveryEndButAnInstallationRemovesTheDownloadFolder) {
    const QByteArray archive = Pattern(30000);
    auto hex = [](const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); };
    auto server = Serve(QJsonObject{
        {"/good/Setup.zip", QJsonObject{{"body_hex", hex(archive)}}},
        {"/flipped/Setup.zip", QJsonObject{{"body_hex", hex(QByteArray(archive).replace(0, 1, "\x01"))}}},
        {"/cut/Setup.zip", QJsonObject{{"body_hex", hex(archive)}, {"cut_after", 20000}}},
        {"/longer/Setup.zip", QJsonObject{{"body_hex", hex(archive + Pattern(70000))}}},
        {"/slow/Setup.zip", QJsonObject{{"size", 3000000}, {"chunks", 300}, {"chunk_delay", 0.03}}},
    });
    enum class End { Page7ThenClose, Installation20, Page9, CancelDuringTransfer, CloseDuringTransfer };
    struct Case {
        const char* Name;
        const char* Path;
        End Ending;
    };
    const Case cases[] = {
        {"checksum fails, page 7 closed", "/flipped/Setup.zip", End::Page7ThenClose},
        {"installation fails", "/good/Setup.zip", End::Installation20},
        {"cut off halfway", "/cut/Setup.zip", End::Page9},
        {"more bytes than announced", "/longer/Setup.zip", End::Page9},
        {"Cancel during the transfer", "/slow/Setup.zip", End::CancelDuringTransfer},
        {"window closed during the transfer", "/slow/Setup.zip", End::CloseDuringTransfer},
    };
    esScriptAnswer = QStringLiteral("20");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        dlgMainUpdateService wizard;
        const bool slow = c.Ending == End::CancelDuringTransfer || c.Ending == End::CloseDuringTransfer;
        Offer(wizard, {server->Url(QString::fromLatin1(c.Path))}, QStringLiteral("Setup.zip"),
              slow ? 3000000 : quint64(archive.size()), Sha1(archive));
        wizard.advPages()->Page_Goto(6);
        ASSERT_EQ(DownloadFolders().size(), 1);
        switch (c.Ending) {
            case End::Page7ThenClose:
                ASSERT_TRUE(WaitUntil([&] { return wizard.advPages()->Page_Current() == 7; }));
                EXPECT_EQ(DownloadFolders().size(), 1);  // the page still offers its choices
                wizard.close();
                break;
            case End::Installation20:
                ASSERT_TRUE(WaitUntil([&] { return wizard.advPages()->Page_Current() == 9; }));
                EXPECT_EQ(wizard.esError_Title, QStringLiteral("Fehler beim Installieren vom Update"));
                EXPECT_TRUE(ebArchiveFound);
                break;
            case End::Page9:
                ASSERT_TRUE(WaitUntil([&] { return wizard.advPages()->Page_Current() == 9; }));
                EXPECT_EQ(wizard.esError_Title, QStringLiteral("Download unvollständig"));
                break;
            case End::CancelDuringTransfer:
            case End::CloseDuringTransfer:
                ASSERT_TRUE(WaitUntil([&] { return wizard.advProgress()->value() > 0; }));
                if (c.Ending == End::CancelDuringTransfer) {
                    wizard.btnCancel()->click();
                    EXPECT_EQ(modPVDialogs::ModalResult(), -9);
                } else {
                    wizard.close();
                }
                break;
        }
        wizard.close();
        EXPECT_TRUE(DownloadFolders().isEmpty());
        EXPECT_FALSE(modExtends::QuitRequested());
    }
}

TEST_F(SetupDownload, WithoutAnAnnouncedSizeTheInstallerLimitEndsTheDownload) {
    EXPECT_EQ(dlgMainUpdateService::InstallerLimit(), qint64(2) << 30);
    // A small limit in the installer's place, so that nothing writes 2 GiB.
    dlgMainUpdateService::SetInstallerLimitForTests(100000);
    const QByteArray archive = Pattern(60000);
    auto server = Serve(QJsonObject{
        {"/big/Setup.zip", QJsonObject{{"size", 3000000}, {"chunks", 30}}},
        {"/small/Setup.zip", QJsonObject{{"body_hex", QString::fromLatin1(archive.toHex())}}},
    });
    const QString reached =
        QStringLiteral("Download fehlgeschlagen: Der Download ohne angekündigte Grösse überschreitet die Obergrenze "
                       "der Installation von 0.0953674 MiB. (23)");
    struct Case {
        const char* Name;
        const char* Path;
        quint64 Size;
        qint64 Page;
    };
    const Case cases[] = {
        {"no size, over the limit", "/big/Setup.zip", 0, 9},
        {"negative size, over the limit", "/big/Setup.zip", quint64(-5), 9},
        // Under the limit the download stands; only the size check cannot be made.
        {"no size, under the limit", "/small/Setup.zip", 0, 7},
        {"negative size, under the limit", "/small/Setup.zip", quint64(-5), 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const qsizetype logged = eoApp.LogLines().size();
        dlgMainUpdateService wizard;
        Offer(wizard, {server->Url(QString::fromLatin1(c.Path))}, QStringLiteral("Setup.zip"), c.Size, Sha1(archive));
        wizard.advPages()->Page_Goto(6);
        ASSERT_TRUE(WaitUntil([&] { return wizard.advPages()->Page_Current() == c.Page; }))
            << wizard.advPages()->Page_Current();
        const QStringList lines = eoApp.LogLines().mid(logged);
        EXPECT_EQ(lines.contains(reached), c.Page == 9) << lines.join('\n').toStdString();
        if (c.Page == 9) {
            EXPECT_EQ(wizard.esError_Title, QStringLiteral("Download unvollständig"));
            EXPECT_TRUE(DownloadFolders().isEmpty());
        } else {
            EXPECT_EQ(TestSupport::ReadFile(wizard.eoSetupFile), archive);
            EXPECT_EQ(wizard.esDownloadSetupHint, QStringLiteral("Dateigrösse konnte nicht geprüft werden.\n"));
        }
        wizard.close();
        EXPECT_TRUE(DownloadFolders().isEmpty());
    }
    dlgMainUpdateService::SetInstallerLimitForTests(0);
    EXPECT_EQ(dlgMainUpdateService::InstallerLimit(), qint64(2) << 30);
}

TEST_F(SetupDownload, AnOfferAboveTheInstallerLimitIsRefusedBeforeAnythingIsFetched) {
    dlgMainUpdateService::SetInstallerLimitForTests(100000);
    const QByteArray archive = Pattern(100000);
    auto server = Serve(QJsonObject{{"/Setup.tar", QJsonObject{{"body_hex", QString::fromLatin1(archive.toHex())}}}});
    struct Case {
        const char* Name;
        quint64 Size;
        qint64 Page;
    };
    const Case cases[] = {
        {"one byte above the limit", 100001, 9},
        {"far above", quint64(100) << 30, 9},
        {"exactly the limit", 100000, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const qsizetype requests = server->Requests().size();
        const qsizetype logged = eoApp.LogLines().size();
        dlgMainUpdateService wizard;
        Offer(wizard, {server->Url(QStringLiteral("/Setup.tar"))}, QStringLiteral("Setup.tar"), c.Size, Sha1(archive));
        wizard.advPages()->Page_Goto(6);
        ASSERT_TRUE(WaitUntil([&] { return wizard.advPages()->Page_Current() == c.Page; }))
            << wizard.advPages()->Page_Current();
        if (c.Page == 9) {
            const QString text = c.Size == 100001 ? QStringLiteral(
                                                        "Das angebotene Update ist mit 0.0953684 MiB grösser als "
                                                        "die Obergrenze der Installation von 0.0953674 MiB.")
                                                  : QStringLiteral(
                                                        "Das angebotene Update ist mit 102400 MiB grösser als "
                                                        "die Obergrenze der Installation von 0.0953674 MiB.");
            EXPECT_EQ(wizard.esError_Title, QStringLiteral("Update zu gross"));
            EXPECT_TRUE(wizard.esError_Text.startsWith(text + QStringLiteral("\n")))
                << wizard.esError_Text.toStdString();
            EXPECT_TRUE(eoApp.LogLines().mid(logged).contains(QStringLiteral("Download abgelehnt: ") + text));
            EXPECT_EQ(server->Requests().size(), requests);
            EXPECT_TRUE(DownloadFolders().isEmpty());
        } else {
            EXPECT_EQ(server->Requests().size(), requests + 1);
            EXPECT_EQ(TestSupport::ReadFile(wizard.eoSetupFile), archive);
        }
        wizard.close();
        EXPECT_TRUE(DownloadFolders().isEmpty());
    }
    dlgMainUpdateService::SetInstallerLimitForTests(0);
}

TEST_F(SetupDownload, WithoutAnAnnouncedSizeTheProgressLineShowsTheBytesAndAStallEndsTheDownload) {
    // Two seconds without a byte in the minute's place; a byte every 0.8 s
    // keeps a download going for longer than that.
    CPVWebClientInternal::SetDownloadStallLimit(2000);
    struct Restore {
        ~Restore() { CPVWebClientInternal::SetDownloadStallLimit(0); }
    } restore;
    EXPECT_EQ(CPVWebClient::DownloadStallLimit(), 2000);
    auto server = Serve(QJsonObject{
        {"/trickle/Setup.zip", QJsonObject{{"size", 240000}, {"chunks", 4}, {"chunk_delay", 0.8}, {"unsized", true}}},
        {"/stall/Setup.zip", QJsonObject{{"size", 240000}, {"chunks", 4}, {"chunk_delay", 30}, {"unsized", true}}},
    });
    {
        SCOPED_TRACE("a slow peer");
        dlgMainUpdateService wizard;
        Offer(wizard, {server->Url(QStringLiteral("/trickle/Setup.zip"))}, QStringLiteral("Setup.zip"), 0,
              Sha1(Pattern(240000)));
        wizard.advPages()->Page_Goto(6);
        ASSERT_TRUE(WaitUntil([&] {
            return wizard.labMainTitle()->Caption() ==
                   QStringLiteral("0,1 MB des Updates über sichere Verbindung empfangen...");
        })) << wizard.labMainTitle()->Caption().toStdString();
        ASSERT_TRUE(WaitUntil([&] { return wizard.advPages()->Page_Current() == 7; }))
            << wizard.advPages()->Page_Current();
        EXPECT_EQ(TestSupport::ReadFile(wizard.eoSetupFile), Pattern(240000));
        wizard.close();
    }
    {
        SCOPED_TRACE("a peer that stalls");
        const qsizetype logged = eoApp.LogLines().size();
        dlgMainUpdateService wizard;
        Offer(wizard, {server->Url(QStringLiteral("/stall/Setup.zip"))}, QStringLiteral("Setup.zip"), 0, "x");
        wizard.advPages()->Page_Goto(6);
        ASSERT_TRUE(WaitUntil([&] { return wizard.advPages()->Page_Current() == 9; }))
            << wizard.advPages()->Page_Current();
        EXPECT_EQ(wizard.esError_Title, QStringLiteral("Download unvollständig"));
        EXPECT_TRUE(DownloadFolders().isEmpty());  // the partial file went with its folder
        EXPECT_TRUE(eoApp.LogLines().mid(logged).contains(
            QStringLiteral("Download fehlgeschlagen: Seit 2 Sekunden sind keine Daten mehr eingetroffen; die "
                           "Übertragung wurde abgebrochen. (28)")))
            << eoApp.LogLines().mid(logged).join('\n').toStdString();
        wizard.close();
        EXPECT_TRUE(DownloadFolders().isEmpty());
        EXPECT_FALSE(modExtends::QuitRequested());
    }
}

TEST_F(SetupDownload, StaleDownloadFoldersGoHeldOnesStay) {
    auto server = Serve(QJsonObject{{"/slow/Setup.zip", QJsonObject{{"size", 3000000}, {"chunks", 300}, {"chunk_delay", 0.03}}}});
    const QDir temp(eoTemp.path());
    const auto make = [&temp](const QString& name) {
        EXPECT_TRUE(temp.mkpath(name));
        TestSupport::WriteFile(temp.filePath(name + QStringLiteral("/Setup.zip")), "x");
    };
    make(QStringLiteral("pv-update-killed"));
    make(QStringLiteral("pv-update-held"));
    make(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QFile::link(temp.filePath(QStringLiteral("elsewhere")), temp.filePath(QStringLiteral("pv-update-link"))));
    TestSupport::WriteFile(temp.filePath(QStringLiteral("pv-update-file")), "x");
    const bool root = ::getuid() == 0;
    if (root) {
        make(QStringLiteral("pv-update-foreign"));
        ASSERT_EQ(::chown(QFile::encodeName(temp.filePath(QStringLiteral("pv-update-foreign"))).constData(), 65534, 65534), 0);
    }
    // Another running program holds its folder's lock.
    const int held = ::open(QFile::encodeName(temp.filePath(QStringLiteral("pv-update-held"))).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // So does this window while it downloads.
    dlgMainUpdateService wizard;
    Offer(wizard, {server->Url(QStringLiteral("/slow/Setup.zip"))}, QStringLiteral("Setup.zip"), 3000000, "x");
    wizard.advPages()->Page_Goto(6);
    ASSERT_TRUE(WaitUntil([&] { return wizard.advProgress()->value() > 0; }));
    const QString running = QFileInfo(wizard.esSetupFolder).fileName();

    dlgMainUpdateService::RemoveStaleSetupFolders();
    QStringList expected{QStringLiteral("pv-update-file"), QStringLiteral("pv-update-held"), QStringLiteral("pv-update-link"),
                         running};
    if (root)
        expected << QStringLiteral("pv-update-foreign");
    expected.sort();
    EXPECT_EQ(DownloadFolders(), expected);
    EXPECT_TRUE(QFileInfo::exists(temp.filePath(QStringLiteral("elsewhere/Setup.zip"))));
    EXPECT_TRUE(QFileInfo::exists(temp.filePath(QStringLiteral("pv-update-held/Setup.zip"))));
    EXPECT_TRUE(QFileInfo::exists(wizard.esSetupFolder + QStringLiteral("/Setup.zip")));
    wizard.close();

    // Once its program has ended, a folder is stale.
    ::close(held);
    dlgMainUpdateService::RemoveStaleSetupFolders();
    expected.removeAll(QStringLiteral("pv-update-held"));
    expected.removeAll(running);
    EXPECT_EQ(DownloadFolders(), expected);
}

TEST_F(SetupDownload, FileThatCannotBeCreatedEndsTheDownload) {
    dlgMainUpdateService wizard;
    Offer(wizard, {QStringLiteral("https://127.0.0.1:1/Setup.zip")}, QStringLiteral("Setup.zip"), 30000, "x");
    // A folder in the file's place: the client cannot create it, whoever runs the test.
    wizard.esSetupFolder = eoRoot.filePath(QStringLiteral("private"));
    wizard.eoSetupFile = wizard.esSetupFolder + QStringLiteral("/Setup.zip");
    QDir().mkpath(wizard.eoSetupFile);
    wizard.Download_Init(true);
    wizard.Download_Setup_Server_Start();
    ASSERT_TRUE(WaitUntil([&] { return wizard.advPages()->Page_Current() == 9; }));
    EXPECT_EQ(wizard.esError_Title, QStringLiteral("Download unvollständig"));
    EXPECT_EQ(wizard.webClientHTTPS()->DownloadThread(), nullptr);  // no transfer was started
    EXPECT_TRUE(QFileInfo(wizard.eoSetupFile).isDir() || wizard.eoSetupFile.isEmpty());
}

}  // namespace
