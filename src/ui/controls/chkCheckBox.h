#pragma once

#include "SwitchControl.h"

#include <QCheckBox>

// The program's check box. A change of its value, by click, key or code,
// is first offered to the window (OnCanChange, which may refuse it) and then
// reported once (OnChange). A refused change is undone; the undo is a change
// back to the accepted value and is not reported. OnChange follows the value:
// setChecked from code reports once, the same value again reports nothing.
// The platform's toggled/stateChanged signals stay as they are (they also see
// an undo). Tab moves the focus along the chain; Return and Enter are the
// platform's.
class chkCheckBox : public SwitchControl<QCheckBox> {
    Q_OBJECT
public:
    explicit chkCheckBox(QWidget* parent = nullptr);
    chkCheckBox(const QString& caption, QWidget* parent);

    // Before a change is accepted: the last accepted value, the value now
    // shown, and the permission (true on entry; false refuses the change).
    std::function<void(bool lastValue, bool shownValue, bool& allow)> OnCanChange;
    // After a change has been accepted.
    std::function<void()> OnChange;

    // The opening of SwitchControl, then the accepted value becomes the value.
    void Open() override;

    // The last accepted value.
    bool LastValue() const { return ebLastValue; }
    // True while OnChange runs.
    bool DoChange() const { return ebDoChange; }

    FocusKind FocusChain_Kind() const override { return FocusKind::CheckBox; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ValueChanged();

    bool ebDoChange = false;
    bool ebLastValue = false;
};
