#pragma once

#include "SwitchControl.h"

#include <QRadioButton>

// The program's radio button: the framed caption and width fitting of
// SwitchControl, Tab along the focus chain, and OnKeyEndOfLine for Return and
// Enter. Action is raised when the button becomes the selected one of its
// group, by click, key or code.
class radRadioButton : public SwitchControl<QRadioButton> {
    Q_OBJECT
public:
    explicit radRadioButton(QWidget* parent = nullptr);
    radRadioButton(const QString& caption, QWidget* parent);

    std::function<void()> Action;
    // Return or Enter not handled by OnKeyDown; true: handled.
    std::function<bool(const QString& key)> OnKeyEndOfLine;

    FocusKind FocusChain_Kind() const override { return FocusKind::RadioButton; }

protected:
    bool OwnKey(const QString& key) override;
};
