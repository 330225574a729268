#pragma once

#include "cnvCanvas.h"
#include "core/values/Variant.h"

#include <functional>

class QPainter;

// The tab-shaped button of the page header, drawn by itself: a tab button
// shows a page caption, lights up under the mouse, asks its owner whether it
// may be selected and then shows itself joined to the page below; a scroll
// button (ButtonType 9) only reports the click. The width follows the caption.
class cnvPageButton : public cnvCanvas {
    Q_OBJECT

public:
    explicit cnvPageButton(QWidget* parent = nullptr);

    static constexpr qint64 kScrollButton = 9;
    enum StateValue : qint64 { StateNormal = 0, StateHover = 1, StateSelected = 2 };

    qint64 ButtonType = 0;   // 9: scroll button
    qint64 MinWidth = 50;    // smallest width that ResizeWidthByCaption gives
    Variant Tag;             // free for the owner

    QString Caption() const { return esCaption; }
    // A different caption is stored, the width refitted and the button repainted.
    void Caption(const QString& caption);
    QString HelpTag() const;
    void HelpTag(const QString& text);
    bool Selected() const { return eiState == StateSelected; }
    // True: state 2, false: state 0; repaints.
    void Selected(bool selected);
    qint64 State() const { return eiState; }

    // Width = bold caption width in the default font + 20, at least MinWidth.
    void ResizeWidthByCaption();
    void Paint_Tab(QPainter& g);

    // Events raised to the owner. OnCanSelect's flag is true on entry; false refuses.
    std::function<void(cnvPageButton*)> OnAction;
    std::function<void(cnvPageButton*, bool& allow)> OnCanSelect;

    // The platform events, in button coordinates.
    virtual void Event_MouseEnter();
    virtual void Event_MouseExit();
    virtual void Event_MouseUp(qint64 x, qint64 y);

    // Measures a caption (bold, default font) without the 20 pixels of margin.
    // Replaceable so that layouts can be checked with fixed widths; an empty
    // function restores the font measure.
    using CaptionMeasure = std::function<qint64(const QString& caption)>;
    static void SetCaptionMeasure(CaptionMeasure measure);

protected:
    void Event_Open() override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString esCaption;
    qint64 eiState = StateNormal;
};
