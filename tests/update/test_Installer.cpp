// The shipped installer script on temporary install trees: what it refuses,
// what it installs and how, and what every way of ending it leaves at the
// bundle's place. A program of its own, so that these runs of the real
// script have the test program's time to themselves.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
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
#include "system/BundleScripts.h"
#include "update/dlgMainUpdateService.h"

namespace {

// How long a step of the installer that must come may take before the test
// gives up on it: far more than it takes on a loaded machine, so that load
// slows these tests without failing them (a stuck run fails them all the same).
constexpr int kPatienceMs = 120000;

// The install trees lie in a temporary folder of the test's own (TMPDIR).
class InstallerScript : public ::testing::Test {
protected:
    void SetUp() override {
        esOldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(eoTemp.path()));
    }
    void TearDown() override {
        qputenv("TMPDIR", esOldTemp);
        DesktopServices::SetScriptRunnerForTests({});
        DesktopServices::SetScriptFolderForTests(QString());
    }
    QTemporaryDir eoTemp;
    QByteArray esOldTemp;
};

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
    elif kind == "128 MiB of zeros":
        info = zipfile.ZipInfo(app + "Resources/zeros")
        info.compress_type = zipfile.ZIP_DEFLATED
        block = bytes(1 << 20)
        with z.open(info, "w", force_zip64=True) as f:
            for _ in range(128):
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
                       .arg(S_ISREG(info.st_mode) ? QString::fromLatin1(QCryptographicHash::hash(TestSupport::ReadFile(path),
                                                                                        QCryptographicHash::Sha1)
                                                                  .toHex())
                                        : QString());
    };
    add(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) add(it.next());
    entries.sort();
    return entries;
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

// The processes alive (zombies are not) whose field `field` of their stat
// line after the name (1 the parent, 2 the process group) is `value`.
QList<pid_t> LiveProcesses(int field, pid_t value) {
    QList<pid_t> found;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const pid_t pid = pid_t(name.toInt(&numeric));
        if (!numeric)
            continue;
        const QByteArray stat = TestSupport::ReadFile(QStringLiteral("/proc/%1/stat").arg(pid));
        // "pid (name) state ppid pgrp ...": the name may hold blanks and brackets.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[0] != "Z" && fields[field].toInt() == value)
            found << pid;
    }
    return found;
}

// The processes of a process group that are alive.
QList<pid_t> LiveMembers(pid_t group) {
    return LiveProcesses(2, group);
}

// The live processes the process `parent` started.
QList<pid_t> LiveChildren(pid_t parent) {
    return LiveProcesses(1, parent);
}

// Waits up to ms until the file exists.
bool WaitForFile(const QString& path, int ms) {
    QDeadlineTimer deadline(ms);
    while (!QFileInfo::exists(path) && !deadline.hasExpired()) QThread::msleep(10);
    return QFileInfo::exists(path);
}

// The environment that holds the installer at the pause point of that name
// until the file pause, which it creates there, is removed; without the
// exchange it takes the two renames.
QList<QByteArray> PausedAt(const char* point, const QString& pause, bool exchange = true) {
    QList<QByteArray> environment{"PV_INSTALLER_PAUSE_AT=" + QByteArray(point),
                                  "PV_INSTALLER_PAUSE_FILE=" + QFile::encodeName(pause)};
    if (!exchange)
        environment << "PV_INSTALLER_NO_EXCHANGE=1";
    return environment;
}

// An install tree of its own for each of count cases run side by side.
std::vector<std::unique_ptr<RealScript>> InstallTrees(std::size_t count, const QString& newProgram) {
    std::vector<std::unique_ptr<RealScript>> installs;
    for (std::size_t i = 0; i < count; ++i) installs.push_back(std::make_unique<RealScript>(newProgram));
    return installs;
}

// Runs work(0) .. work(count - 1) side by side, each on a thread of its own.
void SideBySide(int count, const std::function<void(int)>& work) {
    std::vector<std::thread> workers;
    for (int number = 0; number < count; ++number) workers.emplace_back(work, number);
    for (std::thread& worker : workers) worker.join();
}

// The shipped script on a temporary install tree: every hostile archive, and
// every bundle whose program the system would refuse or that does not answer
// "--version" (crashes, hangs, says nothing), is refused with 10, leaving the
// old bundle exactly as it was and the folder around it as it was; a sound one
// (a static-PIE program too) is installed with tamed modes.
TEST_F(InstallerScript, InstallsOnlyASoundBundle) {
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
        {"128 MiB of zeros", "10"},  // far more than 50 times its archive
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
    // The cases run side by side, each in a folder of its own.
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
        if (QString::fromLatin1(c.Kind) == QLatin1String("hangs at start")) {
            // Waited for two seconds, not the installer's full limit, which
            // every other case keeps for a start slowed by a loaded machine.
            ScriptProcess script({TestSupport::SourceDir() + "/resources/Resources/AppleScript_update_service.scpt",
                                  archive, archives.path(), bundle, programs, QStringLiteral("Pedavo\\ Service"),
                                  QStringLiteral("2024.1.1"), QStringLiteral("2")},
                                 {"PV_INSTALLER_START_SECONDS=2"});
            EXPECT_TRUE(script.Wait(kPatienceMs));
            EXPECT_EQ(script.Answer(), QString::fromLatin1(c.Code));
        } else {
            EXPECT_EQ(ProgramResources::AppleScript_update_service(arguments), QString::fromLatin1(c.Code));
        }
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
        EXPECT_TRUE(started.waitForFinished(kPatienceMs));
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
    DesktopServices::SetScriptFolderForTests(QString());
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
// signal it can block blocked: SIGKILL to the installer between them does not
// stop it, and the checked new version is in place. Nobody was left to clean
// up: the old version lies as "<bundle>.<version>.old", what was unpacked in
// its hidden folder.
TEST_F(InstallerScript, PutsTheNewVersionInPlaceWhenKilledBetweenTheTwoRenames) {
    const RealScript install(Executable("true"));
    const QStringList before = TreeSnapshot(install.Bundle);
    QTemporaryDir record;
    const QString pause = record.filePath(QStringLiteral("pause"));
    ScriptProcess script(install.Command(), PausedAt("renaming", pause, false));
    ASSERT_TRUE(WaitForFile(pause, kPatienceMs));
    // Between the two renames: the place is empty for now.
    ASSERT_FALSE(QFileInfo::exists(install.Bundle));
    const QStringList unpacked = Unpacked(install.Programs());
    ASSERT_EQ(unpacked.size(), 1);
    const ino_t staged = Inode(install.Programs() + "/" + unpacked[0] + "/Pedavo Service.app");
    ASSERT_NE(staged, ino_t(0));
    ASSERT_EQ(::kill(script.Pid(), SIGKILL), 0);
    ASSERT_TRUE(script.Wait(kPatienceMs));
    QFile::remove(pause);
    ASSERT_TRUE(WaitForGroupEnd(script.Pid(), kPatienceMs));
    EXPECT_EQ(Inode(install.Bundle), staged);
    EXPECT_NE(Inode(install.Bundle + "/Contents/MacOS/Pedavo Service"), ino_t(0));
    EXPECT_EQ(TreeSnapshot(install.Old), before);
    EXPECT_EQ(install.Beside(), (QStringList{unpacked[0], QStringLiteral("Pedavo Service.app"),
                                             QStringLiteral("Pedavo Service.app.2024.1.1.old")}));
}

// SIGKILL to the whole process group between the two renames, as a crash of
// the machine would end it, leaves the bundle's place empty. The next run puts
// the lone "<bundle>.<version>.old" back before anything else and removes
// what this user's killed runs left in ".pv-update-*" folders beside it
// (another user's stays); here it then refuses a new version that does not
// start, so the old version is what stays in place. Beside a second old copy
// it cannot tell which one the program is: it moves nothing and answers 20.
TEST_F(InstallerScript, PutsBackTheOldVersionThatAKillBetweenTheTwoRenamesLeft) {
    struct Case {
        const char* Name;
        bool SecondCopy;
        const char* Answer;
    };
    const Case cases[] = {
        {"one old copy", false, "10"},
        {"two old copies", true, "20"},
    };
    const auto installs = InstallTrees(std::size(cases), Executable("true"));
    SideBySide(int(std::size(cases)), [&](int number) {
        const Case& c = cases[number];
        const RealScript& install = *installs[number];
        SCOPED_TRACE(c.Name);
        const QStringList before = TreeSnapshot(install.Bundle);
        QTemporaryDir record;
        const QString pause = record.filePath(QStringLiteral("pause"));
        {
            ScriptProcess script(install.Command(), PausedAt("renaming", pause, false));
            ASSERT_TRUE(WaitForFile(pause, kPatienceMs));
            ASSERT_EQ(::kill(-script.Pid(), SIGKILL), 0);
            ASSERT_TRUE(script.Wait(kPatienceMs));
            ASSERT_TRUE(WaitForGroupEnd(script.Pid(), kPatienceMs));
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
TEST_F(InstallerScript, LeavesTheFolderToAnotherInstallationUnderWay) {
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
TEST_F(InstallerScript, NeverMovesTheCurrentVersionForANewOneThatDoesNotStart) {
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
TEST_F(InstallerScript, SwapsInTheUnpackedBundle) {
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
        ScriptProcess script(install.Command(), PausedAt("exchange", pause, c.Exchange));
        // Held just before the swap: the unpacked bundle's inode is noted then.
        ASSERT_TRUE(WaitForFile(pause, kPatienceMs));
        const QStringList unpacked = Unpacked(install.Programs());
        ASSERT_EQ(unpacked.size(), 1);
        const ino_t staged = Inode(install.Programs() + "/" + unpacked[0] + "/Pedavo Service.app");
        ASSERT_NE(staged, ino_t(0));
        QFile::remove(pause);
        ASSERT_TRUE(script.Wait(kPatienceMs));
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
TEST_F(InstallerScript, InstallsPastAnEarlierOldCopyThatCannotGoUnlessItNeedsItsName) {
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
TEST_F(InstallerScript, KillsWhatTheVersionCheckLeftRunning) {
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
TEST_F(InstallerScript, EndsTheNewProgramFirstWhenASignalEndsAHangingStartCheck) {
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
    const auto installs = InstallTrees(std::size(cases), helper);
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
        QDeadlineTimer started(kPatienceMs);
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

// A signal to the installer's process group (as a logout sends it) around
// the replacement: before it, the installed bundle stays untouched and the
// answer says so (20); within it (the exchange, or between the two renames
// where there is none: the step blocks signals) and after it the installation
// is done and the answer says that too (0). SIGKILL to the replacement step
// alone is answered by what it left in place: the new version once it was
// exchanged or renamed in (0, the old one removed as after a finished step),
// the current one before (30, put back where the step had moved it aside).
// Either way nothing is left beside the bundle.
TEST_F(InstallerScript, AnswersWhatASignalAroundTheExchangeLeft) {
    struct Case {
        const char* Point;
        int Signal;
        const char* Answer;
        bool Exchange = true;
        bool StepAlone = false;  // the signal goes to the replacement step's process only
    };
    const Case cases[] = {
        {"exchange", SIGTERM, "20"},
        {"exchanging", SIGHUP, "0"},
        {"renaming", SIGTERM, "0", false},
        {"installed", SIGTERM, "0"},
        {"exchanging", SIGKILL, "30", true, true},
        {"exchanged", SIGKILL, "0", true, true},
        {"renaming", SIGKILL, "30", false, true},
        {"renamed", SIGKILL, "0", false, true},
    };
    const auto installs = InstallTrees(std::size(cases), Executable("true"));
    SideBySide(int(std::size(cases)), [&](int number) {
        const Case& c = cases[number];
        const RealScript& install = *installs[number];
        SCOPED_TRACE(std::string(c.Point) + (c.StepAlone ? ", step killed" : ""));
        const QStringList before = TreeSnapshot(install.Bundle);
        QTemporaryDir record;
        const QString pause = record.filePath(QStringLiteral("pause"));
        ScriptProcess script(install.Command(), PausedAt(c.Point, pause, c.Exchange));
        ASSERT_TRUE(WaitForFile(pause, kPatienceMs));
        if (c.StepAlone) {
            // Held in the step, the installer's one child.
            const QList<pid_t> step = LiveChildren(script.Pid());
            ASSERT_EQ(step.size(), 1);
            ASSERT_EQ(::kill(step[0], c.Signal), 0);
        } else {
            ASSERT_EQ(::kill(-script.Pid(), c.Signal), 0);
        }
        QThread::msleep(100);
        QFile::remove(pause);
        ASSERT_TRUE(script.Wait(kPatienceMs));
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

// Where the new version cannot be moved in (here its unpacked folder is taken
// away while the replacement step is held), the step changes nothing (the
// exchange fails) or puts the current version back (the second rename fails):
// the installer answers 30, the current version in place as it was and
// nothing beside it.
TEST_F(InstallerScript, KeepsTheCurrentVersionWhereTheNewOneCannotBeMovedIn) {
    struct Case {
        const char* Point;
        bool Exchange;
    };
    const Case cases[] = {
        {"exchanging", true},
        {"renaming", false},
    };
    const auto installs = InstallTrees(std::size(cases), Executable("true"));
    SideBySide(int(std::size(cases)), [&](int number) {
        const Case& c = cases[number];
        const RealScript& install = *installs[number];
        SCOPED_TRACE(c.Point);
        const QStringList before = TreeSnapshot(install.Bundle);
        QTemporaryDir record;
        const QString pause = record.filePath(QStringLiteral("pause"));
        ScriptProcess script(install.Command(), PausedAt(c.Point, pause, c.Exchange));
        ASSERT_TRUE(WaitForFile(pause, kPatienceMs));
        const QStringList unpacked = Unpacked(install.Programs());
        ASSERT_EQ(unpacked.size(), 1);
        ASSERT_TRUE(QDir(install.Programs() + "/" + unpacked[0] + "/Pedavo Service.app").removeRecursively());
        QFile::remove(pause);
        ASSERT_TRUE(script.Wait(kPatienceMs));
        EXPECT_EQ(script.Answer(), QStringLiteral("30"));
        EXPECT_EQ(script.ExitCode(), 30);
        EXPECT_EQ(TreeSnapshot(install.Bundle), before);
        EXPECT_EQ(install.Beside(), QStringList{QStringLiteral("Pedavo Service.app")});
    });
}

// A folder in which this user may not replace the bundle is answered with 20
// before anything is unpacked: one the user cannot write, and a sticky one
// whose bundle belongs to another; a sticky one with the user's own bundle
// installs. Run as another user, to whom root's folders are closed.
TEST_F(InstallerScript, RefusesAFolderInWhichThisUserCannotReplaceTheBundle) {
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
        ASSERT_TRUE(script.Wait(kPatienceMs));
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
TEST_F(InstallerScript, TakesTheTwoRenamesWhereTheExchangeIsRefusedForTheBundlesRights) {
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
        ASSERT_TRUE(script.Wait(kPatienceMs));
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

}  // namespace
