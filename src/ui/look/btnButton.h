#pragma once

#include "FocusChain.h"
#include "Pictures.h"
#include "cnvCanvas.h"
#include "core/values/Color.h"
#include "core/values/Variant.h"

#include <functional>

class QPainter;

// The program's painted push button: a rounded frame and background that
// follow the mouse, a command icon chosen by name (greyed when disabled, white
// while held down), a caption and an optional marker dot. No key pushes it;
// Tab moves the focus along the program's chain.
class btnButton : public cnvCanvas {
    Q_OBJECT

public:
    explicit btnButton(QWidget* parent = nullptr);

    bool Bold() const { return ebBold; }
    void Bold(bool bold);
    QString Caption() const { return esCaption; }
    // Stored without its first "&" and trimmed, when it differs without regard to case.
    void Caption(const QString& caption);
    QString IconName() const { return esIconName; }
    // A different name (without regard to case) drops the pictures and repaints.
    void IconName(const QString& name);
    Color MarkerColor() const { return eiMarkerColor; }
    void MarkerColor(const Color& color);
    Color TextColor() const { return eiTextColor; }
    void TextColor(const Color& color);  // no repaint
    qint64 TextSize() const { return eiTextSize; }
    void TextSize(qint64 size);          // no repaint
    Variant Tag;

    // Events raised to the owner.
    std::function<void()> Action;
    std::function<void()> LostFocus;
    std::function<QWidget*()> OnGetNextFocusControl;
    std::function<bool(const QString& key)> OnKeyDown;
    std::function<void()> OnOpen;
    std::function<bool(QPainter&)> OnPaint;

    // Raises Action when writable and not already running; always true.
    virtual bool DoAction();
    virtual void DoGotFocus();
    virtual bool DoKeyDown(const QString& key);
    virtual void DoLostFocus();
    virtual void DoMouseEnter();
    virtual void DoMouseExit();
    virtual void Draw(QPainter& g);
    virtual void Draw_BorderAndBackground(QPainter& g);
    virtual void Draw_ClearBackground(QPainter& g);
    virtual void Draw_Icon(QPainter& g);
    virtual void Draw_Marker(QPainter& g);
    virtual void Draw_Text(QPainter& g);
    bool Enabled() const { return isEnabled(); }
    virtual void Enabled(bool enabled);
    virtual QWidget* GetNextFocusControl();
    virtual void Init();
    virtual bool IsCentered();
    virtual void Picture_Clear();
    virtual PictureRef Picture_Get(double scale);
    virtual void Push();
    virtual void Update_Start();
    virtual void Update_Stop();
    // Enabled and visible.
    bool Writable() const;

    // The platform mouse events in button coordinates; mouse down answers
    // whether the press was taken (a contextual click is not).
    virtual bool Event_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    virtual void Event_MouseUp(qint64 x, qint64 y);
    virtual void Event_MouseEnter();
    virtual void Event_MouseExit();

    // State, for owners and tests.
    bool IsPressed() const { return ebMousePressedDown; }
    bool IsHover() const { return ebMouseOverButton; }
    bool ShowBorder() const { return ebShowBorder; }
    double LastScaleFactor() const { return edGraphicsBackingScaleFactor; }
    PictureRef Picture_Original() const { return eoPicture_Original; }
    PictureRef Picture_Original_2x() const { return eoPicture_Original_2x; }
    PictureRef Picture_Grayed() const { return eoPicture_Grayed; }
    PictureRef Picture_Grayed_2x() const { return eoPicture_Grayed_2x; }
    // What the last paint drew: icon (picture and target rectangle) and caption.
    struct DrawnParts {
        PictureRef icon;
        QRect iconRect;
        QString text;
        QPoint textPos;
        QColor textColor;
    };
    DrawnParts LastDrawn() const { return eoLastDrawn; }

protected:
    void Event_Open() override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    bool ebAction_Running = false;
    bool ebBold = false;
    bool ebMouseOverButton = false;
    bool ebMousePressedDown = false;
    bool ebShowBorder = true;
    double edGraphicsBackingScaleFactor = 0.0;
    qint64 eiAbstandLeft_Icon = 5;
    qint64 eiAbstandLeft_Text = 5;
    Color eiMarkerColor{254, 254, 254};
    Color eiPressedColor{255, 255, 255};
    Color eiTextColor{0, 114, 206};
    qint64 eiTextSize = 0;
    qint64 eiUpdate_Counter = 0;
    PictureRef eoPicture_Original;
    PictureRef eoPicture_Original_2x;
    PictureRef eoPicture_Grayed;
    PictureRef eoPicture_Grayed_2x;
    QString esCaption;
    QString esIconName;

private:
    DrawnParts eoLastDrawn;
};

// An icon-only tool button without a frame; a picture may be given directly.
// Disabled, it draws its greyed icon faded, so that it reads as disabled
// whatever the colours of the icon.
class btnButton_Toolbutton : public btnButton {
    Q_OBJECT

public:
    explicit btnButton_Toolbutton(QWidget* parent = nullptr);

    void Init() override;
    void Draw_Icon(QPainter& g) override;
    virtual void EnabledPV(bool enabled);
    // Drops the pictures (and the icon name) and takes the picture; no repaint.
    virtual void Icon(const PictureRef& picture);
    virtual void IconPV(const PictureRef& picture);
    virtual void IconSet(const PictureRef& picture, const PictureRef& picture2x);
};

// A tool button taking part in the program's Tab-focus chain.
class btnToolButton : public btnButton_Toolbutton, public infNextFocusControl {
    Q_OBJECT

public:
    explicit btnToolButton(QWidget* parent = nullptr);

    QWidget* GetNextFocusControl() override { return btnButton::GetNextFocusControl(); }
    FocusKind FocusChain_Kind() const override { return FocusKind::ToolButton; }
    qint64 FocusChain_TabIndex() const override { return TabIndex; }

    qint64 TabIndex = 0;
};
