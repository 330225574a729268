/*
 * Routes the look's messages through one replaceable handler kept in a function-local static,
 * falling back to a warning box over the active window while the handler is empty.
 */
#include "LookMessages.h"

#include <QApplication>
#include <QMessageBox>

namespace modLookMessages {

namespace {

Handler& CurrentHandler() {
    static Handler handler;
    return handler;
}

void DefaultBox(const QString& message) {
    QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("Pedavo Service"), message);
}

}  // namespace

Handler SetDebugMessageHandler(Handler handler) {
    // Returning the previous handler lets a caller put it back afterwards.
    Handler previous = CurrentHandler();
    CurrentHandler() = std::move(handler);
    return previous;
}

void MsgBox_Debug(const QString& message) {
    if (CurrentHandler())
        CurrentHandler()(message);
    else
        DefaultBox(message);
}

}  // namespace modLookMessages
