#pragma once

class QKeyEvent;
class QLineEdit;
class QWidget;

// The rules every text control of the library shares (edit, number and memo
// fields, the key field of the list library):
//
// - Plain-text paste: before a paste by keyboard the clipboard's text is
//   written back as plain text, so that only plain text arrives. A clipboard
//   that holds no text (a picture, files) is left as it is, and a clipboard
//   that cannot be read or written never stops the paste.
// - Masked fields: a field that hides its text (password echo) never hands it
//   out. modControls::TextEdit_KeyEvent swallows its copy and cut keys and the
//   shared text menu offers neither item; the text controls route their keys
//   and menus through those two, so the rule holds in every one of them.
namespace modTextControls {

// True for the paste key (the platform's paste shortcut, Ctrl+V here).
bool IsPasteKey(const QKeyEvent* event);

// The plain-text paste rule (see above).
void Clipboard_ToPlainText();

// True when the control hides its text (a line edit with another echo mode
// than Normal).
bool IsMasked(const QWidget* control);

// The writeable switch of a single-line field: read-only = !writeable, the
// background Color_Text_Background (writeable) or Color_Background.
void Writeable_Apply(QLineEdit* field, bool writeable);

}  // namespace modTextControls
