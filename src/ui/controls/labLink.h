#pragma once

#include "core/values/Color.h"

#include <QLabel>
#include <QString>
#include <QtGlobal>
#include <functional>

class QAction;
class QMenu;

// A label that acts as a link: underlined text in the link colour, a finger
// cursor, a click that the window handles (OnClick) or that opens the
// address in the browser (modSystem::Call_Homepage, which opens http, https
// and mailto addresses only), and a context menu to open or copy the address.
// It fits its width to its text within the laid-out box and keeps its
// alignment inside that box; a caption that still does not fit is shown
// cut, ending in "…". A caption "mailto:<address>" shows the address
// alone and makes the link's address "mailto:<address>".
class labLink : public QLabel {
    Q_OBJECT
public:
    explicit labLink(QWidget* parent = nullptr);
    labLink(const QString& caption, QWidget* parent);

    // True: the link keeps the underline and colour of its layout.
    bool Formatted = false;
    // True: fitting is capped by the parent control's width, not the laid-out width.
    bool IgnoreMaxWidth = false;

    // A click the window answers true keeps the address from being opened.
    std::function<bool()> OnClick;

    // The opening: the laid-out box is fixed, the link look applied (unless
    // Formatted), the finger cursor set, the common font taken and the width
    // fitted. The first show runs it when nobody did.
    void Open();
    bool IsOpen() const { return ebOpened; }

    QString Caption() const { return text(); }
    void Caption(const QString& caption);
    QString Text() const { return text(); }
    void Text(const QString& caption) { Caption(caption); }

    // The stored address, or the caption when none is stored.
    QString URL() const;
    // Stores the address and shows it as the tooltip; a link whose caption was
    // empty or showed the old address shows the new one.
    void URL(const QString& address);

    // OnClick, then OpenURL unless the window answered true.
    void Click();
    // Opens URL in the browser (nothing for an empty text), with the wait
    // cursor while it starts; failures go on to the caller.
    void OpenURL();
    // The clipboard's text becomes URL.
    void CopyURL();
    void Bold(bool value);
    bool Bold() const { return font().bold(); }
    void Enabled(bool value);
    bool Enabled() const { return isEnabled(); }
    // Mapped by modColors::DarkMode_Color_GUI in dark mode.
    void TextColor(const Color& color);

    // "&Aufrufen" (popPush) and "&Kopieren" (popCopy).
    bool ConstructContextualMenu(QMenu* menu);
    // Nothing while disabled; popPush clicks, popCopy copies. Always true.
    bool ContextualMenuAction(QAction* item);

    qint64 MaxLeft() const { return eiMaxLeft; }
    qint64 MaxWidth() const { return eiMaxWidth; }
    // The left edge that keeps a link of the given width aligned in the laid-out box.
    static qint64 AlignedLeft(Qt::Alignment alignment, qint64 maxLeft, qint64 maxWidth, qint64 width, qint64 left);

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A caption wider than the box ends in "…".
    void paintEvent(QPaintEvent* event) override;

private:
    void ResizeWidthByCaption();
    bool Clickable() const { return isEnabled() && !text().isEmpty(); }

    qint64 eiMaxLeft = 0;
    qint64 eiMaxWidth = 0;
    QString esURL;
    bool ebOpened = false;
};
