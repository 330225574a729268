#pragma once

#include <QString>
#include <functional>

// The messages that the look raises (the refused sixteenth page of the page
// header). The message library sits above the look, so the look shows them
// through a replaceable handler: by default a warning box titled
// "Pedavo Service"; the message library redirects it to its typed messages and
// tests record the text.
namespace modLookMessages {

using Handler = std::function<void(const QString& message)>;

// Replaces the handler; an empty handler restores the default box. Answers the previous one.
Handler SetDebugMessageHandler(Handler handler);
// Shows the message through the current handler (main thread).
void MsgBox_Debug(const QString& message);

}  // namespace modLookMessages
