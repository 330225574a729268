#pragma once

#include "edtLineBase.h"

#include <QString>
#include <functional>

class QMenu;

// The program's numeric entry. The user types freely; the text is the only
// store of the value. Opening and leaving rewrite the text into the display
// form of its value (Data_Format_Trim); Up and Down step it by StepValue.
// OnDataChanged is raised when a change of the text, typed or assigned,
// changes the canonical display text (the text read as a number and shown by
// the display rule); a lone "-" raises nothing. Before the field has opened
// nothing is reported (the opening takes the value as the base).
// Keys, context menu, plain-text paste and the masked-field rule are those of
// the other text controls (edtLineBase); the window cannot replace the menu.
class edtNumber : public edtLineBase {
    Q_OBJECT
public:
    explicit edtNumber(QWidget* parent = nullptr);

    // Decimal rule: 0 cuts the fraction off (no grouping); above 0 exactly
    // that many decimals; below 0 at most |Digits|, trailing zeros dropped.
    // Other than 0 the locale's separators, grouped from 1000 on.
    qint64 Digits = -2;
    // An empty field stays empty (and reads 0) instead of showing 0.
    bool EmptyAllowed = true;
    float StepValue = 1.0f;

    // Beside the handlers of edtLineBase. OnLostFocus comes after the text has
    // been reformatted on leaving, OnOpen after the control defaults, before
    // the first formatting.
    std::function<void()> OnDataChanged;

    void Open();
    bool IsOpen() const { return ebOpened; }

    // The display text of a value (no side effect).
    QString Data_Format_Trim(double value) const;
    // The canonical display text of a text: read by modConvert::StrToFloat
    // (no number and the empty text read 0), shown by the display rule.
    QString Canonical(const QString& text) const;
    // Sets the text to the display text of the value.
    void Data_Format(double value);
    // The value shown, after reformatting the text; an empty field under
    // EmptyAllowed stays empty. Caret and selection are kept where they fit.
    double Data_AsFloat();
    void Data_AsFloat(double value) { Data_Format(value); }
    // As Data_AsFloat, the shown value with its fraction cut off.
    qint64 Data_AsInteger();
    void Data_AsInteger(qint64 value) { Data_Format(double(value)); }
    // Equal at the shown precision (Format_Float with Digits decimals, grouped).
    bool Data_Compare_Double(double value);
    // modConvert::StrToInt of the text (not reformatted) equals the value.
    bool Data_Compare_Integer(qint64 value) const;
    // The canonical text last reported (empty until the opening).
    QString LastValue() const { return esLastVal; }

    // One key as text: OnKeyDown, OnKeyEndOfLine for Return/Enter, Up and
    // Down (not read-only), then the shared text-control handling.
    bool KeyDown(QString& key) override;
    // Before a keyboard paste: the plain-text rule, then OnEnableMenuItems.
    void EnableMenuItems();

    FocusKind FocusChain_Kind() const override { return FocusKind::Number; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void TextChange();
    void Step(double delta);
    bool EmptyKept() const { return EmptyAllowed && text().isEmpty(); }

    QString esLastVal;
    bool ebOpened = false;
};
