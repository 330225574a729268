#pragma once

#include "core/values/Color.h"
#include "core/values/Variant.h"
#include "ui/look/cnvCanvas_Common.h"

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

// The small grey explanation under a group of settings: the height rule of
// labLabel, and on opening the common font, then grey 10-point text whatever
// the layout says.
class labDescription : public QLabel {
    Q_OBJECT
public:
    explicit labDescription(QWidget* parent = nullptr);
    labDescription(const QString& caption, QWidget* parent);

    void Open();
    bool IsOpen() const { return ebOpened; }
    // RGB(128, 128, 128).
    static Color Default_TextColor();
    // As labLabel::SetHeightForMaxNumberOfLines.
    void SetHeightForMaxNumberOfLines(qint64 lines);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool ebOpened = false;
};

// The heading of a group of settings: the common font on opening; boldness
// and colour come from the layout or the window.
class labSubtitle : public QLabel {
    Q_OBJECT
public:
    explicit labSubtitle(QWidget* parent = nullptr);
    labSubtitle(const QString& caption, QWidget* parent);

    void Open();
    bool IsOpen() const { return ebOpened; }
    // The text colour, mapped by modColors::DarkMode_Color_GUI in dark mode.
    void TextColor(const Color& color);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool ebOpened = false;
};

// The drawn title bar of a wizard: a painted text panel in the main title
// look (dark grey, white bold text) or the section title look (title grey,
// title text colour, bold). On opening it becomes 20 high unless
// DefaultHeight is off.
class labTitle : public cnvCanvas_CommonText {
    Q_OBJECT
public:
    explicit labTitle(QWidget* parent = nullptr);

    bool DefaultHeight = true;

    bool AsMainTitle() const { return ebAsMainTitle; }
    // Stores the look and applies it again at once.
    void AsMainTitle(bool value);
    QString Caption() const { return Text(); }
    void Caption(const QString& caption) { Text(caption); }

protected:
    void Event_Open() override;
    // The look of AsMainTitle, with one repaint at the end.
    virtual void Style_Init();

private:
    bool ebAsMainTitle = true;
};
