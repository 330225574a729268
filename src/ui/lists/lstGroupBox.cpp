/*
 * Keeps group headers and items in one list box and tells them apart by a leading "-" on stored
 * item captions. Data_Add adds the mark, Data_AddRows runs non-separator captions through
 * Data_StoredCaption, and Data_AddGroup stores the caption as given. Data_Caption strips the mark,
 * and Data_IsGroup treats any row without it as a header. The drawing overrides fill selected and
 * header rows, leave header text to the base class in bold, and draw each item as a dot followed
 * by its caption.
 */
#include "lstGroupBox.h"

#include <QPainter>

#include "ui/look/Appearance.h"
#include "ui/look/modColors.h"

lstGroupBox::lstGroupBox(QWidget* parent) : lstListBox(parent) {}

void lstGroupBox::Data_Add(const QString& caption, const Variant& key, qint64 position, bool unique) {
    // For example, "Apple" is stored as "-Apple".
    lstListBox::Data_Add(QStringLiteral("-") + caption, key, position, unique);
}

void lstGroupBox::Data_AddRows(const RowBatch& rows) {
    QList<RowText> items;
    items.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const bool separator = IsSeparatorOf(rows, i);
        // Separator rows keep their caption unchanged; every other row's caption goes through
        // Data_StoredCaption.
        items.append({separator ? rows.caption(i) : Data_StoredCaption(rows.caption(i)), KeyTextOf(rows, i), separator});
    }
    lstListBox::Data_AddRows(items);
}

void lstGroupBox::Data_AddGroup(const QString& caption, const Variant& key, qint64 position) {
    // Headers are stored without the mark and always with unique false.
    lstListBox::Data_Add(caption, key, position, false);
}

QString lstGroupBox::Data_Caption(qint64 row) const {
    const QString stored = lstListBox::Data_Caption(row);
    // Only one leading "-" is removed.
    return stored.startsWith(QLatin1Char('-')) ? stored.mid(1) : stored;
}

bool lstGroupBox::Data_IsGroup(qint64 row) const {
    // Any caption without "-" counts as a header, including separators and headers whose own
    // caption begins with another character.
    return !lstListBox::Data_Caption(row).startsWith(QLatin1Char('-'));
}

void lstGroupBox::Data_DeleteEmptyGroups() {
    bool itemBelow = false;
    // Scans upward, so deleting a row never shifts the rows still to be checked. itemBelow records
    // whether an item lies between a header and the next header below. For example, [G1, a, G2,
    // G3, b] becomes [G1, a, G3, b].
    for (qint64 row = Data_Count() - 1; row >= 0; --row) {
        if (!Data_IsGroup(row)) {
            itemBelow = true;
            continue;
        }
        if (!itemBelow)
            Data_Delete(row);
        itemBelow = false;
    }
}

bool lstGroupBox::Draw_CellBackground(CellGraphics& g, qint64 row) {
    // Rows past the data are left to the base class.
    if (row >= Data_Count())
        return false;
    auto fill = [&g](const Color& color) { g.painter->fillRect(0, 0, g.width, g.height, modColors::ToQColor(color)); };
    if (row == SelectedIndex()) {
        fill(modColors::Color_Choosen_Background());
        return true;
    }
    if (Data_IsGroup(row)) {
        fill(Appearance::IsDarkMode() ? modColors::Color_GrayDark_Background() : modColors::Color_Titel_Background());
        return true;
    }
    return false;
}

bool lstGroupBox::Draw_CellText(CellGraphics& g, qint64 row, qint64 x, qint64 y) {
    // The text colour is set for every row. Header rows only switch to bold and return false, so
    // the base class draws their text.
    if (row >= Data_Count() || !g.painter)
        return false;
    if (row == SelectedIndex())
        g.textColor = modColors::ToQColor(modColors::Color_Choosen_Text());
    else
        g.textColor = Appearance::IsDarkMode() ? Appearance::SystemTextColor() : QColor(0, 0, 0);
    if (Data_IsGroup(row)) {
        g.bold = true;
        return false;
    }
    QFont font = g.font;
    font.setBold(g.bold);
    font.setItalic(g.italic);
    font.setUnderline(g.underline);
    g.painter->setFont(font);
    g.painter->setPen(g.textColor);
    // Item captions start 14 pixels past Ident. A 4×4 dot sits 4 pixels past Ident, raised by
    // (height - 4) / 2 - 1 from the baseline, which is 7 pixels for a row height of 20.
    g.painter->drawText(QPointF(double(x + Ident + 14), double(y)), Data_Caption(row));
    g.painter->setPen(Qt::NoPen);
    g.painter->setBrush(g.textColor);
    g.painter->setRenderHint(QPainter::Antialiasing, true);
    g.painter->drawEllipse(QRectF(double(x + Ident + 4), double(y - (g.height - 4) / 2 + 1), 4.0, 4.0));
    return true;
}
