// The page "Einstellungen": the grouped settings list and the dispatch of a
// row to its dialog.
#include "app/App.h"
#include "app/CController.h"
#include "settings/SettingsAddresses.h"
#include "ui/controls/btnPushButton.h"
#include "ui/lists/lstGroupBox.h"
#include "ui/look/modControls.h"
#include "ui/messages/modPVDialogs.h"
#include "windows/main/DialogRegistry.h"
#include "windows/main/MainWindowRules.h"
#include "wndMainWindow.h"

#include <QScrollBar>

// Rebuilds the rows that Settings_Rows gives for the enabled flag, keeping the chosen key and the
// scroll position across the rebuild.
void wndMainWindow::Settings_Editor_List() {
    if (!Pages_Built())
        return;
    // The key is read before Data_Clear, which drops the selection.
    QString key = eoSettings->Data_Key(-1).StringValue();
    // The rebuilt list stands where the user left it.
    const int scrolled = eoSettings->verticalScrollBar()->value();
    eoSettings->Data_Clear(false);

    App* app = App::Instance();
    const auto controller = app ? app->Controller() : nullptr;
    const CSettingsRef settings = controller ? controller->Settings_Sys() : nullptr;
    // Missing settings count as not enabled.
    const bool enabled = settings && settings->AsBoolean(SettingsAddress::kSystemEnabled);
    for (const MainWindowRules::ListRow& row : MainWindowRules::Settings_Rows(enabled)) {
        if (row.Group)
            eoSettings->Data_AddGroup(row.Caption, row.Key, -1);
        else
            eoSettings->Data_Add(row.Caption, row.Key, -1, false);
    }
    // With nothing chosen before, the "db" row is chosen.
    if (key.isEmpty())
        key = QStringLiteral("db");
    eoSettings->Sel_Key(key, 0);
    // The layout runs before setValue so the scroll range covers the new rows; otherwise the value
    // could be clamped to the emptied list's range.
    eoSettings->doItemsLayout();
    eoSettings->verticalScrollBar()->setValue(scrolled);
}

// ModalResult is set to 0 first, so only the dialog can make it positive. A key without a
// registered dialog shows nothing and changes nothing.
void wndMainWindow::Settings_Editor_Call(const QString& key) {
    Pages_Ensure();
    App* app = App::Instance();
    if (app)
        app->ModalResult = 0;
    if (QWidget* dialog = DialogRegistry::Settings().Dialog(key))
        modPVDialogs::Dialog_Show(dialog, 0, nullptr);
    if (app && app->ModalResult > 0) {
        // The reset lets Hint_Decide weigh the reload's finding against no earlier hint, so a
        // milder finding can replace an old one.
        Hint_Reset();
        Settings_Load();
        Settings_Editor_List();
    }
    eoSettings->setFocus();
}

void wndMainWindow::btnSettings_Action() {
    Settings_Editor_Call(eoSettings->Data_Key(-1).StringValue());
}

void wndMainWindow::lstSettings_DoubleClick() {
    eoSettingsButton->click();
}

bool wndMainWindow::lstSettings_OnKeyDown(const QString& key) {
    if (modControls::KeyDown_IsEnter(eoSettings, key))
        eoSettingsButton->click();
    // Always false, whether or not Enter opened the row's dialog.
    return false;
}
