#pragma once

#include <QWidget>

// Base of the program's painted controls: a widget that paints itself entirely.
// The control "opens" once: at its first polish (before it is first shown) or
// earlier through Open(), which an owner calls when it must set defaults after
// the control's own. A palette change repaints, so a switch of the appearance
// shows at once; colours are translated for dark mode only while painting.
class cnvCanvas : public QWidget {
    Q_OBJECT

public:
    explicit cnvCanvas(QWidget* parent = nullptr);

    // Runs Event_Open once; later calls do nothing.
    void Open();
    bool IsOpen() const { return ebOpened; }

    // Number of repaint requests made through Invalidate (for owners and tests
    // that check how often a change repaints).
    qint64 InvalidateCount() const { return eiInvalidateCount; }

protected:
    // The open event of the control.
    virtual void Event_Open() {}
    // Requests a repaint at the next paint cycle.
    void Invalidate();

    bool event(QEvent* event) override;

private:
    bool ebOpened = false;
    qint64 eiInvalidateCount = 0;
};
