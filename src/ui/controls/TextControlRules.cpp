#include "TextControlRules.h"

#include "core/values/Exceptions.h"
#include "system/modSystem.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace modTextControls {

bool IsPasteKey(const QKeyEvent* event) { return event && event->matches(QKeySequence::Paste); }

void Clipboard_ToPlainText() {
    try {
        const QString text = modSystem::Clipboard_ReadText();
        if (!text.isEmpty())
            modSystem::Clipboard_WriteText(text);
    } catch (const RuntimeException&) {
        // The paste goes on with what the clipboard holds.
    }
}

bool IsMasked(const QWidget* control) {
    const auto* line = qobject_cast<const QLineEdit*>(control);
    return line && line->echoMode() != QLineEdit::Normal;
}

}  // namespace modTextControls
