/*
 * Builds and fills the about box: a fixed 460 x 390 window with controls at fixed coordinates,
 * titles in a column at x 71 and values right-aligned in a column at x 254. The constructor
 * creates the controls first; Event_Open then fills version, build date, edition and the link row
 * from the application object, falling back to build values when there is none. Two local widget
 * classes supply the clickable links and the scaled service icon. Instance hands out the box
 * through a guarded pointer, and ShowAbout shows it and then deletes it.
 */
#include "dlgHelpAbout.h"

#include "modPVDialogs.h"
#include "app/interfaces/AppAccess.h"
#include "core/text/modExtends.h"
#include "core/text/modStrings.h"
#include "system/FileHelpers.h"
#include "system/PathTokens.h"
#include "system/desktop/modSystem_Desktop.h"
#include "system/modSystem.h"
#include "ui/controls/ControlPlacement.h"
#include "ui/controls/advPicture.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/labLabel.h"
#include "ui/look/Pictures.h"
#include "ui/look/WindowPlacement.h"
#include "ui/look/modColors.h"
#include "ui/look/modControls.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFrame>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

// A guarded pointer: it becomes null by itself when the box it points to is destroyed, ShowAbout's
// delete included.
QPointer<dlgHelpAbout> gOpenInstance;

// A label shown as a link: bold, underlined, in the link colour, with a
// finger pointer; a click opens its URL through modSystem::Call_Homepage; its
// context menu offers "&Aufrufen" and "&Kopieren" (the URL).
class AboutLink final : public QLabel {
public:
    // No focus, so Tab skips the link; it reacts only to the mouse and the context menu.
    AboutLink(const QString& caption, const QString& url, QWidget* parent) : QLabel(caption, parent), esURL(url) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

    // Takes the default control font, underlines it, and paints the text in the palette's link
    // colour by copying that colour into WindowText.
    void Open() {
        QFont font = modControls::Control_DefaultFont(true);
        font.setUnderline(true);
        setFont(font);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
        setPalette(palette);
    }

    QString URL() const { return esURL; }

protected:
    // Opens the URL only when the left button is released inside the label, so pressing and then
    // dragging out cancels the click. The event still goes on to QLabel.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            modSystem::Call_Homepage(esURL);
        QLabel::mouseReleaseEvent(event);
    }
    // exec blocks until a choice is made. Dismissing the menu returns null, so neither branch
    // runs.
    void contextMenuEvent(QContextMenuEvent* event) override {
        QMenu menu(this);
        QAction* call = menu.addAction(QStringLiteral("&Aufrufen"));
        QAction* copy = menu.addAction(QStringLiteral("&Kopieren"));
        QAction* chosen = menu.exec(event->globalPos());
        if (chosen == call)
            modSystem::Call_Homepage(esURL);
        else if (chosen == copy)
            modSystem::Clipboard_WriteText(esURL);
    }

private:
    QString esURL;
};

class AppIconCanvas final : public QWidget {
public:
    explicit AppIconCanvas(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

protected:
    // The scale is read from the top-level window on every paint, so moving the window to another
    // screen picks the matching resource. If the resource is missing, nothing is drawn.
    void paintEvent(QPaintEvent*) override {
        // cnvAppIcon48_Paint: the 96-pixel icon on screens scaled 1.5 or more.
        const double scale = modExtends::GraphicsBackingScaleFactor(window());
        PictureRef picture = modPictures::Resource(dlgHelpAbout::AppIconName(scale));
        if (!picture)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is stretched to the whole widget rectangle, so the 96-pixel image is shown
        // smoothly scaled into 48 x 48.
        painter.drawImage(QRect(0, 0, width(), height()), *picture);
    }
};

// Every separator is 369 wide and 6 high, spanning the title and value columns from x 71. It is
// disabled so it takes no input.
QFrame* Separator(QWidget* parent, const QString& name, int left, int top) {
    auto* line = ControlPlacement::Place(new QFrame(parent), name, {left, top, 369, 6});
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setEnabled(false);
    return line;
}

// Titles use left alignment and values right alignment; both are centred vertically in their row.
labLabel* Label(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
                int height, bool bold, bool right) {
    auto* label = ControlPlacement::Place(new labLabel(caption, parent), name, {left, top, width, height});
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    label->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return label;
}

}  // namespace

// Event_Open needs every control, so it has to run after _CreateControls0. The fixed size rules
// out resizing, which the absolute coordinates rely on.
dlgHelpAbout::dlgHelpAbout(QWidget* parent) : QDialog(parent) {
    modPVDialogs::Dialog_Frame(this, QStringLiteral("dlgHelpAbout"), QStringLiteral("Infos über..."));
    setFixedSize(460, 390);
    _CreateControls0();
    Event_Open();
}

dlgHelpAbout::~dlgHelpAbout() = default;

QString dlgHelpAbout::HomepageAddress() { return QStringLiteral("www.pedavo.de"); }
QString dlgHelpAbout::HomepageUrl() { return QStringLiteral("https://www.pedavo.de"); }
QString dlgHelpAbout::PrivacyPolicyUrl() { return QStringLiteral("https://www.pedavo.de/rechtliches/"); }

void dlgHelpAbout::_CreateControls0() {
    // The 162 x 48 frame matches the 162-pixel resource loaded in Event_Open. The background is
    // translucent so the window shows around the picture.
    eoPicture = ControlPlacement::Place(new advPicture(this), QStringLiteral("advPicture_Pedavo"), {20, 23, 162, 48});
    eoPicture->setAttribute(Qt::WA_TranslucentBackground);

    eoSepTop = Separator(this, QStringLiteral("sepTop"), 71, 95);
    eoVersionLabel = Label(this, QStringLiteral("labVersionLabel"), QStringLiteral("Version:"), 71, 110, 183, 20,
                           false, false);
    eoVersion = Label(this, QStringLiteral("labVersion"), QStringLiteral("2006.0.1"), 254, 110, 185, 20, true, true);
    eoDateTitle = Label(this, QStringLiteral("labDateTitle"), QStringLiteral("Erstellt am:"), 71, 130, 183, 20, false,
                        false);
    eoDate = Label(this, QStringLiteral("labDate"), QStringLiteral("unbekannt"), 254, 130, 185, 20, true, true);
    eoEditionTitle = Label(this, QStringLiteral("labEditionTitle"), QStringLiteral("Ausgabe:"), 71, 160, 183, 20,
                           false, false);
    eoEdition = Label(this, QStringLiteral("labEdition"), QStringLiteral("Windows"), 254, 160, 185, 20, true, true);
    eoWebsiteTitle = Label(this, QStringLiteral("labWebsiteTitle"), QStringLiteral("Homepage:"), 71, 180, 183, 20,
                           false, false);

    // The home page link sits in the value column on the Homepage row and is right-aligned like
    // the other values.
    auto* website = ControlPlacement::Place(new AboutLink(HomepageAddress(), HomepageUrl(), this),
                                            QStringLiteral("labWebsite"), {254, 180, 185, 20});
    website->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    eoWebsite = website;

    eoSeparator1 = Separator(this, QStringLiteral("Separator1"), 71, 210);
    // Two lines in a 38-pixel-high label, top-aligned with word wrap, so a longer text wraps
    // instead of being cut off in the middle.
    eoHaftung1 = Label(this, QStringLiteral("labHaftung1"),
                       QStringLiteral("Obwohl das Programm sorgfältig entwickelt und getestet\n"
                                      "wurde, wird jegliche Haftung abgelehnt."),
                       71, 225, 369, 38, false, false);
    eoHaftung1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    eoHaftung1->setWordWrap(true);
    eoHaftung2 = Label(this, QStringLiteral("labHaftung2"), QStringLiteral("Sie benutzen die Software auf eigenes Risiko!"),
                       71, 260, 369, 20, true, false);
    eoSepBottom = Separator(this, QStringLiteral("sepBottom"), 71, 330);

    eoClose = ControlPlacement::Place(new btnPushButton(QStringLiteral("S&chliessen"), this),
                                      QStringLiteral("PushButton1"), {183, 350, 95, 24});
    // The close button is the default, so Return closes the box as well.
    eoClose->setDefault(true);
    eoClose->Action = [this] { PushButton1_Action(); };

    eoAppIcon = ControlPlacement::Place(new AppIconCanvas(this), QStringLiteral("cnvAppIcon48"), {392, 23, 48, 48});

    // The privacy link starts hidden with a placeholder geometry. Event_Open shows it and moves it
    // onto the Homepage title's place on the same row.
    auto* privacy = ControlPlacement::Place(new AboutLink(QStringLiteral("Datenschutzrichtlinie"), PrivacyPolicyUrl(), this),
                                            QStringLiteral("labDatenschutzrichtlinie"), {20, 180, 37, 20});
    privacy->setVisible(false);
    eoPrivacy = privacy;
}

// Example: a final stage code gives "Version:"; any other code with stage caption "Beta" gives
// "Beta Version:".
QString dlgHelpAbout::VersionCaption(qint64 stageCode, const QString& stageCaption) {
    const QString caption = stageCode == VersionData::kStageFinal ? QStringLiteral("Version")
                                                                  : stageCaption + QStringLiteral(" Version");
    return caption + QLatin1Char(':');
}

void dlgHelpAbout::Event_Open() {
    // app can be null, so each value below has a fallback that does not use it.
    infApp* app = AppAccess::App();

    // The picture control itself draws the 324-pixel twin on scaled screens.
    eoPicture->Image(modPictures::Resource(QStringLiteral("picVLMPedavo_162")));

    const VersionData version = app ? app->AppVersion() : VersionData::ThisBuild();
    eoVersionLabel->setText(VersionCaption(version.StageCode, modSystem::App_StageCode(false, false)));

    const QString edition = app ? app->Edition() : QString();
    // With an empty edition the joined text would begin with a blank; trimmed removes it.
    eoVersion->setText(QString(edition + QLatin1Char(' ') + modSystem::App_Version(true, true)).trimmed());

    const FolderItem bundle = modFiles::FolderItem_Exe();
    // The tooltip shows the executable's native path, or nothing when no folder item is found.
    eoVersion->setToolTip(bundle.IsNull() ? QString() : bundle.NativePath());

    const DateRef built = app ? app->AppBuildDate() : BuildDate();
    // Without a build date the label keeps the text "unbekannt" that _CreateControls0 also set.
    eoDate->setText(built ? modExtends::ShortDateNB(built) + QLatin1Char(' ') + modExtends::ShortTimeNB(built)
                          : QStringLiteral("unbekannt"));

    eoEdition->setText(modSystem::App_Target_About());
    eoEdition->setToolTip(QStringLiteral("Framework: ") +
                          modStrings::AddString(modSystem::Update_App_Plattform(), modSystem::Update_App_Framework(),
                                                QStringLiteral(", ")));

    // A store edition swaps the Homepage title for the privacy link. The link takes the title's x
    // and width and keeps its own y and height, which are already on that row (180 x 20).
    const bool store = app && app->IsAppStoreVersion();
    eoPrivacy->setVisible(store);
    eoWebsiteTitle->setVisible(!store);
    // The link still points to the home page, so in a store edition both links show side by side.
    eoPrivacy->setGeometry(eoWebsiteTitle->x(), eoPrivacy->y(), eoWebsiteTitle->width(), eoPrivacy->height());
}

void dlgHelpAbout::PushButton1_Action() { close(); }

// Example: a scale of 2.0 picks the 96-pixel resource; 1.25 picks the 48-pixel one.
QString dlgHelpAbout::AppIconName(double backingScale) {
    return backingScale >= 1.5 ? QStringLiteral("pv_service_96") : QStringLiteral("pv_service_48");
}

dlgHelpAbout* dlgHelpAbout::Instance() { return ControlPlacement::SingleInstance(gOpenInstance); }

void dlgHelpAbout::ShowAbout() {
    modSystem::WaitCursor_Start();
    QPointer<dlgHelpAbout> box = Instance();
    modPVDialogs::Dialog_Show(box, 0, nullptr);
    // Closing discards the box: the next opening fills a fresh one.
    delete box.data();
}
