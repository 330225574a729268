/*
 * A QLabel that behaves as a link. Open records the laid-out box (left edge and width), styles the
 * label and fits its width. Every later caption or bold change refits the width inside that box
 * and moves the label to keep its alignment. A click, either from the mouse release or from the
 * context menu's "popPush" item, goes first to OnClick and otherwise opens URL(), which falls back
 * to the caption. paintEvent cuts a caption that still overflows the box.
 */
#include "labLink.h"

#include "system/modSystem.h"
#include "ui/look/Appearance.h"
#include "ui/look/modColors.h"
#include "ui/look/modControls.h"
#include "system/desktop/modSystem_Desktop.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <cmath>

namespace {

// A press that asks for the context menu (the right button, or Control with
// the left one as on a one-button mouse).
bool IsContextualClick(const QMouseEvent* event) {
    // Qt reports the Control key on macOS as MetaModifier, so Control with the left button is
    // treated as a right click there.
    return event->button() == Qt::RightButton ||
           (event->button() == Qt::LeftButton && (event->modifiers() & Qt::MetaModifier));
}

}  // namespace

labLink::labLink(QWidget* parent) : QLabel(parent) { setFocusPolicy(Qt::NoFocus); }

labLink::labLink(const QString& caption, QWidget* parent) : labLink(parent) { Caption(caption); }

void labLink::Open() {
    if (ebOpened)
        return;
    // This is set before the final ResizeWidthByCaption, because that method does nothing until
    // the link is opened.
    ebOpened = true;
    eiMaxLeft = x();
    eiMaxWidth = width();
    // Builds the common font but keeps the label's own boldness.
    QFont font = modControls::Control_Font(modControls::Control_DefaultFontName(),
                                           modControls::Control_DefaultFontSize(), this->font().bold());
    if (Formatted) {
        font.setUnderline(this->font().underline());
    } else {
        font.setUnderline(true);
        // Under style 1997 the link colour is pure blue; otherwise it is the action colour.
        TextColor(modControls::Style_Current() == 1997 ? Color(0, 0, 255) : modColors::Color_Action_AsText());
    }
    setFont(font);
    if (isEnabled())
        setCursor(Qt::PointingHandCursor);
    ResizeWidthByCaption();
}

void labLink::showEvent(QShowEvent* event) {
    Open();
    QLabel::showEvent(event);
}

void labLink::Caption(const QString& caption) {
    // A caption equal to the current text, ignoring letter case, is not set again. It is refitted
    // only while the label still has the full laid-out width.
    if (caption.compare(text(), Qt::CaseInsensitive) == 0) {
        if (width() == eiMaxWidth)
            ResizeWidthByCaption();
        return;
    }
    // Only a caption with exactly one colon counts, so a caption with more colons is shown as
    // given. The part after the colon is trimmed and shown alone, and the stored address gets the
    // "mailto:" prefix back.
    if (caption.left(7).compare(QLatin1String("mailto:"), Qt::CaseInsensitive) == 0 && caption.count(QLatin1Char(':')) == 1) {
        const QString address = caption.section(QLatin1Char(':'), 1).trimmed();
        setText(address);
        URL(QStringLiteral("mailto:") + address);
    } else {
        setText(caption);
    }
    ResizeWidthByCaption();
}

QString labLink::URL() const { return esURL.isEmpty() ? text() : esURL; }

void labLink::URL(const QString& address) {
    // This is measured before the address is replaced: the caption follows the address only if it
    // was empty or showed the old address, ignoring letter case.
    const bool followed = text().isEmpty() || text().compare(esURL, Qt::CaseInsensitive) == 0;
    esURL = address;
    setToolTip(address);
    if (followed)
        Caption(address);
}

void labLink::Click() {
    if (OnClick && OnClick())
        return;
    OpenURL();
}

void labLink::OpenURL() {
    if (text().isEmpty())
        return;
    setCursor(Qt::WaitCursor);
    // The destructor puts the finger cursor back even when Call_Homepage throws, since its
    // failures reach the caller.
    struct Restore {
        labLink& link;
        ~Restore() { link.setCursor(Qt::PointingHandCursor); }
    } restore{*this};
    modSystem::Call_Homepage(URL());
}

void labLink::CopyURL() { modSystem::Clipboard_WriteText(URL()); }

void labLink::Bold(bool value) {
    if (value == Bold())
        return;
    QFont font = this->font();
    font.setBold(value);
    setFont(font);
    ResizeWidthByCaption();
}

void labLink::Enabled(bool value) {
    if (value == isEnabled())
        return;
    setEnabled(value);
    setCursor(value ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void labLink::TextColor(const Color& color) {
    const Color shown = Appearance::IsDarkMode() ? modColors::DarkMode_Color_GUI(color) : color;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, modColors::ToQColor(shown));
    setPalette(palette);
}

// For example, with a box from 10 and 200 wide and a link 81 wide: centred gives trunc(119 * 0.5 +
// 10) = 69, and right-aligned gives 10 + 200 - 81 = 129. Any other alignment keeps the current
// left edge.
qint64 labLink::AlignedLeft(Qt::Alignment alignment, qint64 maxLeft, qint64 maxWidth, qint64 width, qint64 left) {
    if (alignment & Qt::AlignHCenter)
        return qint64(std::trunc(double(maxWidth - width) * 0.5 + double(maxLeft)));
    if (alignment & Qt::AlignRight)
        return maxLeft + maxWidth - width;
    return left;
}

void labLink::ResizeWidthByCaption() {
    if (!ebOpened)
        return;
    modControls::Control_ResizeWidthByCaption(this, IgnoreMaxWidth ? 0 : eiMaxWidth);
    // The fit changes only the width, so the label is moved afterwards to keep its alignment
    // inside the original box.
    move(int(AlignedLeft(alignment(), eiMaxLeft, eiMaxWidth, width(), x())), y());
}

void labLink::mousePressEvent(QMouseEvent* event) {
    if (!IsContextualClick(event) && Clickable()) {
        event->accept();  // claimed, so that the release comes here
        return;
    }
    QLabel::mousePressEvent(event);
}

void labLink::mouseReleaseEvent(QMouseEvent* event) {
    // The click fires on release, and only for a non-contextual press on an enabled link with
    // text. Other releases go to QLabel.
    if (!IsContextualClick(event) && Clickable()) {
        event->accept();
        Click();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

bool labLink::ConstructContextualMenu(QMenu* menu) {
    if (!menu)
        return false;
    menu->addAction(QStringLiteral("&Aufrufen"))->setObjectName(QStringLiteral("popPush"));
    menu->addAction(QStringLiteral("&Kopieren"))->setObjectName(QStringLiteral("popCopy"));
    return true;
}

bool labLink::ContextualMenuAction(QAction* item) {
    // A missing item or a disabled link still answers true, so the menu choice counts as handled
    // without any action.
    if (!item || !isEnabled())
        return true;
    const QString name = item->objectName();
    if (name.compare(QLatin1String("popPush"), Qt::CaseInsensitive) == 0)
        Click();
    else if (name.compare(QLatin1String("popCopy"), Qt::CaseInsensitive) == 0)
        CopyURL();
    return true;
}

void labLink::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    ConstructContextualMenu(&menu);
    if (QAction* chosen = menu.exec(event->globalPos()))
        ContextualMenuAction(chosen);
}

void labLink::paintEvent(QPaintEvent* event) {
    const QRect box = contentsRect();
    const QString caption = text();
    // A caption that fits uses the normal QLabel painting; only an overflowing one is painted by
    // hand.
    if (fontMetrics().horizontalAdvance(caption) <= box.width()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QString cut = fontMetrics().elidedText(caption, Qt::ElideRight, box.width());
    // visualAlignment mirrors the alignment for right-to-left layouts, and isEnabled selects the
    // disabled text look.
    style()->drawItemText(&painter, box, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), cut, foregroundRole());
}
