/*
 * Sets the default control look: font, row height and widths fitted to captions. The default font
 * size and row height are computed once and cached in file statics, with -1 meaning not yet
 * computed. GlobalScaleFactor clears both caches when the factor changes. InitControl chooses its
 * adjustment by control type, and Control_ResizeWidthByCaption fits labels, check boxes and radio
 * buttons to their captions.
 */
#include "modControls.h"

#include "Appearance.h"
#include "modColors.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextEdit>
#include <cmath>

namespace modControls {

namespace {

double edGlobalScaleFactor = 0.0;
qint64 eiDefaultFontSize = -1;
qint64 eiDefaultRowHeight = -1;

void ApplyDefaultFont(QWidget* control) {
    // Font first, then size and unit: one QFont carries all three.
    control->setFont(Control_DefaultFont());
}

}  // namespace

QString Control_DefaultFontName() { return QStringLiteral("System"); }

qint64 Control_DefaultFontSize() {
    if (eiDefaultFontSize >= 0)
        return eiDefaultFontSize;
    // The cached size is 0, which Control_Font treats as keeping the application's point size.
    eiDefaultFontSize = 0;
    return eiDefaultFontSize;
}

qint64 Control_DefaultRowHeight() {
    if (eiDefaultRowHeight >= 0)
        return eiDefaultRowHeight;
    // Computed once as 20 + 1 = 21 and kept until the scale factor changes.
    eiDefaultRowHeight = 20;
    eiDefaultRowHeight += 1;
    return eiDefaultRowHeight;
}

void GlobalScaleFactor(double factor) {
    // Zero and negative factors are ignored and leave the caches as they are.
    if (factor <= 0)
        return;
    if (factor != edGlobalScaleFactor) {
        eiDefaultFontSize = -1;
        eiDefaultRowHeight = -1;
    }
    edGlobalScaleFactor = factor;
}

qint64 Style_Current() { return 2015; }

Color Style_Current_WindowBackgroundColor() {
    if (Appearance::IsDarkMode())
        return modColors::FromQColor(Appearance::SystemFillColor());
    return modColors::Color_White();
}

QFont Control_Font(const QString& name, qint64 size, bool bold) {
    QFont font = QApplication::font();
    // An empty name, or System in any case, keeps the application font's family.
    if (!name.isEmpty() && name.compare(QLatin1String("System"), Qt::CaseInsensitive) != 0)
        font.setFamily(name);
    // A size of 0 or below keeps the application's point size.
    if (size > 0)
        font.setPointSize(int(size));
    font.setBold(bold);
    return font;
}

QFont Control_DefaultFont(bool bold) {
    return Control_Font(Control_DefaultFontName(), Control_DefaultFontSize(), bold);
}

void InitControl(QWidget* control) {
    if (!control)
        return;
    // Widgets of no listed type are left unchanged. A push button of height exactly 24 is shrunk
    // to 20.
    if (qobject_cast<QPushButton*>(control)) {
        ApplyDefaultFont(control);
        if (control->height() == 24)
            control->resize(control->width(), 20);
    } else if (qobject_cast<QLabel*>(control)) {
        ApplyDefaultFont(control);
    } else if (qobject_cast<QLineEdit*>(control) || qobject_cast<QTextEdit*>(control) ||
               qobject_cast<QPlainTextEdit*>(control)) {
        // Qt's text controls do no automatic spell checking.
        ApplyDefaultFont(control);
    } else if (qobject_cast<QComboBox*>(control)) {
        // Combo box (editable) and pop-up menu (not editable) alike.
        ApplyDefaultFont(control);
    } else if (auto* list = qobject_cast<QAbstractItemView*>(control)) {
        const qint64 rowHeight = Control_DefaultRowHeight();
        // The row height is also stored as a dynamic property, and a table uses it as its default
        // row height.
        list->setProperty("RowHeight", rowHeight);
        if (auto* table = qobject_cast<QTableView*>(list))
            table->verticalHeader()->setDefaultSectionSize(int(rowHeight));
        ApplyDefaultFont(control);
    } else if (qobject_cast<QRadioButton*>(control) || qobject_cast<QCheckBox*>(control)) {
        ApplyDefaultFont(control);
        control->resize(control->width(), 18);
    }
}

qint64 Control_WidthByCaption(QWidget* control, qint64 maxWidth) {
    if (!control)
        return 0;
    qint64 m = maxWidth;
    QWidget* parent = control->parentWidget();
    // A maxWidth of 0 borrows the parent's width, but not when the parent is the top-level window;
    // then m stays 0 and the result is 0.
    if (m == 0 && parent && !control->isWindow() && parent != control->window())
        m = parent->width();
    if (m < 1 || control->height() < 1)
        return 0;

    QString caption;
    qint64 margin = 0;
    if (auto* label = qobject_cast<QLabel*>(control)) {
        caption = label->text();
    } else if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
        // A check or radio button that also implements infCaptionControl gives its caption through
        // that interface instead of its text.
        if (auto* own = dynamic_cast<infCaptionControl*>(control))
            caption = own->Caption();
        else
            caption = static_cast<QAbstractButton*>(control)->text();
        margin = 20;
    } else {
        return 0;
    }
    if (caption.isEmpty())
        return 0;
    const QFontMetricsF metrics(control->font());
    // A label whose caption plus a space measures 40.6 gives 40 + 0 + 5 = 45, and a check box adds
    // 20 more for 65. Either result is capped at m.
    const qint64 width = qint64(std::trunc(metrics.horizontalAdvance(caption + QLatin1Char(' ')))) + margin + 5;
    return qMin(width, m);
}

void Control_ResizeWidthByCaption(QWidget* control, qint64 maxWidth) {
    if (!control)
        return;
    const qint64 width = Control_WidthByCaption(control, maxWidth);
    // A result of 0, for no caption or no room, leaves the width as it is.
    if (width > 0 && width != control->width())
        control->resize(int(width), control->height());
}

QWidget* FindControl(QWidget* window, const QString& name) {
    if (!window)
        return nullptr;
    // findChildren searches all descendants but not the window itself; the first match in that
    // order, compared without case, is returned.
    const QList<QWidget*> controls = window->findChildren<QWidget*>();
    for (QWidget* control : controls) {
        if (control->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return control;
    }
    return nullptr;
}

}  // namespace modControls
