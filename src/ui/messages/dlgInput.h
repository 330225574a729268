#pragma once

#include "ui/controls/infDialog.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>

class btnPushButton;
class edtField;
class labLabel;

// Asks the user for one line of text. Execute shows the dialog modally
// through modPVDialogs::Dialog_Show and answers whether the user confirmed
// with OK; only then the value receives the typed text, exactly as typed.
// Application's thread only.
class dlgInput final : public QDialog, public infDialog {
    Q_OBJECT
public:
    explicit dlgInput(QWidget* parent = nullptr);
    ~dlgInput() override;

    // value: in the proposed value, out the confirmed text (unchanged unless
    // true is answered). An empty title reads "Eingabe"; an empty prompt
    // "Eingabe"; a prompt not ending in ":" or "." gets a ":". A value of one
    // character is not selected (caret after it); any other is selected. With
    // a help page id the dialog is at least 400 wide and shows "&Hilfe",
    // which opens that wiki page while the dialog stays open. No parent: the
    // application's active window.
    static bool Execute(QString& value, const QString& title, const QString& prompt, QWidget* parent = nullptr,
                        const QString& helpPageId = QString());

    // The open instance, or a new one (built, not shown). Closing the window
    // discards it.
    static dlgInput* Instance();

    labLabel* labText() const { return eoLabText; }
    edtField* edtValue() const { return eoEdtValue; }
    btnPushButton* btnOk() const { return eoBtnOk; }
    btnPushButton* btnCancel() const { return eoBtnCancel; }
    btnPushButton* btnHelp() const { return eoBtnHelp; }

    void btnOk_Action();
    void btnCancel_Action();
    void btnHelp_Action();

    // infDialog: clears gbOK, answers 0 (always shown).
    qint64 Load() override;

    static bool gbOK();
    static QString gsValue();

    // Test seam: runs with the open dialog just before its modal show starts
    // (Execute's dialog is then on screen); an empty function removes it.
    static void SetShownHookForTests(std::function<void(dlgInput*)> hook);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _CreateControls0();

    labLabel* eoLabText = nullptr;
    edtField* eoEdtValue = nullptr;
    btnPushButton* eoBtnOk = nullptr;
    btnPushButton* eoBtnCancel = nullptr;
    btnPushButton* eoBtnHelp = nullptr;
};
