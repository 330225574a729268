#include "chkCheckBox.h"

#include <QMouseEvent>

chkCheckBox::chkCheckBox(QWidget* parent) : SwitchControl<QCheckBox>(parent) {
    connect(this, &QCheckBox::toggled, this, [this] { ValueChanged(); });
}

chkCheckBox::chkCheckBox(const QString& caption, QWidget* parent) : chkCheckBox(parent) { setText(Framed(caption)); }

void chkCheckBox::Open() {
    if (IsOpen())
        return;
    SwitchControl<QCheckBox>::Open();
    ebLastValue = isChecked();
}

void chkCheckBox::ValueChanged() {
    const bool shown = isChecked();
    if (ebDoChange) {
        // A change while OnChange runs is set back at once.
        if (shown != ebLastValue)
            setChecked(ebLastValue);
        return;
    }
    // The return to the accepted value (an undone change) is no change.
    if (shown == ebLastValue)
        return;
    bool allow = true;
    if (OnCanChange)
        OnCanChange(ebLastValue, shown, allow);
    if (!allow) {
        // Undone without blocking signals, so that the platform's observers
        // see the return to the accepted value as well.
        setChecked(ebLastValue);
        return;
    }
    ebDoChange = true;
    struct Commit {
        chkCheckBox& box;
        ~Commit() {
            box.ebLastValue = box.isChecked();
            box.ebDoChange = false;
        }
    } commit{*this};
    if (OnChange)
        OnChange();
}

void chkCheckBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (ebDoChange) {
            event->accept();
            return;
        }
        if (OnCanChange) {
            bool allow = true;
            OnCanChange(ebLastValue, isChecked(), allow);
            if (!allow) {
                event->accept();
                return;
            }
        }
    }
    QCheckBox::mousePressEvent(event);
}
