// Every question the test-sheet window asks and every box it opens, behind one interface: the
// program answers with message boxes, file choosers and the print dialogs, tests with staged
// answers, so that no test ever waits on a modal box.
#pragma once

#include "ui/sheet_window/controller.h"

#include <QString>

#include <functional>
#include <optional>

class QPrinter;
class QWidget;

namespace ui {

enum class SaveAnswer
{
    Save,
    Discard,
    Cancel,
};

enum class RestoreAnswer
{
    Restore,
    Discard, // throw the recovered sheet away
    Later,   // keep it for another start
};

class SheetDialogs
{
public:
    virtual ~SheetDialogs() = default;
    // The sheet has changes that are not in its file.
    virtual SaveAnswer AskSaveChanges(const QString& text) = 0;
    // A change of setting would drop readings; true to go on.
    virtual bool AskDropReadings(const QString& text) = 0;
    // A reading far from its point: enter it as typed?
    virtual bool AskEnterFarReading(const QString& text) = 0;
    virtual RestoreAnswer OfferRestore(const QString& text) = 0;
    // The file changed on disk since this window read it; true to overwrite it all the same.
    virtual bool AskOverwrite(const QString& text) = 0;
    virtual void ShowError(const QString& text) = 0;
    virtual void ShowWarning(const QString& text) = 0;
    virtual void ShowInformation(const QString& text) = 0;
    // Signing a sheet, as text says; true to sign.
    virtual bool AskSign(const QString& text) = 0;
    // A line typed in answer to question; none when the user cancels.
    virtual std::optional<QString> AskText(const QString& question, const QString& initial) = 0;
    // Where the pressure controller is and how it may be driven; none when the user cancels.
    virtual std::optional<ControllerChoice> AskControllerChoice(const ControllerChoice& last) = 0;
    // An empty path when the user cancels.
    virtual QString ChooseOpenFile(const QString& folder) = 0;
    virtual QString ChooseSaveFile(const QString& suggested, const QString& filter) = 0;
    // The print dialog; false when cancelled.
    virtual bool SetUpPrinter(QPrinter& printer) = 0;
    // The print preview, which calls paint for each rendering it needs.
    virtual void Preview(QPrinter& printer, const std::function<void(QPrinter*)>& paint) = 0;
};

// Message boxes, file dialogs and the print dialogs, over parent.
class SystemSheetDialogs : public SheetDialogs
{
public:
    explicit SystemSheetDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }

    SaveAnswer AskSaveChanges(const QString& text) override;
    bool AskDropReadings(const QString& text) override;
    bool AskEnterFarReading(const QString& text) override;
    RestoreAnswer OfferRestore(const QString& text) override;
    bool AskOverwrite(const QString& text) override;
    void ShowError(const QString& text) override;
    void ShowWarning(const QString& text) override;
    void ShowInformation(const QString& text) override;
    bool AskSign(const QString& text) override;
    std::optional<QString> AskText(const QString& question, const QString& initial) override;
    std::optional<ControllerChoice> AskControllerChoice(const ControllerChoice& last) override;
    QString ChooseOpenFile(const QString& folder) override;
    QString ChooseSaveFile(const QString& suggested, const QString& filter) override;
    bool SetUpPrinter(QPrinter& printer) override;
    void Preview(QPrinter& printer, const std::function<void(QPrinter*)>& paint) override;

private:
    QWidget* m_parent;
};

// The filter of sheet files in the file dialogs.
QString SheetFileFilter();

} // namespace ui
