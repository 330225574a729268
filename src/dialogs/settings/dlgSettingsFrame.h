#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "settings/CSettings.h"
#include "ui/controls/ControlPlacement.h"

class QFrame;
class QWidget;
class btnPushButton;
class labSubtitle;

// The frame that every settings and task dialog shares, written once.
//
// A dialog derives from it, creates its own controls in its constructor and
// implements Load_Settings and Save_Settings; the frame adds, below them, the
// separator sepButtons (left 0, top H - 50, W x 4) and the push buttons
// btnCancel ("Abbre&chen", W - 220, H - 34, 100 x 24) and btnOK ("&OK",
// W - 100, H - 34, 80 x 24), which modPVDialogs::Dialog_Show finds by name and
// lines up along the bottom edge.
//
// Life cycle: the shared accessor (Shared<T>()) answers the open dialog of a
// class or creates one and runs Event_Open, which sets App.ModalResult to 0
// (unless the dialog leaves it alone) and calls Load_Settings. OK sets
// App.ModalResult to 1, calls Save_Settings through Save_Guarded and closes
// when it answers true.
// Cancel, Escape and a close by the window manager close without saving and
// leave App.ModalResult as it is (or set it to 0 where the dialog asks for
// that, ebCancelResetsModalResult). Closing destroys the dialog, so the next
// opening loads the stored values again. Exceptions from Load_Settings and
// Save_Settings pass on to the application's catch; the dialog then stays
// open.
//
// The window is fixed in size (unless the dialog allows widening) and has no
// close, minimise or maximise button.
class dlgSettingsFrame : public QDialog {
    Q_OBJECT
public:
    ~dlgSettingsFrame() override;

    // The open dialog of class T, or a new one that has run Event_Open. A
    // dialog that has closed and only waits for its deletion counts as none.
    template <class T>
    static T* Shared() {
        static QPointer<T> instance;
        if (!instance || instance->ebClosed) {
            instance = new T();
            instance->Event_Open();
        }
        return instance;
    }

    btnPushButton* btnOK() const { return eoBtnOK; }
    btnPushButton* btnCancel() const { return eoBtnCancel; }
    QFrame* sepButtons() const { return eoSepButtons; }

    // Width and height of the design, before Dialog_Show moves the buttons.
    int DesignWidth() const { return eiWidth; }
    int DesignHeight() const { return eiHeight; }

    // Names a control, gives it its design geometry and opens it
    // (ControlPlacement::Place). The opening applies the control defaults at
    // once, before Load_Settings fills the control and before the dialog sets
    // fonts or states on top; what the opening reads (OnOpen, a number
    // field's format) is set before the control is placed. `locks` ties it
    // to the window's edges (ControlAnchors; 0 for none).
    template <class T>
    static T* Place(T* control, const char* name, int left, int top, int width, int height, int locks = 0) {
        return ControlPlacement::Place(control, QString::fromLatin1(name), QRect(left, top, width, height),
                                       ControlPlacement::kNoTabIndex, locks);
    }

    // A sunken horizontal line across the window, 4 points high.
    static QFrame* PlaceSeparator(QWidget* window, const char* name, int top, int width);
    // A bold section subtitle.
    static labSubtitle* PlaceSubtitle(QWidget* window, const QString& caption, const char* name, int left, int top,
                                      int width);
    // The bold style of a label's or a box's font (a design-time state).
    static void SetBold(QWidget* control, bool bold = true);

    void Event_Open();
    void btnOK_Action();
    void btnCancel_Action();

    // Saves the store. A write failure (-1) or a store that cannot be
    // written (-9) shows one error box, "Die Einstellungen konnten nicht
    // gespeichert werden.", with the file and the system's reason as
    // explanation, puts the store back (see Save_Guarded) and answers false
    // so the dialog stays open; anything else (-8 nothing to save included)
    // answers true.
    bool Settings_Save(CSettings& store);

    // The service settings (App.Controller.Settings_Sys); nullptr before the
    // application has opened a controller.
    static CSettingsRef Settings_Sys();
    // The description of the chosen school-administration solution.
    static CSettingsRef Settings_SV();
    // The store of the task chosen in the main window (its Settings_Task),
    // looked up anew at every call; nullptr while no task is loaded.
    static CSettingsRef Settings_Task();

protected:
    // The frame of a dialog titled `title`, `width` x `height` points.
    dlgSettingsFrame(const QString& title, int width, int height, QWidget* parent = nullptr);

    // Copies the stored values into the controls.
    virtual void Load_Settings() = 0;
    // Copies the controls' values into the store and saves it; answers true
    // when the dialog may close.
    virtual bool Save_Settings() = 0;

    // Runs `save` (Save_Settings, or a dialog's save before an action) so
    // that what a failed save leaves in memory is what the file holds: the
    // service settings and the chosen task's store are copied first, and a
    // Settings_Save that fails puts its store back as copied (a store saved
    // on the way counts from that save on, as its file does now). A store
    // that was not copied (one the save opened itself) is emptied, so that it
    // reads its unchanged file again. The controls keep the user's input for
    // a retry. An exception from `save` puts every copied store back and
    // passes on. Answers what `save` answers.
    bool Save_Guarded(const std::function<bool()>& save);

    // Whether Event_Open sets App.ModalResult to 0 (the transfer dialog keeps
    // the result it finds).
    bool ebResetsModalResult = true;
    // Whether Cancel (and so Escape and a close by the window manager) sets
    // App.ModalResult to 0 before closing, so that an earlier 1 set by a
    // nested dialog does not travel back to the opener.
    bool ebCancelResetsModalResult = false;

    // Lets the user widen the window from its design width up to maxWidth;
    // its height stays. The separator follows the width; Dialog_Show keeps
    // the buttons at the bottom right. Controls that should widen too lock
    // themselves to the left and right edges (the locks of Place).
    void AllowWidening(int maxWidth);

    // While true, Escape and a close by the window manager do nothing: the
    // dialog waits in a local event loop of its own and must not go away
    // under it.
    bool ebCloseLocked = false;

    void reject() override;
    void done(int result) override;

private:
    int eiWidth;
    int eiHeight;
    QFrame* eoSepButtons;
    btnPushButton* eoBtnCancel;
    btnPushButton* eoBtnOK;
    bool ebClosed = false;
    // The stores copied by the running Save_Guarded.
    struct StoreCopy {
        CSettingsRef store;
        CSettings::SnapshotRef snapshot;
    };
    std::vector<StoreCopy> eaStoreCopies;
};
