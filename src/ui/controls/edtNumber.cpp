/*
 * A numeric line edit whose text is the only store of its value: opening and losing the focus
 * rewrite the text into the display form of its number, Up/Down keys step it, and each edit is
 * compared with the last reported canonical text before OnDataChanged is raised. Open must finish
 * before anything is reported, because ebOpened is set only at its end. KeptCaret wraps every
 * rewrite that happens while the user may be typing, so the caret and selection survive the
 * reformatting.
 */
#include "edtNumber.h"

#include "TextControlRules.h"
#include "core/text/modConvert.h"
#include "core/text/modFormat.h"
#include "core/values/Variant.h"
#include "ui/look/modControls.h"

#include <QKeyEvent>
#include <cmath>

namespace {

// Caret and selection of a line edit, put back after its text was rewritten
// where they still fit.
class KeptCaret {
public:
    explicit KeptCaret(QLineEdit& edit)
        : eoEdit(edit),
          eiCaret(edit.cursorPosition()),
          eiStart(edit.selectionStart()),
          eiLength(int(edit.selectedText().size())) {}
    // Puts the selection back only when it still fits inside the new text; otherwise it restores
    // just the caret, and only if that position still exists.
    void Restore() {
        const int size = int(eoEdit.text().size());
        if (eiLength > 0 && eiStart >= 0 && eiStart + eiLength <= size) {
            // The caret stays at the end of the selection it was at.
            if (eiCaret == eiStart)
                eoEdit.setSelection(eiStart + eiLength, -eiLength);
            else
                eoEdit.setSelection(eiStart, eiLength);
        } else if (eiCaret <= size) {
            eoEdit.setCursorPosition(eiCaret);
        }
    }
    int Caret() const { return eiCaret; }

private:
    QLineEdit& eoEdit;
    int eiCaret;
    int eiStart;
    int eiLength;
};

}  // namespace

edtNumber::edtNumber(QWidget* parent) : edtLineBase(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] { TextChange(); });
}

// OnOpen runs before the first formatting, so it can set the value or Digits. ebOpened is set
// last, so the textChanged raised by this formatting is ignored by TextChange.
void edtNumber::Open() {
    if (ebOpened)
        return;
    modControls::InitControl(this);
    if (OnOpen)
        OnOpen();
    if (!EmptyKept())
        Data_Format(Data_AsFloat());
    esLastVal = Canonical(text());
    ebOpened = true;
}

void edtNumber::showEvent(QShowEvent* event) {
    Open();
    QLineEdit::showEvent(event);
}

QString edtNumber::Data_Format_Trim(double value) const {
    if (Digits == 0)
        return modConvert::IntToAlpha(Numbers::ClampToInt64(value));
    return modFormat::Format_Float(value, Digits, true);
}

// A text that is not a number reads as 0, so for example "abc" and "0" share one canonical text
// and switching between them reports nothing.
QString edtNumber::Canonical(const QString& text) const { return Data_Format_Trim(modConvert::StrToFloat(text)); }

void edtNumber::Data_Format(double value) {
    const QString shown = Data_Format_Trim(value);
    if (shown != text())
        setText(shown);
}

// Reformats first and then reads the rewritten text, so the value returned is the one shown at the
// Digits precision. An empty field under EmptyAllowed is formatted to read 0 and then emptied
// again.
double edtNumber::Data_AsFloat() {
    KeptCaret caret(*this);
    const bool keepEmpty = EmptyKept();
    Data_Format(modConvert::StrToFloat(text()));
    const double value = modConvert::StrToFloat(text());
    if (keepEmpty)
        setText(QString());
    caret.Restore();
    return value;
}

qint64 edtNumber::Data_AsInteger() {
    KeptCaret caret(*this);
    const bool keepEmpty = EmptyKept();
    Data_Format(modConvert::StrToFloat(text()));
    const qint64 value = modConvert::StrToInt(text(), 0);
    if (keepEmpty)
        setText(QString());
    caret.Restore();
    return value;
}

bool edtNumber::Data_Compare_Double(double value) {
    return modFormat::Format_Float(value, Digits, true) == modFormat::Format_Float(Data_AsFloat(), Digits, true);
}

bool edtNumber::Data_Compare_Integer(qint64 value) const { return modConvert::StrToInt(text(), 0) == value; }

void edtNumber::TextChange() {
    if (!ebOpened)
        return;
    const QString current = text();
    // A lone "-" is skipped, so starting to type a negative number does not report a change to 0.
    if (current == QLatin1String("-"))
        return;
    if (Canonical(current) == esLastVal)
        return;
    KeptCaret caret(*this);
    // The base moves before the window hears of the change, so that a text the
    // handler assigns is measured against the new value.
    esLastVal = Canonical(current);
    if (OnDataChanged)
        OnDataChanged();
    esLastVal = Canonical(text());
    // A caret at 0 is not put back; the caret stays where the handler's rewrite left it.
    if (caret.Caret() > 0)
        caret.Restore();
}

void edtNumber::Step(double delta) {
    const double value = Data_AsFloat();
    Data_Format(value + delta);
    Text_Focus(QString());
}

bool edtNumber::KeyDown(QString& key) {
    if (KeyDown_Window(key))
        return true;
    // Key text 30 steps up by StepValue and 31 steps down; a read-only field passes both keys on
    // to the shared handling.
    if (!isReadOnly() && key.size() == 1 && (key.at(0).unicode() == 30 || key.at(0).unicode() == 31)) {
        Step(key.at(0).unicode() == 30 ? double(StepValue) : -double(StepValue));
        return true;
    }
    return modControls::KeyDown_TextEdit(this, key);
}

void edtNumber::keyPressEvent(QKeyEvent* event) {
    QString key = modControls::KeyText(event);
    if (KeyDown(key)) {
        event->accept();
        return;
    }
    // The clipboard is reduced to plain text before the base class performs the paste.
    if (modTextControls::IsPasteKey(event))
        EnableMenuItems();
    QLineEdit::keyPressEvent(event);
}

void edtNumber::EnableMenuItems() {
    modTextControls::Clipboard_ToPlainText();
    if (OnEnableMenuItems)
        OnEnableMenuItems();
}

void edtNumber::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The reformatting happens after the base has handled the focus loss, so OnLostFocus already
    // sees the display form.
    if (!EmptyKept())
        Data_Format(Data_AsFloat());
    if (OnLostFocus)
        OnLostFocus();
}
