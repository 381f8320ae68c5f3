// The real program's instance lock across a crash: velmora started offscreen with a runtime
// directory of its own, killed outright while it holds the lock, and started again. The second
// start must take the lock over rather than refuse as a second instance. The waits are
// generous; nothing here is timed.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

constexpr int StartWait = 60'000;

// The process id the lock file names, or 0 while there is none.
qint64 LockHolder(const QString& lockPath)
{
    QFile lock(lockPath);
    if (!lock.open(QIODevice::ReadOnly)) {
        return 0;
    }
    return lock.readLine().trimmed().toLongLong();
}

} // namespace

class InstanceLockTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_runtime;

    void Start(QProcess& program)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        // The program runs only with "." and "," as its number symbols.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(VELMORA_PROGRAM), {});
        QVERIFY(program.waitForStarted(StartWait));
    }

private Q_SLOTS:
    void lockOfKilledInstanceIsTakenOverAtNextStart()
    {
        QVERIFY(m_runtime.isValid());
        const QString lockPath = m_runtime.filePath(QStringLiteral("velmora.lock"));

        QProcess first;
        Start(first);
        QTRY_COMPARE_WITH_TIMEOUT(LockHolder(lockPath), first.processId(), StartWait);
        ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished(StartWait));
        QCOMPARE(first.exitStatus(), QProcess::CrashExit);
        QVERIFY(QFile::exists(lockPath)); // left behind by the killed instance

        QProcess second;
        Start(second);
        QTRY_COMPARE_WITH_TIMEOUT(LockHolder(lockPath), second.processId(), StartWait);
        // A refused start would leave the lock naming the killed instance; this one runs on.
        QCOMPARE(second.state(), QProcess::Running);
        second.terminate();
        QVERIFY(second.waitForFinished(StartWait));
    }
};

QTEST_GUILESS_MAIN(InstanceLockTest)
#include "instance_lock_test.moc"
