#pragma once

#include "core/values/Variant.h"
#include "ui/look/FocusChain.h"
#include "ui/look/modControls.h"

#include <QEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QString>
#include <functional>

// What the check box and the radio button share: the caption kept with one
// blank at each end, caption fitting within the laid-out width, Bold that
// refits, the explicit focus successor and the window's first look at every
// key. Base is QCheckBox or QRadioButton.
template <class Base>
class SwitchControl : public Base, public infNextFocusControl, public infCaptionControl {
public:
    explicit SwitchControl(QWidget* parent) : Base(parent) {}

    // A Return/Enter walk never stops at a switch; the layouts keep it off.
    bool EnterStop = false;
    // Free for the window; the control never reads it.
    Variant Tag;

    std::function<QWidget*()> OnGetNextFocusControl;
    // First on every key (the key as text); true: handled, nothing more happens.
    std::function<bool(const QString& key)> OnKeyDown;

    // The opening: the control defaults (18 high), the maximal width becomes
    // the width, and the caption is assigned to itself (framed, width fitted).
    // Windows call it after setting the design geometry; the first show runs
    // it when nobody did.
    virtual void Open() {
        if (ebOpened)
            return;
        ebOpened = true;
        modControls::InitControl(this);
        eiMaxWidth = this->width();
        Caption(Caption());
    }
    bool IsOpen() const { return ebOpened; }

    // The caption without its framing blanks: one blank is cut at each end,
    // only when both ends have one.
    QString Caption() const override { return Unframed(this->text()); }
    // Frames the text with one blank at each end where it has none (the empty
    // text becomes " "). A caption that differs from the stored one (letter
    // case not counted) is stored and the width refitted; the same caption
    // refits only a control that stands at its maximal width. Before the
    // opening nothing is fitted (the opening fits).
    void Caption(const QString& text) {
        const QString framed = Framed(text);
        if (framed.compare(this->text(), Qt::CaseInsensitive) != 0) {
            this->setText(framed);
            ResizeWidthByCaption();
        } else if (this->width() == eiMaxWidth) {
            ResizeWidthByCaption();
        }
    }
    QString Text() const { return Caption(); }
    void Text(const QString& text) { Caption(text); }

    bool Bold() const { return this->font().bold(); }
    // A different value is set and refits; the same value changes nothing.
    void Bold(bool value) {
        if (value == Bold())
            return;
        QFont font = this->font();
        font.setBold(value);
        this->setFont(font);
        ResizeWidthByCaption();
    }

    qint64 MaxWidth() const { return eiMaxWidth; }
    // Values of 0 and below are ignored; no refit.
    void MaxWidth(qint64 value) {
        if (value > 0)
            eiMaxWidth = value;
    }

    // Visible and enabled.
    bool Writeable() const { return this->isVisibleTo(this->window()) && !this->isHidden() && this->isEnabled(); }

    static QString Framed(const QString& text) {
        if (text.isEmpty())
            return QStringLiteral(" ");
        QString framed = text;
        if (!framed.startsWith(QLatin1Char(' ')))
            framed.prepend(QLatin1Char(' '));
        if (!framed.endsWith(QLatin1Char(' ')))
            framed.append(QLatin1Char(' '));
        return framed;
    }
    static QString Unframed(const QString& stored) {
        if (stored.startsWith(QLatin1Char(' ')) && stored.endsWith(QLatin1Char(' ')))
            return stored.size() <= 2 ? QString() : stored.mid(1, stored.size() - 2);
        return stored;
    }

    // infNextFocusControl
    QWidget* GetNextFocusControl() override { return OnGetNextFocusControl ? OnGetNextFocusControl() : nullptr; }
    bool FocusChain_EnterStop() const override { return EnterStop; }

protected:
    // The control's own keys after OnKeyDown (the radio button's Return and
    // Enter); true when handled.
    virtual bool OwnKey(const QString& /*key*/) { return false; }

    bool event(QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const QString text = modControls::KeyText(key);
            if ((OnKeyDown && OnKeyDown(text)) || OwnKey(text)) {
                event->accept();
                return true;
            }
            if (modExtends::FocusChain_KeyEvent(this, event))
                return true;
        }
        return Base::event(event);
    }

    void showEvent(QShowEvent* event) override {
        Open();
        Base::showEvent(event);
    }

    void ResizeWidthByCaption() {
        if (ebOpened)
            modControls::Control_ResizeWidthByCaption(this, eiMaxWidth);
    }

    qint64 eiMaxWidth = 0;
    bool ebOpened = false;
};
