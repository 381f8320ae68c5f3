#include "ui/calculator/startup_checks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QMessageBox>
#include <QStandardPaths>

namespace ui {

namespace {

QString UserLockDirectory()
{
    QString directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (directory.isEmpty()) {
        directory = QDir::tempPath();
    }
    return directory;
}

} // namespace

SystemStartupEnvironment::SystemStartupEnvironment() : m_lockDirectory(UserLockDirectory()) {}

SystemStartupEnvironment::SystemStartupEnvironment(const QString& lockDirectory)
    : m_lockDirectory(lockDirectory)
{}

SystemStartupEnvironment::~SystemStartupEnvironment() = default;

bool SystemStartupEnvironment::OtherInstanceRunning()
{
    if (m_lock) {
        return m_otherInstance;
    }
    const QString path = QDir(m_lockDirectory).filePath(ExecutableName() + QStringLiteral(".lock"));
    m_lock = std::make_unique<QLockFile>(path);
    // A running instance may hold the lock for days; only the death of its process frees it.
    m_lock->setStaleLockTime(0);
    // Only a lock that another live process holds means a second instance: when the lock cannot
    // be written at all, the check cannot tell, and refusing would keep the user from working.
    m_otherInstance = !m_lock->tryLock(0) && m_lock->error() == QLockFile::LockFailedError;
    return m_otherInstance;
}

QString SystemStartupEnvironment::DecimalSymbol() const
{
    return QLocale::system().decimalPoint();
}

QString SystemStartupEnvironment::ThousandsSymbol() const
{
    return QLocale::system().groupSeparator();
}

QString SystemStartupEnvironment::ExecutableName() const
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void SystemStartupEnvironment::ShowMessage(const QString& text, const QString& title,
                                           MessageIcon icon)
{
    QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    title.isEmpty() ? QCoreApplication::applicationName() : title, text,
                    QMessageBox::Ok);
    box.exec();
}

} // namespace ui
