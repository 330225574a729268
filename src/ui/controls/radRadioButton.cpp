/*
 * Raises Action only when the button turns on, never when it turns off, and passes Return or Enter
 * to OnKeyEndOfLine, if one is set, as its own key handling.
 */
#include "radRadioButton.h"

radRadioButton::radRadioButton(QWidget* parent) : SwitchControl<QRadioButton>(parent) {
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
        if (on && Action)
            Action();
    });
}

radRadioButton::radRadioButton(const QString& caption, QWidget* parent) : radRadioButton(parent) {
    setText(Framed(caption));
}

bool radRadioButton::OwnKey(const QString& key) {
    // Without an OnKeyEndOfLine the key counts as not handled.
    return modControls::KeyDown_IsEnter(this, key) && OnKeyEndOfLine && OnKeyEndOfLine(key);
}
