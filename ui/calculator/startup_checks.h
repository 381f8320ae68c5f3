// What start-up asks of its surroundings: whether another instance already runs, the system's
// decimal and digit-grouping symbols, the program's own name, and the modal refusal messages.
// AirCal's start-up reaches them only through StartupEnvironment, so tests can stage any of them.
#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace ui {

enum class MessageIcon
{
    None,
    Error,
};

class StartupEnvironment
{
public:
    virtual ~StartupEnvironment() = default;
    // True when an instance of this program already runs for this user.
    virtual bool OtherInstanceRunning() = 0;
    virtual QString DecimalSymbol() const = 0;
    virtual QString ThousandsSymbol() const = 0;
    // The executable's file name without its extension.
    virtual QString ExecutableName() const = 0;
    // A modal box with one OK button; returns when the user has closed it. An empty title
    // stands for the application's default title.
    virtual void ShowMessage(const QString& text, const QString& title, MessageIcon icon) = 0;
};

// The real surroundings: a lock file per user, the system locale's number symbols and QMessageBox.
class SystemStartupEnvironment : public StartupEnvironment
{
public:
    // The lock lies in the user's runtime directory.
    SystemStartupEnvironment();
    explicit SystemStartupEnvironment(const QString& lockDirectory);
    ~SystemStartupEnvironment() override;

    // Takes the lock on first call and holds it while this object lives; a lock left by an
    // instance that has died is taken over.
    bool OtherInstanceRunning() override;
    QString DecimalSymbol() const override;
    QString ThousandsSymbol() const override;
    QString ExecutableName() const override;
    void ShowMessage(const QString& text, const QString& title, MessageIcon icon) override;

private:
    QString m_lockDirectory;
    std::unique_ptr<QLockFile> m_lock;
    bool m_otherInstance = false;
};

} // namespace ui
