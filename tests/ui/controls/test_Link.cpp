// The link label: mailto captions, the address and the caption that follows
// it, clicks, the menu and the alignment kept while fitting.
#include "system/DesktopServices.h"
#include "ui/controls/labLink.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// Records the addresses the system would open.
class OpenedUrls {
public:
    // Captures each URL as a string instead of handing it on; the destructor clears the hook
    // again.
    OpenedUrls() {
        DesktopServices::SetOpenerForTests([this](const QUrl& url) {
            urls.append(url.toString());
            return true;
        });
    }
    ~OpenedUrls() { DesktopServices::SetOpenerForTests(nullptr); }
    QStringList urls;
};

// Presses and releases at (2, 2) inside the widget, sent synchronously; the release event holds no
// button.
void Click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

}  // namespace

TEST(Link, MailtoCaptions) {
    struct Case {
        QString caption, shown, url;
    };
    // A mailto prefix in any case, with or without spaces, is cut from the shown text and written
    // in lower case in the URL; with a second colon the caption stays as it is; any other address
    // is both caption and URL.
    const Case cases[] = {
        {"mailto: a@b.ch ", "a@b.ch", "mailto:a@b.ch"},
        {"MAILTO:info@pedavo.ch", "info@pedavo.ch", "mailto:info@pedavo.ch"},
        {"mailto:a@b.ch:25", "mailto:a@b.ch:25", "mailto:a@b.ch:25"},  // two colons: shown unchanged, no address
        {"https://www.pedavo.ch", "https://www.pedavo.ch", "https://www.pedavo.ch"},
    };
    for (const Case& c : cases) {
        labLink link;
        link.Caption(c.caption);
        EXPECT_EQ(link.text(), c.shown) << c.caption.toStdString();
        EXPECT_EQ(link.URL(), c.url) << c.caption.toStdString();
    }
}

TEST(Link, CaptionFollowsTheAddressOnlyWhileItShowedIt) {
    labLink empty;
    // On a link without a caption, the address becomes caption and tooltip, and a later URL
    // replaces the caption as long as it still shows the old address.
    empty.URL("https://www.pedavo.ch");
    EXPECT_EQ(empty.text(), "https://www.pedavo.ch");
    EXPECT_EQ(empty.toolTip(), "https://www.pedavo.ch");
    empty.URL("https://hilfe.pedavo.de");
    EXPECT_EQ(empty.text(), "https://hilfe.pedavo.de");

    labLink named("Homepage", nullptr);
    // A link with its own caption keeps it when the URL changes.
    named.URL("https://www.pedavo.ch");
    EXPECT_EQ(named.text(), "Homepage");
    EXPECT_EQ(named.URL(), "https://www.pedavo.ch");

    // CopyURL puts the address, not the caption, on the clipboard.
    named.CopyURL();
    EXPECT_EQ(QApplication::clipboard()->text(), "https://www.pedavo.ch");
}

TEST(Link, ClicksOpenTheAddressUnlessTheWindowHandlesThem) {
    OpenedUrls opened;
    QWidget window;
    labLink link("www.pedavo.ch", &window);
    link.setGeometry(10, 10, 200, 20);
    window.show();
    Click(&link);
    EXPECT_EQ(opened.urls, QStringList{"http://www.pedavo.ch"});
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);

    int clicks = 0;
    // OnClick answering true means the window has handled the click, so nothing is opened; a right
    // click does not call OnClick at all.
    link.OnClick = [&] {
        ++clicks;
        return true;
    };
    Click(&link);
    Click(&link, Qt::RightButton);  // a contextual click opens nothing
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(opened.urls.size(), 1);

    link.OnClick = [&] {
        ++clicks;
        return false;
    };
    QMenu menu;
    // The menu holds exactly push and copy; choosing push runs OnClick, which answers false here,
    // so the address is opened as well.
    ASSERT_TRUE(link.ConstructContextualMenu(&menu));
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[0]->objectName(), "popPush");
    EXPECT_EQ(menu.actions()[1]->objectName(), "popCopy");
    link.ContextualMenuAction(menu.actions()[0]);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(opened.urls.size(), 2);

    // Disabled: no click, the menu does nothing, the cursor is the arrow.
    link.Enabled(false);
    // Disabled, the link shows the arrow; Click() still runs OnClick and opens the address, while
    // the menu action does nothing.
    EXPECT_EQ(link.cursor().shape(), Qt::ArrowCursor);
    link.Click();  // by code it still runs; the menu and the mouse do not
    link.ContextualMenuAction(menu.actions()[0]);
    EXPECT_EQ(clicks, 3);

    // Only http, https and mailto addresses ever reach the system.
    labLink local("file:///etc/passwd", &window);
    local.show();
    local.OpenURL();
    labLink empty(QString(), &window);
    empty.OpenURL();
    // The file address and the empty one open nothing, so the count stays at 3, and the last entry
    // is the one opened by Click() above.
    EXPECT_EQ(opened.urls.size(), 3);
    EXPECT_EQ(opened.urls.last(), "http://www.pedavo.ch");
}

TEST(Link, FittingKeepsTheAlignment) {
    struct Case {
        Qt::Alignment alignment;
        qint64 left;
    };
    // The expected values fit right alignment as 254 + 185 − 120 = 319 and centring as 254 + (185
    // − 120) / 2 = 286 with the half dropped, while left keeps 254.
    const Case cases[] = {{Qt::AlignRight, 319}, {Qt::AlignHCenter, 286}, {Qt::AlignLeft, 254}};
    for (const Case& c : cases)
        EXPECT_EQ(labLink::AlignedLeft(c.alignment, 254, 185, 120, 254), c.left);

    QWidget window;
    window.resize(600, 100);
    labLink right("Ordner öffnen", &window);
    right.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right.setGeometry(254, 10, 185, 20);
    labLink centred("Ordner öffnen", &window);
    centred.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    centred.setGeometry(254, 40, 185, 20);
    window.show();
    // On show the right-aligned link is narrowed to its text and keeps its right edge at 254 + 185
    // = 439.
    EXPECT_LT(right.width(), 185);
    EXPECT_EQ(right.x() + right.width(), 254 + 185);
    EXPECT_EQ(centred.x(), labLink::AlignedLeft(Qt::AlignHCenter, 254, 185, centred.width(), 0));
    // The default look is underlined text in (0, 114, 206).
    EXPECT_TRUE(right.font().underline());
    EXPECT_EQ(right.palette().color(QPalette::WindowText), QColor(0, 114, 206));

    labLink formatted("Eigenes Format", &window);
    // With Formatted on, Open keeps the link's own colour and adds no underline.
    formatted.Formatted = true;
    QPalette palette = formatted.palette();
    palette.setColor(QPalette::WindowText, Qt::darkGreen);
    formatted.setPalette(palette);
    formatted.Open();
    EXPECT_FALSE(formatted.font().underline());
    EXPECT_EQ(formatted.palette().color(QPalette::WindowText), QColor(Qt::darkGreen));
}
