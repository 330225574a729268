// The overview page, the hint line above the pages and the data refresh.
#include <QCoreApplication>
#include <QFontMetrics>
#include <QTimer>

#include "app/App.h"
#include "app/CController.h"
#include "app/modDivers.h"
#include "settings/CSettingsIni.h"
#include "settings/SettingsAddresses.h"
#include "system/FileHelpers.h"
#include "system/FolderScan.h"
#include "system/PathTokens.h"
#include "system/modSystem.h"
#include "ui/controls/btnPushButton.h"
#include "ui/controls/labLabel.h"
#include "ui/lists/lstPopup.h"
#include "ui/messages/modMsgBoxes.h"
#include "windows/main/MainWindowRules.h"
#include "wndMainWindow.h"
#include "system/desktop/modSystem_Desktop.h"

using namespace MainWindowRules;

namespace {

CSettingsRef ServiceSettings() {
    App* app = App::Instance();
    const auto controller = app ? app->Controller() : nullptr;
    return controller ? controller->Settings_Sys() : nullptr;
}

// The text as far as it fits the label's lines, word-wrapped as the label
// draws it: the whole text; else with its paths shortened in their middle
// just as far as it then fits, each keeping its start and its file's name;
// else, with its paths as short as they go, its start up to a blank,
// followed by "…".
QString FittedText(const QLabel& label, const QString& text) {
    const QFontMetrics metrics(label.font());
    const QRect box = label.contentsRect();
    const auto fits = [&](const QString& candidate) {
        const QRect tall(box.left(), box.top(), box.width(), 1 << 20);
        return metrics.boundingRect(tall, int(label.alignment()) | Qt::TextWordWrap, candidate).height() <=
               box.height();
    };
    if (fits(text))
        return text;
    // The longest that each path may stay, found by halving: a path is never
    // longer than the text.
    const QString shortest = Hint_PathsShortened(text, 0);
    if (shortest != text && fits(shortest)) {
        qsizetype low = 0;
        qsizetype high = text.size();
        while (low < high) {
            const qsizetype middle = (low + high + 1) / 2;
            if (fits(Hint_PathsShortened(text, middle)))
                low = middle;
            else
                high = middle - 1;
        }
        return Hint_PathsShortened(text, low);
    }
    const auto shortened = [&](qsizetype length) -> QString {
        QString start = shortest.left(length);
        const qsizetype blank = start.lastIndexOf(QLatin1Char(' '));
        if (blank > 0 && length < shortest.size() && !shortest.at(length).isSpace())
            start.truncate(blank);
        return start.trimmed() + QChar(0x2026);
    };
    qsizetype low = 0;
    qsizetype high = shortest.size();
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (fits(shortened(middle)))
            low = middle;
        else
            high = middle - 1;
    }
    return shortened(low);
}

}  // namespace

// ---- Hint line ------------------------------------------------------------------------

void wndMainWindow::Hint_Reset() {
    eiHint_TypeCurrent = kHintNone;
}

void wndMainWindow::Hint_Show(qint64 level, const QString& text, const QString& tip) {
    const HintOutcome outcome = Hint_Decide(eiHint_TypeCurrent, level, text);
    if (!outcome.Taken)
        return;
    eoHint_Text->TextColor(outcome.TextColor);
    // A long hint (a settings file's load problem names the file, perhaps a
    // second one) is fitted to the line's height, its paths shortened first;
    // its tooltip holds it whole, and then what the hint kept off the line.
    const QString shown = FittedText(*eoHint_Text, outcome.Text);
    eoHint_Text->setText(shown);
    QStringList tooltip;
    if (shown != outcome.Text)
        tooltip << outcome.Text;
    if (!tip.isEmpty())
        tooltip << tip;
    eoHint_Text->setToolTip(tooltip.join(QStringLiteral("\n\n")));
    eiHint_TypeCurrent = level;
}

// ---- Data refresh --------------------------------------------------------------------------

void wndMainWindow::InputFiles_Show() {
    ebInputCountDue = false;
    if (!eoFolder_Input.IsNull() && modExtends::IsFolderOrVolume(eoFolder_Input)) {
        // The input folder may hold 100,000 files: counted on the worker,
        // shown when the count arrives.
        eoScanner->Request(kLaneInputCount, eoFolder_Input, kMaxFolderNames, [this](const modFiles::FolderScan& scan) {
            eoInputFiles->setText(InputFiles_Caption(scan.Files));
        });
        return;
    }
    eoScanner->Forget(kLaneInputCount);
    if (eoFolder_Input.IsNull())
        eoInputFiles->setText(QStringLiteral("Ordner nicht gefunden"));
    else
        eoInputFiles->setText(InputFiles_Caption(modFiles::CountFilesInFolder(eoFolder_Input)));
}

void wndMainWindow::Data_Load(bool full) {
    if (ebPainted)
        InputFiles_Show();
    else
        ebInputCountDue = true;
    Tasks_Load(full);
}

void wndMainWindow::Tasks_Load(bool full) {
    if (!Pages_Built())
        return;
    if (!full && eoTasks->Data_Count() > 0)
        return;
    eoTasks->Sel_Store();
    eoTasks->Data_Clear(false);

    const CSettingsRef settings = ServiceSettings();
    const FolderItem folder =
        settings ? settings->Folder_Path(SettingsAddress::kPathTask) : FolderItem();
    if (modExtends::IsFolderOrVolume(folder)) {
        try {
            for (const QString& name : modFiles::Folder_EntryNames(folder)) {
                const FolderItem entry = folder.Child(name);
                if (entry.IsNull() || entry.IsFolder() || !IsIniName(name))
                    continue;
                eoTasks->Data_Add(name, name, -1, false);
                eoTasks->setEnabled(true);
                eoExecuteTask->setEnabled(true);
            }
        } catch (const std::exception&) {
            // The rows listed so far stay; the next refresh tries again.
        }
        eoTasks->Sel_Restore(Variant());
        // A refill that comes back to the chosen name raises no change, so the
        // store stays loaded; but after a switch of the configuration that name
        // stands for a file in another task folder, and the editors must write
        // that one.
        if (const auto* task = dynamic_cast<const CSettingsIni*>(eoSettings_Task.get());
            full && task && eoTasks->Data_Count() > 0 && task->File().Parent() != folder)
            Task_Settings_Load();
        return;
    }
    if (full) {
        const QString main = settings ? modFiles::Path_Full(settings->AsString(SettingsAddress::kPathMain)) : QString();
        modMsgBoxes::MsgBox_Error(QStringLiteral("Keine ausreichende Berechtigung!"),
                                  QStringLiteral("Bitte Schreibrechte für den Programmdatenordner (") + main +
                                      QStringLiteral(") überprüfen!"),
                                  nullptr);
    }
}

// ---- Configuration list ----------------------------------------------------------------------

void wndMainWindow::Load_Ini() {
    if (eoConfigs->Data_Count() > 0)
        return;
    QString name;
    const FolderItem file = modDivers::FolderItem_INIFile(name);
    if (file.IsNull()) {
        modMsgBoxes::MsgBox_Error(QStringLiteral("Keine ausreichende Berechtigung!"),
                                  QStringLiteral("Konfigurationsdatei konnte nicht geschrieben werden. Bitte "
                                                 "Schreibrechte im Programmordner überprüfen!"),
                                  nullptr);
        return;
    }
    const QString preselect = modExtends::Data_FileName(file);
    const FolderItem folder = file.Parent();
    if (folder.IsNull())
        return;
    eoConfigs->Data_Clear(false);
    for (const QString& entryName : modFiles::Folder_EntryNames(folder)) {
        const FolderItem entry = folder.Child(entryName);
        const QString itemName = modExtends::Data_FileName(entry);
        if (entry.IsNull() || entry.IsFolder() || !IsIniName(itemName))
            continue;
        eoConfigs->Data_Add(itemName, itemName, -1, false);
        // Selected also while the list is hidden: the service start names it.
        if (itemName == preselect)
            eoConfigs->Sel_Last();
        if (eoConfigs->Data_Count() > 1) {
            eoConfigs->show();
            eoConfigsLabel->show();
        }
    }
}

void wndMainWindow::lstConfigs_OnKeyChanged() {
    if (ebIsIniting)
        return;
    if (App* app = App::Instance())
        app->Init(eoConfigs->Data_Key(-1).StringValue());
    Init();
}

// ---- Links and buttons ------------------------------------------------------------------------

bool wndMainWindow::labSV_OnClick() {
    Settings_Editor_Call(QStringLiteral("sv"));
    return true;
}

void wndMainWindow::btnWiki_Action() {
    modSystem::Call_Wiki(App::WikiPageId());
}

void wndMainWindow::btnUpdate_Action() {
    eoRefreshTimer->stop();
    if (App* app = App::Instance())
        app->App_Update();
    // Whatever the wizard answers, the window goes on refreshing; only a
    // program that is really ending (a started setup) needs no timer.
    if (!ebQuitting && !QCoreApplication::closingDown())
        eoRefreshTimer->start();
}
