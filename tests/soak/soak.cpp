// The soak: the calculator's windows and the test-sheet window driven with random input for
// SOAK_MINUTES (default 10) on the offscreen platform, the way a user's hands would: keys (junk,
// long texts, Enter, Tab), clicks and presses of up to 2 s on the step buttons, unit clicks, the
// Mach button, the delta window opened, typed into with steps it refuses, and closed; readings,
// settings, New, Save and Open in the sheet window. After every action the boxes must hold what
// a box may hold and no dialog may be open that the action did not call for; at the end the
// resident memory may not have grown by more than 2 MiB since the first minute.
//
// SOAK_SEED repeats a run's sequence of actions (the seed is printed at the start). How many
// timer ticks a held step button gets still follows the clock, so a repeated run may differ in
// the last digit of a stepped box.
//
// Each window brings its actions and its checks (MainWindowPart, DeltaWindowPart,
// SheetWindowPart); another window joins the soak with a part of its own in Parts().
#include "soak_harness.h"

#include <QtTest>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using namespace soak_harness;

std::vector<Part> Parts()
{
    return {MainWindowPart(), DeltaWindowPart(), SheetWindowPart()};
}

double SoakMinutes()
{
    bool given = false;
    const double minutes = qEnvironmentVariable("SOAK_MINUTES").toDouble(&given);
    return given && minutes > 0.0 ? minutes : 10.0;
}

std::uint64_t SeedFromEnvironment()
{
    bool given = false;
    const qulonglong seed = qEnvironmentVariable("SOAK_SEED").toULongLong(&given);
    return given ? seed : std::random_device{}();
}

} // namespace

class SoakTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void randomInputKeepsBoxesSaneAndMemoryFlat()
    {
        const double minutes = SoakMinutes();
        const std::uint64_t seed = SeedFromEnvironment();
        qInfo().noquote() << QStringLiteral("soak: SOAK_SEED=") + QString::number(seed) << "for"
                          << minutes << "minutes";

        Soak soak(seed);
        QVERIFY(soak.Started());
        soak.Main().show();
        soak.Sheet().show();
        soak.Activate(&soak.Main());
        soak.Run(Parts(), static_cast<std::int64_t>(minutes * 60'000.0));
        soak.Report();

        for (const QString& fault : soak.Faults()) {
            qWarning().noquote() << "soak:" << fault;
        }
        QVERIFY2(soak.Faults().isEmpty(), qPrintable(soak.Faults().value(0)));
        if (const auto growth = soak.GrowthAfterFirstMinute()) {
            QVERIFY2(*growth <= MostGrowthBytes,
                     qPrintable(QStringLiteral("resident memory grew by %1 after the first minute")
                                    .arg(Mebibytes(*growth))));
        }
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Qt Test ends any test function after 5 minutes unless told otherwise; the soak runs its
    // minutes and then some for the last action and the report.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT")) {
        const double milliseconds = (SoakMinutes() + 5.0) * 60'000.0;
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(static_cast<qint64>(milliseconds)));
    }
    QApplication application(argc, argv);
    SoakTest test;
    // Qt's offscreen platform warns on every window of the three that it cannot size; without a
    // cap of 0 those warnings would use up Qt Test's 2000 and silence the soak's own report.
    std::vector<char*> arguments(argv, argv + argc);
    char maxWarnings[] = "-maxwarnings";
    char none[] = "0";
    arguments.push_back(maxWarnings);
    arguments.push_back(none);
    return QTest::qExec(&test, static_cast<int>(arguments.size()), arguments.data());
}

#include "soak.moc"
