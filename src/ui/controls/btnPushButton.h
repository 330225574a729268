#pragma once

#include "core/values/Variant.h"
#include "ui/look/FocusChain.h"

#include <QPushButton>
#include <QString>
#include <functional>

// The program's push button. It applies the control defaults when it opens
// (modControls::InitControl: the common font; 24 high becomes 20), moves the
// focus itself on Tab, and raises Action once per press, never while an
// Action of the same button is still running. It is never Qt's automatic
// default button: only the button a window marks (setDefault) answers Return.
class btnPushButton : public QPushButton, public infNextFocusControl {
    Q_OBJECT
public:
    explicit btnPushButton(QWidget* parent = nullptr);
    btnPushButton(const QString& caption, QWidget* parent);

    // A Return/Enter walk of the focus chain stops here only when true.
    bool EnterStop = true;
    // Free for the window; the button never reads it.
    Variant Tag;

    // Once per press (click, keyboard or click() by code); never while an
    // Action of the same button still runs.
    std::function<void()> Action;
    // The window's answers: the explicit focus successor, and the first look
    // at every key (the key as text; true: handled, the button does nothing).
    std::function<QWidget*()> OnGetNextFocusControl;
    std::function<bool(const QString& key)> OnKeyDown;

    // The opening: the control defaults, once. Windows call it after setting
    // the design geometry; the first show runs it when nobody did.
    void Open();
    bool IsOpen() const { return ebOpened; }

    // True while Action runs.
    bool AlreadyInAction() const { return ebAlreadyInAction; }

    // infNextFocusControl
    QWidget* GetNextFocusControl() override;
    FocusKind FocusChain_Kind() const override { return FocusKind::PushButton; }
    bool FocusChain_EnterStop() const override { return EnterStop; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Pressed();

    bool ebAlreadyInAction = false;
    bool ebOpened = false;
};
