#pragma once

#include "cnvCanvas.h"
#include "core/values/Color.h"
#include "core/values/Variant.h"

#include <functional>

class QPainter;

// A flat panel that fills itself with a background colour and draws one-pixel
// lines along any of its edges. Keeps the light-mode colours it is given and
// translates the known palette colours into dark twins only while drawing.
// Update_Start/Update_Stop bracket several changes into one repaint.
class cnvCanvas_Common : public cnvCanvas {
    Q_OBJECT

public:
    explicit cnvCanvas_Common(QWidget* parent = nullptr);

    // Stores the colour and repaints when Update_Possible (also for an equal colour).
    Color Background_Color() const { return eiBackground_Color; }
    void Background_Color(const Color& color);
    Color Line_Color() const { return eiLine_Color; }
    void Line_Color(const Color& color);

    // Plain fields: changing one does not repaint.
    bool Line_TopVisible = false;
    bool Line_RightVisible = false;
    bool Line_BottomVisible = false;
    bool Line_LeftVisible = false;
    Variant Tag;

    // Events raised to the owner. OnPaint answering true means the owner painted.
    std::function<void()> OnClick;
    std::function<void()> OnOpen;
    std::function<bool(QPainter&)> OnPaint;

    virtual void Event_MouseDown();
    virtual void Event_Paint(QPainter& g);
    virtual void Draw(QPainter& g);
    virtual void Draw_Background(QPainter& g);
    virtual void Draw_Lines(QPainter& g);
    // Background Color_Text_Background, line colour the system dark bevel colour;
    // written directly, no repaint.
    virtual void Init();
    // True exactly when the update counter is 0 and the panel is visible.
    virtual bool Update_Possible() const;
    virtual void Update_Start();
    // Counts down (never clamped); the stop that reaches 0 repaints once when visible.
    virtual void Update_Stop();
    qint64 Update_Counter() const { return eiUpdate_Counter; }

protected:
    void Event_Open() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

    Color eiBackground_Color{0, 0, 0};
    Color eiLine_Color{0, 0, 0};

private:
    qint64 eiUpdate_Counter = 0;
};

// A cnvCanvas_Common with one line of text at the left and one at the right.
class cnvCanvas_CommonText : public cnvCanvas_Common {
    Q_OBJECT

public:
    explicit cnvCanvas_CommonText(QWidget* parent = nullptr);

    // Assigning an equal text or colour changes nothing; otherwise stored and
    // repainted when Update_Possible.
    QString Text() const { return esText; }
    void Text(const QString& text);
    QString TextRight() const { return esTextRight; }
    void TextRight(const QString& text);
    Color Text_Color() const { return eiText_Color; }
    void Text_Color(const Color& color);
    // Stored and repainted when Update_Possible, without comparing.
    bool Text_Bold() const { return ebText_Bold; }
    void Text_Bold(bool bold);
    qint64 Text_Size() const { return eiText_Size; }
    void Text_Size(qint64 size);

    // Plain fields: changing one does not repaint.
    bool TextRight_HasPrio = false;
    QString Text_FontName;
    qint64 Text_MarginLeft = 10;
    qint64 Text_MarginRight = 5;

    void Draw(QPainter& g) override;
    // Base Init, then text colour Color_Text_FontColor and the default font size and name.
    void Init() override;
    virtual void Draw_Text(QPainter& g);
    // Sets the default size and font name and repaints, unless both are already set.
    virtual void Reset_DefaultTextFontSize();
    // The baseline of one vertically centred line in the painter's font.
    virtual qint64 Text_Top(QPainter& g);

    // Where the last paint drew its texts (x, baseline, shown text); for tests.
    struct DrawnText {
        qint64 x = 0;
        qint64 y = 0;
        qint64 width = 0;
        QString text;
        QColor color;
    };
    QList<DrawnText> LastDrawnTexts() const { return eoLastDrawn; }

protected:
    bool ebText_Bold = false;
    Color eiText_Color{0, 0, 0};
    qint64 eiText_Size = 0;
    QString esText;
    QString esTextRight;

private:
    QList<DrawnText> eoLastDrawn;
};
