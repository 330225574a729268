#pragma once

#include "core/values/Color.h"
#include "core/values/Variant.h"

#include <QLabel>
#include <QString>
#include <QtGlobal>

// The program's plain label: it takes the common font when it opens, can fit
// its width to its text and its height to a number of lines, and maps its
// text colour for dark mode. It never takes the focus.
class labLabel : public QLabel {
    Q_OBJECT
public:
    explicit labLabel(QWidget* parent = nullptr);
    labLabel(const QString& caption, QWidget* parent);

    Variant Tag;

    // The opening: the maximal width becomes the current width, then the
    // control defaults (modControls::InitControl). Windows call it after
    // setting the design geometry; the first show runs it when nobody did.
    void Open();
    bool IsOpen() const { return ebOpened; }
    qint64 MaxWidth() const { return eiMaxWidth; }
    // Values of 0 and below are ignored.
    void MaxWidth(qint64 value);

    // Fits the width to the text (+ one blank + 5), capped by the maximal
    // width, or with unlimited by the parent control's width (a label placed
    // directly on a window then keeps its width).
    void ResizeWidthByCaption(bool unlimited);
    // Height for n lines: trunc(h * n + max(2, n)) with h the font's line
    // height; nothing for n below 1.
    void SetHeightForMaxNumberOfLines(qint64 lines);
    // Height for n lines of a given text height (the rule above).
    static qint64 HeightForLines(double textHeight, qint64 lines);
    // The text colour, mapped by modColors::DarkMode_Color_GUI in dark mode.
    void TextColor(const Color& color);

protected:
    void showEvent(QShowEvent* event) override;

private:
    qint64 eiMaxWidth = 0;
    bool ebOpened = false;
};
