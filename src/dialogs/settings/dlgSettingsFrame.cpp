/*
 * Implements the frame shared by the settings dialogs: the bottom separator and buttons, the open,
 * OK and Cancel paths, and a save guard that keeps the stores in memory in step with their files.
 * Event_Open puts the shared controls last and loads the values. OK runs the dialog's
 * Save_Settings inside Save_Guarded, which first snapshots the service store and the task store
 * into eaStoreCopies. Settings_Save, called from within that save, uses those snapshots to roll a
 * store back when its file write fails. done marks the dialog closed, so Shared<T> builds a fresh
 * one the next time.
 */
#include "dlgSettingsFrame.h"

#include "app/App.h"
#include "app/CController.h"
#include "settings/CSettingsIni.h"
#include "ui/controls/ControlAnchors.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/labLabel.h"
#include "ui/messages/modMsgBoxes.h"
#include "windows/main/MainWindowAccess.h"

#include <QFrame>
#include <algorithm>

namespace {

// Every caller checks the answer for null before it touches ModalResult or the controller.
App* Application() { return App::Instance(); }

// The explanation of a failed save: the file, then the system's reason.
QString SaveFailureExplanation(const CSettings& store) {
    QStringList lines;
    // Only an INI-backed store has a file path to name; for any other store the explanation holds
    // just the reason.
    if (const auto* ini = dynamic_cast<const CSettingsIni*>(&store)) {
        const QString path = ini->File().NativePath();
        if (!path.isEmpty())
            lines << QStringLiteral("Datei: ") + path;
    }
    const QString reason = store.SaveErrorText();
    if (!reason.isEmpty())
        lines << reason;
    // A path and a reason give two lines; when neither is present the explanation is the empty
    // text.
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

dlgSettingsFrame::dlgSettingsFrame(const QString& title, int width, int height, QWidget* parent)
    : QDialog(parent), eiWidth(width), eiHeight(height) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(width, height);

    // For a 500 x 200 dialog the separator sits at top 150, and both buttons sit at top 166,
    // Cancel at left 280 and OK at left 400.
    eoSepButtons = PlaceSeparator(this, "sepButtons", height - 50, width);

    eoBtnCancel =
        Place(new btnPushButton(QStringLiteral("Abbre&chen"), this), "btnCancel", width - 220, height - 34, 100, 24);
    // The buttons are children of this dialog, so they never outlive the `this` their actions
    // capture.
    eoBtnCancel->Action = [this] { btnCancel_Action(); };

    eoBtnOK = Place(new btnPushButton(QStringLiteral("&OK"), this), "btnOK", width - 100, height - 34, 80, 24);
    eoBtnOK->Action = [this] { btnOK_Action(); };
}

dlgSettingsFrame::~dlgSettingsFrame() = default;

QFrame* dlgSettingsFrame::PlaceSeparator(QWidget* window, const char* name, int top, int width) {
    auto* line = Place(new QFrame(window), name, 0, top, width, 4);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

labSubtitle* dlgSettingsFrame::PlaceSubtitle(QWidget* window, const QString& caption, const char* name, int left,
                                             int top, int width) {
    auto* subtitle = Place(new labSubtitle(caption, window), name, left, top, width, 20);
    SetBold(subtitle);
    return subtitle;
}

void dlgSettingsFrame::SetBold(QWidget* control, bool bold) {
    QFont font = control->font();
    font.setBold(bold);
    control->setFont(font);
}

void dlgSettingsFrame::Event_Open() {
    // The dialog's own controls were created after the frame's: the shared
    // controls go last in the sibling (and so the Tab) order.
    eoSepButtons->raise();
    eoBtnCancel->raise();
    eoBtnOK->raise();
    if (ebResetsModalResult)
        if (App* app = Application())
            app->ModalResult = 0;
    Load_Settings();
}

void dlgSettingsFrame::btnOK_Action() {
    // ModalResult is set before the save runs, so it stays 1 even when the save fails and the
    // dialog stays open.
    if (App* app = Application())
        app->ModalResult = 1;
    if (Save_Guarded([this] { return Save_Settings(); }))
        done(QDialog::Accepted);
}

void dlgSettingsFrame::btnCancel_Action() {
    if (ebCancelResetsModalResult)
        if (App* app = Application())
            app->ModalResult = 0;
    done(QDialog::Rejected);
}

void dlgSettingsFrame::AllowWidening(int maxWidth) {
    setMinimumSize(eiWidth, eiHeight);
    // qMax keeps the maximum width from falling below the design width: AllowWidening(300) on a
    // 500-wide dialog still gives a maximum of 500.
    setMaximumSize(qMax(eiWidth, maxWidth), eiHeight);
    // Locking to both sides makes the separator stretch along with the window's width.
    ControlAnchors::Lock(eoSepButtons, ControlAnchors::Left | ControlAnchors::Right | ControlAnchors::Bottom);
}

bool dlgSettingsFrame::Settings_Save(CSettings& store) {
    const qint64 result = store.Save();
    // The copy is matched by the store's address; eaStoreCopies holds entries only while
    // Save_Guarded runs, and only for the stores it copied.
    const auto copy = std::find_if(eaStoreCopies.begin(), eaStoreCopies.end(),
                                   [&](const StoreCopy& entry) { return entry.store.get() == &store; });
    // Every result other than the two failure codes counts as a success. The snapshot moves
    // forward here, so a later failure in the same guarded save rolls back only to this saved
    // state.
    if (result != CSettings::kSaveWriteFailed && result != CSettings::kSaveNotWritable) {
        if (copy != eaStoreCopies.end())
            copy->snapshot = store.Snapshot_Take();
        return true;
    }
    const QString explanation = SaveFailureExplanation(store);
    // The file is as it was: so is the store (also while the box is open),
    // and a later save elsewhere cannot write what the user did not confirm.
    if (copy != eaStoreCopies.end()) {
        store.Snapshot_Restore(copy->snapshot);
    } else {
        store.Clear();
        store.IsModified = false;
    }
    modMsgBoxes::MsgBox_Error(QStringLiteral("Die Einstellungen konnten nicht gespeichert werden."), explanation,
                              this);
    return false;
}

bool dlgSettingsFrame::Save_Guarded(const std::function<bool()>& save) {
    struct Copies {
        std::vector<StoreCopy>& list;
        // The guard empties eaStoreCopies on every way out, whether by return or by exception, so
        // a Settings_Save outside any guard finds no copy.
        ~Copies() { list.clear(); }
    } copies{eaStoreCopies};
    eaStoreCopies.clear();
    for (const CSettingsRef& store : {Settings_Sys(), Settings_Task()})
        if (store && (eaStoreCopies.empty() || eaStoreCopies.front().store != store))
            eaStoreCopies.push_back({store, store->Snapshot_Take()});
    try {
        return save();
    } catch (...) {
        // The dialog stays open as after a failed save: nothing half copied
        // from the controls may stay in the stores.
        for (const StoreCopy& copy : eaStoreCopies) copy.store->Snapshot_Restore(copy.snapshot);
        throw;
    }
}

CSettingsRef dlgSettingsFrame::Settings_Sys() {
    App* app = Application();
    if (!app || !app->Controller())
        return nullptr;
    return app->Controller()->Settings_Sys();
}

CSettingsRef dlgSettingsFrame::Settings_SV() {
    App* app = Application();
    if (!app || !app->Controller())
        return nullptr;
    return app->Controller()->Settings_SV();
}

CSettingsRef dlgSettingsFrame::Settings_Task() {
    infMainWindow* window = MainWindowAccess::wndMainWindow();
    return window ? window->Settings_Task() : nullptr;
}

// Escape and a close by the window manager take the Cancel path.
void dlgSettingsFrame::reject() {
    if (!ebCloseLocked)
        btnCancel_Action();
}

void dlgSettingsFrame::done(int result) {
    // This is set before QDialog::done, so during the wait for deferred deletion Shared already
    // treats the dialog as gone and creates a new one.
    ebClosed = true;
    QDialog::done(result);
}
