// The test-sheet window on a data folder of the test's own, every question it asks answered
// from a script, so that no test waits on a modal box.
#pragma once

#include "ui/sheet_files/store.h"
#include "ui/sheet_window/dialogs.h"
#include "ui/sheet_window/window.h"

#include <QPrinter>
#include <QStringList>

#include <functional>
#include <optional>

// Questions and messages are logged in asked under a prefix for their kind, then answered from the
// field of the same name. A test sets the fields before it acts and reads asked afterwards. The
// controller choice, the printer set-up and the choosers add nothing to asked, though the save
// chooser records its suggestion in suggested.
class StagedDialogs : public ui::SheetDialogs
{
public:
    ui::SaveAnswer AskSaveChanges(const QString& text) override
    {
        asked << QStringLiteral("save: ") + text;
        return saveAnswer;
    }
    bool AskDropReadings(const QString& text) override
    {
        asked << QStringLiteral("drop: ") + text;
        return dropAnswer;
    }
    bool AskEnterFarReading(const QString& text) override
    {
        asked << QStringLiteral("far: ") + text;
        return farAnswer;
    }
    ui::RestoreAnswer OfferRestore(const QString& text) override
    {
        asked << QStringLiteral("restore: ") + text;
        return restoreAnswer;
    }
    bool AskOverwrite(const QString& text) override
    {
        asked << QStringLiteral("overwrite: ") + text;
        return overwriteAnswer;
    }
    void ShowError(const QString& text) override { asked << QStringLiteral("error: ") + text; }
    void ShowWarning(const QString& text) override { asked << QStringLiteral("warning: ") + text; }
    void ShowInformation(const QString& text) override { asked << QStringLiteral("info: ") + text; }
    bool AskSign(const QString& text) override
    {
        asked << QStringLiteral("sign: ") + text;
        return signAnswer;
    }
    // Answers are used up from the front: with "A" and "B" queued, the first call returns "A", the
    // second "B" and the third cancels. The second argument is ignored.
    std::optional<QString> AskText(const QString& question, const QString&) override
    {
        asked << QStringLiteral("text: ") + question;
        if (textAnswers.isEmpty()) {
            return std::nullopt; // cancelled
        }
        return textAnswers.takeFirst();
    }
    std::optional<ui::ControllerChoice> AskControllerChoice(const ui::ControllerChoice&) override
    {
        return controllerChoice;
    }
    QString ChooseOpenFile(const QString&) override { return chosenPath; }
    QString ChooseSaveFile(const QString& suggestion, const QString&) override
    {
        suggested << suggestion;
        return chosenPath;
    }
    bool SetUpPrinter(QPrinter&) override { return false; }
    // Paints straight away on the printer it is given, so the drawing code runs before the call
    // returns.
    void Preview(QPrinter& printer, const std::function<void(QPrinter*)>& paint) override
    {
        paint(&printer);
    }

    // One list for all kinds, in the order of the calls, so a test can also check which question
    // came first.
    QStringList asked;
    QStringList suggested; // by the file chooser for saving
    ui::SaveAnswer saveAnswer = ui::SaveAnswer::Cancel;
    bool dropAnswer = false;
    bool farAnswer = false;
    ui::RestoreAnswer restoreAnswer = ui::RestoreAnswer::Later;
    bool overwriteAnswer = false;
    bool signAnswer = true;
    std::optional<ui::ControllerChoice> controllerChoice; // none cancels
    QStringList textAnswers;                              // in turn; none left cancels
    // Shared by the open and the save chooser, so a test that uses both must set it again in
    // between.
    QString chosenPath;
};

// One window on a data folder, with its scripted dialogs.
struct Bench
{
    explicit Bench(const QString& dataFolder) : store(dataFolder), window(dialogs, store) {}

    // Members are built in the order declared here, so dialogs and store exist before the window
    // is given them, and the window is destroyed first. The window must stay last.
    StagedDialogs dialogs;
    ui::SheetStore store;
    ui::SheetWindow window;
};
