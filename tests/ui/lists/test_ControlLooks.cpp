// What the user sees of the pop-up and its neighbours: the open list keeps
// the style's row height (only separators are the list's own drawing),
// captions that do not fit end in "…", a disabled field shows the start of
// its text, and a disabled tool button reads as disabled.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>

#include "support/TestSupport.h"
#include "ui/controls/edtField.h"
#include "ui/controls/labLink.h"
#include "ui/lists/lstPopup.h"
#include "ui/look/btnButton.h"
#include "ui/look/modCompat.h"
#include "ui/look/Pictures.h"

namespace {

const QString kLong = QStringLiteral("Eine Beschriftung, die in das schmale Feld nicht hineinpasst");

// How far the pixels of the rectangle stand off the corner pixel (the
// button's background), summed over the colour channels.
int Contrast(const QImage& image, const QRect& rect) {
    const QColor background = image.pixelColor(0, 0);
    int sum = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            sum += qAbs(c.red() - background.red()) + qAbs(c.green() - background.green()) +
                   qAbs(c.blue() - background.blue()) + qAbs(c.alpha() - background.alpha());
        }
    return sum;
}

}  // namespace

TEST(ControlLooks, PopupRowsKeepTheStyleHeightAndSeparatorsTheirs) {
    lstPopup popup;
    QComboBox plain;
    popup.Data_AddStrings({"Eins", "Zwei"}, true);
    popup.Data_AddSeparator(-1, false);
    popup.Data_AddStrings({"Drei"}, true);
    plain.addItems({"Eins", "Zwei", "-", "Drei"});
    const int styleRow = plain.view()->sizeHintForRow(0);
    EXPECT_GT(styleRow, plain.fontMetrics().height());
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(popup.view()->sizeHintForRow(row), styleRow);
    }
}

TEST(ControlLooks, CaptionsThatDoNotFitEndInAnEllipsis) {
    // Each control with the long caption paints like its twin given the
    // shortened caption: so the cut is made, and made to the box.
    {
        lstPopup popup, twin;
        for (lstPopup* p : {&popup, &twin}) p->resize(120, 24);
        popup.Data_AddStrings({kLong}, true);
        popup.Sel_Pos(0);
        QStyleOptionComboBox option;
        option.initFrom(&twin);
        const QRect field =
            twin.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &twin);
        const QString cut = twin.fontMetrics().elidedText(kLong, Qt::ElideRight, field.width() - 2);
        ASSERT_TRUE(cut.endsWith(QChar(0x2026)));
        twin.Data_AddStrings({cut}, true);
        twin.Sel_Pos(0);
        EXPECT_EQ(TestSupport::Render(popup), TestSupport::Render(twin));
    }
    {
        labLink link(kLong, nullptr), twin;
        link.setGeometry(0, 0, 120, 20);
        twin.setGeometry(0, 0, 120, 20);
        const QString cut = twin.fontMetrics().elidedText(kLong, Qt::ElideRight, twin.contentsRect().width());
        ASSERT_TRUE(cut.endsWith(QChar(0x2026)));
        twin.setText(cut);
        EXPECT_EQ(TestSupport::Render(link), TestSupport::Render(twin));
        // A caption that fits is painted as the label paints it.
        link.setText(QStringLiteral("Kurz"));
        twin.setText(QStringLiteral("Kurz"));
        EXPECT_EQ(TestSupport::Render(link), TestSupport::Render(twin));
    }
}

TEST(ControlLooks, ADisabledFieldShowsTheStartOfItsText) {
    edtField field;
    field.resize(80, 22);
    field.show();
    field.setText(kLong);
    EXPECT_EQ(field.cursorPosition(), kLong.size());
    field.setEnabled(false);
    EXPECT_EQ(field.cursorPosition(), 0);
    field.setText(kLong + QStringLiteral(" und mehr"));
    EXPECT_EQ(field.cursorPosition(), 0);
    // Enabled again, typing goes on where the user puts the caret.
    field.setEnabled(true);
    field.setText(QStringLiteral("abc"));
    EXPECT_EQ(field.cursorPosition(), 3);
}

TEST(ControlLooks, ADisabledToolButtonFadesItsIcon) {
    modPictures::SetResourcesDir(TestSupport::SourceDir() + QStringLiteral("/resources/Resources"));
    QWidget window;
    auto* button = new btnToolButton(&window);
    button->setGeometry(0, 0, 24, 24);
    button->IconName(cmdIconName_Add);
    window.show();
    const QImage shown = TestSupport::Render(*button);
    const QRect icon = button->LastDrawn().iconRect;
    ASSERT_FALSE(icon.isEmpty());
    const int enabled = Contrast(shown, icon);
    ASSERT_GT(enabled, 0);
    button->setEnabled(false);
    const int disabled = Contrast(TestSupport::Render(*button), icon);
    EXPECT_EQ(button->LastDrawn().icon, button->Picture_Grayed());
    EXPECT_LE(disabled, enabled / 2);
    EXPECT_GT(disabled, 0);
}
