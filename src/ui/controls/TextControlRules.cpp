/*
 * Provides the shared text-control rules: recognising the paste key, rewriting the clipboard's
 * text, telling whether a field masks its text, and switching a line edit's writeable state and
 * background.
 */
#include "TextControlRules.h"

#include "core/values/Exceptions.h"
#include "system/modSystem.h"
#include "system/desktop/modSystem_Desktop.h"
#include "ui/look/modColors.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>

namespace modTextControls {

bool IsPasteKey(const QKeyEvent* event) { return event && event->matches(QKeySequence::Paste); }

void Clipboard_ToPlainText() {
    try {
        // Only the read text is written back. An empty read (no text on the clipboard) skips the
        // write, so pictures or files stay as they are.
        const QString text = modSystem::Clipboard_ReadText();
        if (!text.isEmpty())
            modSystem::Clipboard_WriteText(text);
    } catch (const RuntimeException&) {
        // The paste goes on with what the clipboard holds.
    }
}

bool IsMasked(const QWidget* control) {
    const auto* line = qobject_cast<const QLineEdit*>(control);
    // A null control, or one that is not a QLineEdit, counts as unmasked.
    return line && line->echoMode() != QLineEdit::Normal;
}

void Writeable_Apply(QLineEdit* field, bool writeable) {
    field->setReadOnly(!writeable);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, modColors::ToQColor(writeable ? modColors::Color_Text_Background()
                                                                   : modColors::Color_Background()));
    field->setPalette(palette);
}

}  // namespace modTextControls
