#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class advPicture;
class btnPushButton;
class labLabel;

// The about box "Infos über...": product picture and service icon, version
// (with the release stage unless the build is final), build date and time,
// platform edition, the maker's home page link (in a store edition a privacy
// policy link in the place of its caption), two disclaimer lines and
// "S&chliessen". Everything is filled when the window is built (Event_Open).
// Shown through modPVDialogs::Dialog_Show; changes no settings.
class dlgHelpAbout final : public QDialog {
    Q_OBJECT
public:
    explicit dlgHelpAbout(QWidget* parent = nullptr);
    ~dlgHelpAbout() override;

    // The open instance, or a new, filled one. Closing the window discards it.
    static dlgHelpAbout* Instance();
    // What the Help menu does: wait cursor, the instance, Dialog_Show(box, 0, none).
    static void ShowAbout();

    // "Version" (final) or "<stage caption> Version", then ":".
    static QString VersionCaption(qint64 stageCode, const QString& stageCaption);

    // Fills every control (also run by the constructor).
    void Event_Open();
    void PushButton1_Action();
    // The service icon's resource for a backing scale factor: "pv_service_96"
    // from 1.5 on, else "pv_service_48"; drawn into the whole 48 x 48 canvas.
    static QString AppIconName(double backingScale);

    advPicture* advPicture_Pedavo() const { return eoPicture; }
    labLabel* labVersionLabel() const { return eoVersionLabel; }
    labLabel* labVersion() const { return eoVersion; }
    labLabel* labDateTitle() const { return eoDateTitle; }
    labLabel* labDate() const { return eoDate; }
    labLabel* labEditionTitle() const { return eoEditionTitle; }
    labLabel* labEdition() const { return eoEdition; }
    labLabel* labWebsiteTitle() const { return eoWebsiteTitle; }
    QLabel* labWebsite() const { return eoWebsite; }
    labLabel* labHaftung1() const { return eoHaftung1; }
    labLabel* labHaftung2() const { return eoHaftung2; }
    btnPushButton* PushButton1() const { return eoClose; }
    QWidget* cnvAppIcon48() const { return eoAppIcon; }
    QLabel* labDatenschutzrichtlinie() const { return eoPrivacy; }

    // The maker's web endpoints behind the two links.
    static QString HomepageAddress();  // shown without scheme
    static QString HomepageUrl();
    static QString PrivacyPolicyUrl();

private:
    void _CreateControls0();

    advPicture* eoPicture = nullptr;
    QFrame* eoSepTop = nullptr;
    labLabel* eoVersionLabel = nullptr;
    labLabel* eoVersion = nullptr;
    labLabel* eoDateTitle = nullptr;
    labLabel* eoDate = nullptr;
    labLabel* eoEditionTitle = nullptr;
    labLabel* eoEdition = nullptr;
    labLabel* eoWebsiteTitle = nullptr;
    QLabel* eoWebsite = nullptr;
    QFrame* eoSeparator1 = nullptr;
    labLabel* eoHaftung1 = nullptr;
    labLabel* eoHaftung2 = nullptr;
    QFrame* eoSepBottom = nullptr;
    btnPushButton* eoClose = nullptr;
    QWidget* eoAppIcon = nullptr;
    QLabel* eoPrivacy = nullptr;
};
