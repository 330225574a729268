#include "system/modTerminal.h"

#include <QProcess>
#include <QStandardPaths>

namespace modTerminal {

namespace {

Starter& TestStarter() {
    static Starter starter;
    return starter;
}

bool StartDetached(const QString& terminal, const QStringList& arguments) {
    if (const Starter& starter = TestStarter())
        return starter(terminal, arguments);
    // A name is looked up on PATH; a path is taken as it is.
    const QString program = terminal.contains(QLatin1Char('/')) ? terminal : QStandardPaths::findExecutable(terminal);
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments);
}

}  // namespace

QStringList Terminal_Candidates() {
    QStringList candidates;
    const QString chosen = qEnvironmentVariable("TERMINAL").trimmed();
    if (!chosen.isEmpty())
        candidates << chosen;
    candidates << QStringLiteral("x-terminal-emulator") << QStringLiteral("xterm");
    return candidates;
}

QStringList Terminal_Arguments(const FolderItem& program, const QStringList& arguments) {
    QStringList result{QStringLiteral("-e"), QStringLiteral("/bin/sh"),
                       QStringLiteral("-c"), QStringLiteral("\"$@\"; exec \"${SHELL:-/bin/sh}\""),
                       QStringLiteral("sh"), program.NativePath()};
    result << arguments;
    return result;
}

bool Run(const FolderItem& program, const QStringList& arguments) {
    if (program.IsNull())
        return false;
    const QStringList terminalArguments = Terminal_Arguments(program, arguments);
    for (const QString& terminal : Terminal_Candidates()) {
        if (StartDetached(terminal, terminalArguments))
            return true;
    }
    return false;
}

void SetStarterForTests(Starter starter) {
    TestStarter() = std::move(starter);
}

}  // namespace modTerminal
