#pragma once

#include <QIcon>
#include <QToolButton>
#include <functional>

#include "ui/look/FocusChain.h"

// The library's older tool button: a flat (auto-raised) button with a
// picture. Action is raised once per press and never while an Action of the
// same button still runs; a handler that throws leaves the button idle and
// the exception goes on. Tab moves the focus along the chain unless OnKeyDown
// handled it.
class btnToolButton_Old : public QToolButton, public infNextFocusControl {
    Q_OBJECT
public:
    explicit btnToolButton_Old(QWidget* parent = nullptr);

    std::function<void()> Action;
    std::function<QWidget*()> OnGetNextFocusControl;
    std::function<bool(const QString& key)> OnKeyDown;
    std::function<void()> OnOpen;

    // The opening: default font, the picture kept, no bevel, then OnOpen.
    void Open();

    void EnabledPV(bool value);
    // Shows the picture, keeps it and writes the enabled state again.
    void IconPV(const QIcon& icon);
    QIcon Icon() const { return eoIcon; }
    bool AlreadyInAction() const { return ebAlreadyInAction; }

    // The press; ignored while an Action runs.
    void Event_Action();
    // One key; true when handled.
    bool Event_KeyDown(const QString& key);

    QWidget* GetNextFocusControl() override;
    FocusKind FocusChain_Kind() const override { return FocusKind::ToolButton; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QIcon eoIcon;
    bool ebAlreadyInAction = false;
    bool ebOpened = false;
};
