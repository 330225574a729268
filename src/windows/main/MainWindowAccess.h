#pragma once

#include <memory>

class CData;
class CSettings;
class lstPopup;
class QWidget;

// What other windows and dialogs may use of the main window. The task
// editors read and change the store of the chosen task file, the creation
// dialog refreshes the task list and chooses the new file, and the update
// wizard reads the term resolver. Nothing else of the window is theirs.
class infMainWindow {
public:
    virtual ~infMainWindow() = default;

    // The window itself (a parent for boxes).
    virtual QWidget* Window() = 0;
    // The term resolver made by the window's last start-up; never null once
    // the window has opened.
    virtual std::shared_ptr<CData> Data() const = 0;
    // The store of the task file chosen on the page "Eigenständige Aufgaben"
    // (a CSettingsIni, Windows-1252 with CR LF); null until a task is loaded.
    // The window never saves it: the task editors do.
    virtual std::shared_ptr<CSettings> Settings_Task() const = 0;
    // The pop-up of the task files (its rows: file name as caption and key).
    virtual lstPopup* lstTasks() const = 0;
    // Refreshes the input-file count and, when full is set or the task list is
    // empty, the task list.
    virtual void Data_Load(bool full) = 0;
};

namespace MainWindowAccess {
// The shared instance: the open main window, made (and opened) when none is.
infMainWindow* wndMainWindow();
// The open main window without making one; nullptr when none is open.
infMainWindow* Existing();
}  // namespace MainWindowAccess
