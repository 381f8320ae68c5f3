// The test-sheet window's records: signing keeps the sheet as it stands and closes it to
// typing, a correction supersedes the record it starts from, the histories and the due list
// show what the archive holds, and an archive that cannot be used is a message, never a
// signature lost or half made. The archive is an SQLite file in the test's own folder.
#include "core/version.h"
#include "records/archive.h"
#include "records/signing.h"
#include "sheets/sheet_file.h"
#include "staged_dialogs.h"
#include "ui/printing/verdict_colours.h"
#include "ui/sheet_window/form.h"
#include "ui/sheet_window/records_view.h"
#include "ui/sheet_window/tables.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A leak sheet read through: the same altitude at the start and at the end, so it passes.
sheets::SheetDocument FinishedLeak(const std::string& aircraft, const std::string& serial)
{
    sheets::SheetDocument document;
    document.kind = sheets::SheetKind::Leak;
    document.record.aircraft = aircraft;
    document.record.instrumentSerial = serial;
    document.record.certificate = "A&P 3456789";
    document.record.date = QDate::currentDate().toString(Qt::ISODate).toStdString();
    for (const sheets::Section& section : sheets::BuildSheet(document).sections) {
        for (const sheets::Row& row : section.rows) {
            sheets::EnteredReading& reading = document.readings[{section.test, row.point}];
            reading.first = row.pointValue;
            if (sheets::HasSecondReading(section.test)) {
                reading.second = row.pointValue;
            }
        }
    }
    return document;
}

// A leak test of aircraft and serial, signed on date: passing, or failing by a loss of 1000 ft.
records::Signing Signed(const std::string& aircraft, const std::string& serial, const QDate& date,
                        bool passes = true)
{
    sheets::SheetDocument document = FinishedLeak(aircraft, serial);
    document.record.date = date.toString(Qt::ISODate).toStdString();
    if (!passes) {
        for (auto& [key, reading] : document.readings) {
            reading.second = *reading.first - 1000;
        }
    }
    return records::SigningOf(sheets::WriteSheetFile(document), "J. Smith");
}

// The PDF's text as pdftotext reads it; empty without pdftotext.
QString PdfText(const QString& pdf)
{
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"),
                 {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(reader.readAllStandardOutput());
}

// The cells of a column, a comma between them.
QString Column(const QTableWidget* table, int column)
{
    QStringList cells;
    for (int row = 0; row < table->rowCount(); ++row) {
        cells << table->item(row, column)->text();
    }
    return cells.join(QLatin1Char(','));
}

} // namespace

class SheetRecordsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;

    QString ArchivePath() const { return m_folder.filePath(QStringLiteral("records.sqlite")); }
    std::unique_ptr<records::Archive> Archive() const
    {
        return records::OpenArchive(ArchivePath().toStdString(), true);
    }
    // A window whose archive is this test's, with document open in it from a file.
    std::unique_ptr<Bench> Open(const sheets::SheetDocument& document)
    {
        auto bench = std::make_unique<Bench>(m_folder.filePath(QStringLiteral("data")));
        bench->store.SetArchiveSetting(ArchivePath());
        const QString path = m_folder.filePath(QStringLiteral("sheet.velmora-sheet"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QByteArray::fromStdString(sheets::WriteSheetFile(document)));
        file.close();
        bench->window.OpenFile(path);
        return bench;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_folder.isValid());
        QFile::remove(ArchivePath());
    }

    void signingKeepsTheSheetAsItStandsAndClosesItToTyping()
    {
        const std::unique_ptr<Bench> bench = Open(FinishedLeak("N123AB", "4471"));
        ui::SheetWindow& window = bench->window;
        QCOMPARE(window.Session().Graded().overall, sheets::Overall::Pass);
        bench->dialogs.textAnswers << QStringLiteral("J. Smith"); // the sheet names no one
        QVERIFY(window.SignAndArchive());

        const std::optional<records::StoredRecord> stored = Archive()->Find(1);
        QVERIFY(stored.has_value());
        QCOMPARE(stored->key.verdict, std::string("PASS"));
        QCOMPARE(stored->key.technician, std::string("J. Smith"));
        QCOMPARE(sheets::ReadSheetFile(stored->sheetFile), window.Document());
        QCOMPARE(window.SignedRecord(), std::optional<std::int64_t>(1));
        QVERIFY(window.windowTitle().contains(QStringLiteral("(signed, record 1)")));
        // What the technician notes down to check the archive against later.
        QVERIFY(bench->dialogs.asked.last().contains(QString::fromStdString(stored->chainHash)));

        // Nothing typed reaches the signed sheet, and the record is not signed twice.
        const sheets::SheetDocument signedDocument = window.Document();
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const ui::ReadingSlot slot = window.Tables()->Slots().front();
        QVERIFY(window.Tables()->FocusSlot(slot));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1234"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(window.Document().readings, signedDocument.readings);
        QVERIFY(!window.SignAndArchive());
        QVERIFY(bench->dialogs.asked.last().contains(QStringLiteral("signed already")));
        QCOMPARE(Archive()->Head().lastId, std::int64_t{1});
    }

    void whatCannotBeSignedStaysOutOfTheArchive_data()
    {
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("signAnswer");
        QTest::addColumn<QString>("said");
        QTest::newRow("incomplete") << false << QStringList{QStringLiteral("J. Smith")} << true
                                    << QStringLiteral("INCOMPLETE");
        QTest::newRow("no technician given") << true << QStringList{} << true << QString();
        QTest::newRow("signature declined")
            << true << QStringList{QStringLiteral("J. Smith")} << false << QString();
    }
    void whatCannotBeSignedStaysOutOfTheArchive()
    {
        QFETCH(bool, finished);
        QFETCH(QStringList, answers);
        QFETCH(bool, signAnswer);
        QFETCH(QString, said);
        sheets::SheetDocument document = FinishedLeak("N123AB", "4471");
        if (!finished) {
            document.readings.clear();
        }
        const std::unique_ptr<Bench> bench = Open(document);
        bench->dialogs.textAnswers = answers;
        bench->dialogs.signAnswer = signAnswer;
        QVERIFY(!bench->window.SignAndArchive());
        if (!said.isEmpty()) {
            QVERIFY(bench->dialogs.asked.last().startsWith(QStringLiteral("error: ")));
            QVERIFY(bench->dialogs.asked.last().contains(said));
        }
        QVERIFY(!bench->window.SignedRecord());
        QCOMPARE(Archive()->Head().lastId, std::int64_t{0});
    }

    void aCorrectionSupersedesTheRecordItStartsFrom()
    {
        sheets::SheetDocument document = FinishedLeak("N123AB", "4471");
        document.record.technician = "J. Smith";
        const std::unique_ptr<Bench> bench = Open(document);
        ui::SheetWindow& window = bench->window;
        QVERIFY(window.SignAndArchive());
        QVERIFY(window.CorrectSigned());
        QVERIFY(!window.SignedRecord());
        QCOMPARE(window.Corrects(), std::optional<std::int64_t>(1));
        QVERIFY(window.windowTitle().contains(QStringLiteral("(correcting record 1)")));
        QCOMPARE(window.Document().readings, document.readings); // it starts from all of it

        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const ui::ReadingSlot last = window.Tables()->Slots().back();
        QVERIFY(window.Tables()->FocusSlot(last));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1010"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        bench->dialogs.textAnswers << QStringLiteral("end reading mistyped");
        QVERIFY(window.SignAndArchive());
        const std::optional<records::StoredRecord> correction = Archive()->Find(2);
        QVERIFY(correction.has_value());
        QCOMPARE(correction->supersedes, std::optional<std::int64_t>(1));
        QCOMPARE(correction->reason, std::string("end reading mistyped"));
        QCOMPARE(Archive()->SupersededBy(1), std::optional<std::int64_t>(2));
        QVERIFY(!window.Corrects());
        // What it changed was said before it was signed.
        const QStringList signQuestions =
            bench->dialogs.asked.filter(QStringLiteral("sign: "), Qt::CaseSensitive);
        QVERIFY(!signQuestions.isEmpty());
        QVERIFY2(signQuestions.last().contains(QStringLiteral("What it changes against record 1")),
                 qPrintable(signQuestions.last()));
        QVERIFY2(signQuestions.last().contains(
                     QStringLiteral("Static system leak, 1000: At end (feet): 1000 -> ")),
                 qPrintable(signQuestions.last()));

        // Printed or exported from the window, the signed correction is the record, as the
        // archive keeps it: it failed, so nothing on it approves it for service.
        const QString htmlPath = m_folder.filePath(QStringLiteral("record-2.html"));
        QVERIFY(window.ExportHtml(htmlPath));
        QFile htmlFile(htmlPath);
        QVERIFY(htmlFile.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(htmlFile.readAll());
        QVERIFY(html.contains(QString::fromStdString(correction->chainHash)));
        QVERIFY(html.contains(QStringLiteral("Changes against record 1")));
        QVERIFY(html.contains(QStringLiteral("does not support return to service")));
        QVERIFY(!html.contains(QStringLiteral("Approved for return to service")));
        const QString pdf = m_folder.filePath(QStringLiteral("record-2.pdf"));
        QVERIFY(window.ExportPdf(pdf));
        const QString printed = PdfText(pdf);
        if (printed.isEmpty()) {
            QSKIP("pdftotext is missing: scripts/install-deps installs poppler-utils");
        }
        QVERIFY2(printed.contains(QStringLiteral("Record 2, signed ")), qPrintable(printed));
        QVERIFY(printed.contains(QStringLiteral("Chain head at signing ") +
                                 QString::fromStdString(correction->chainHash)));
        QVERIFY(printed.contains(QStringLiteral("Changes against record 1")));
        QVERIFY(printed.contains(QStringLiteral("page 1 of ")));
        QVERIFY(printed.contains(QStringLiteral("does not support return to service")));
        QVERIFY(!printed.contains(QStringLiteral("Approved for return to service")));
    }

    void theHistoriesAndTheDueListShowTheArchive()
    {
        const QDate today = QDate::currentDate();
        {
            const std::unique_ptr<records::Archive> archive = Archive();
            archive->Append(Signed("N123AB", "4471", today.addMonths(-25))); // 1: overdue
            archive->Append(Signed("N123AB", "5001", today.addMonths(-23))); // 2: due soon
            archive->Append(Signed("N77", "4471", today.addMonths(-1)));     // 3: not yet due
            records::Signing correction = Signed("N123AB", "5001", today.addMonths(-23));
            correction.supersedes = 2;
            correction.reason = "serial mistyped";
            archive->Append(correction);                                         // 4
            archive->Append(Signed("N123AB", "6000", today.addMonths(-30)));     // 5
            archive->Append(Signed("N123AB", "6000", today.addDays(-2), false)); // 6: failed
        }
        const std::unique_ptr<Bench> bench = Open(FinishedLeak("N123AB", "4471"));
        ui::SheetWindow& window = bench->window;

        window.ShowAircraftHistory();
        const ui::SheetRecordsView* view = window.RecordsView();
        QVERIFY(view != nullptr && view->isVisible());
        QCOMPARE(Column(view->Table(), 0), QStringLiteral("1,2,4,5,6"));
        const QString program = QStringLiteral("velmora ") + QString::fromLatin1(core::VersionText);
        QCOMPARE(Column(view->Table(), 9),
                 QStringList({program, program, program, program, program}).join(QLatin1Char(',')));
        QCOMPARE(Column(view->Table(), 10),
                 QStringLiteral("standing,superseded by record 4,corrects record 2: serial "
                                "mistyped; standing,,standing: FAILED, not returned to service"));

        window.ShowInstrumentHistory();
        QCOMPARE(Column(view->Table(), 0), QStringLiteral("1,3"));

        // The failed first, then the overdue: a failure is never hidden behind an older pass.
        window.ShowDueSoon();
        QCOMPARE(Column(view->Table(), 5), QStringLiteral("6,1,4"));
        QCOMPARE(Column(view->Table(), 8),
                 QStringLiteral("FAILED, not returned to service,OVERDUE,due"));
        QCOMPARE(view->Table()->item(0, 8)->foreground().color(), ui::FailText);

        window.ShowAircraftStatus();
        QVERIFY(
            view->windowTitle().startsWith(QStringLiteral("Standing status of aircraft N123AB")));
        QCOMPARE(Column(view->Table(), 4), QStringLiteral("6,1,4"));
        QCOMPARE(Column(view->Table(), 11),
                 QStringLiteral(",,record 4 corrects record 2 (serial mistyped)"));

        // A record opened from the list shows in the window, read-only.
        window.ShowDueSoon();
        view->Table()->selectRow(2);
        view->findChild<QPushButton*>(QStringLiteral("openRecord"))->click();
        QCOMPARE(window.SignedRecord(), std::optional<std::int64_t>(4));
        QCOMPARE(window.Document().record.instrumentSerial, std::string("5001"));
        QVERIFY(!window.IsModified());
    }

    // An overspeed warning test names no instrument and a vertical speed indicator tested loose
    // no aircraft: the window signs both, and the aircraft's status and the instrument's history
    // name each kind.
    void everyKindIsSignedAndListedUnderItsName()
    {
        sheets::SheetDocument overspeed = FinishedLeak("N123AB", "");
        overspeed.kind = sheets::SheetKind::Overspeed;
        overspeed.overspeed.vmoKnots = 305;
        overspeed.overspeed.mmo = 0.77;
        overspeed.overspeed.altitudesFeet = {10000};
        overspeed.readings = {{{sheets::Test::Overspeed, "10000"}, {310.0, std::nullopt}}};
        sheets::SheetDocument vsi = FinishedLeak("", "7001");
        vsi.kind = sheets::SheetKind::Vsi;
        vsi.vsi.ratesFeetPerMinute = {1000};
        vsi.vsi.tolerances = {{500, 200}};
        vsi.readings = {{{sheets::Test::Vsi, "1000"}, {1150.0, std::nullopt}}};
        Archive()->Append(Signed("N123AB", "4471", QDate::currentDate()));
        for (const sheets::SheetDocument& document : {vsi, overspeed}) {
            const std::unique_ptr<Bench> bench = Open(document);
            bench->dialogs.textAnswers << QStringLiteral("J. Smith");
            QVERIFY2(bench->window.SignAndArchive(), qPrintable(bench->dialogs.asked.last()));
            if (document.kind == sheets::SheetKind::Vsi) {
                bench->window.ShowInstrumentHistory();
                QCOMPARE(Column(bench->window.RecordsView()->Table(), 2), QStringLiteral("vsi"));
                continue;
            }
            bench->window.ShowAircraftStatus();
            const ui::SheetRecordsView* view = bench->window.RecordsView();
            QCOMPARE(Column(view->Table(), 0), QStringLiteral("overspeed,leak"));
            QCOMPARE(Column(view->Table(), 5), QStringLiteral("PASS,PASS"));
        }
    }

    void aTestSetPastItsCalibrationIsSignedWithTheReasonAsked()
    {
        sheets::SheetDocument document = FinishedLeak("N123AB", "4471");
        document.record.testSetDue = "2000-01-01";
        const std::unique_ptr<Bench> bench = Open(document);
        bench->dialogs.textAnswers << QStringLiteral("J. Smith") << QString();
        QVERIFY(!bench->window.SignAndArchive()); // no reason given: not signed
        QCOMPARE(Archive()->Head().lastId, std::int64_t{0});
        bench->dialogs.textAnswers << QStringLiteral("J. Smith")
                                   << QStringLiteral("the only set in the shop");
        QVERIFY(bench->window.SignAndArchive());
        QCOMPARE(Archive()->Find(1)->testSetOverdueReason, std::string("the only set in the shop"));
    }

    void anAlteredRecordIsMarkedInTheWindow()
    {
        const QDate today = QDate::currentDate();
        Archive()->Append(Signed("N123AB", "4471", today.addMonths(-23), false));
        QVERIFY(QProcess::execute(
                    QStringLiteral("sqlite3"),
                    {ArchivePath(), QStringLiteral("DROP TRIGGER records_never_updated; UPDATE "
                                                   "records SET verdict = 'PASS'")}) == 0);
        const std::unique_ptr<Bench> bench = Open(FinishedLeak("N123AB", "4471"));
        ui::SheetWindow& window = bench->window;
        window.ShowDueSoon();
        QCOMPARE(Column(window.RecordsView()->Table(), 8), QStringLiteral("ALTERED (reads due)"));
        window.ShowAircraftHistory();
        QCOMPARE(Column(window.RecordsView()->Table(), 6), QStringLiteral("ALTERED (reads PASS)"));
        window.ShowAircraftStatus();
        QCOMPARE(Column(window.RecordsView()->Table(), 5), QStringLiteral("ALTERED (reads PASS)"));
        QVERIFY(window.OpenRecord(1));
        QVERIFY(bench->dialogs.asked.last().contains(QStringLiteral("ALTERED: record 1")));
    }

    void anArchiveThatCannotBeUsedIsAMessage()
    {
        QFile damaged(ArchivePath());
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(4096, 'x'));
        damaged.close();
        const std::unique_ptr<Bench> bench = Open(FinishedLeak("N123AB", "4471"));
        bench->dialogs.textAnswers << QStringLiteral("J. Smith");
        QVERIFY(!bench->window.SignAndArchive());
        QVERIFY(bench->dialogs.asked.last().startsWith(QStringLiteral("error: The sheet is not "
                                                                      "signed: ")));
        QVERIFY(!bench->window.SignedRecord());
        QVERIFY(!bench->window.OpenRecord(1));
        bench->window.ShowDueSoon();
        QVERIFY(bench->dialogs.asked.last().startsWith(QStringLiteral("error: The archive cannot "
                                                                      "be read: ")));
        // Nothing lost, and the sheet still open to work on.
        QCOMPARE(bench->window.Document().readings, FinishedLeak("N123AB", "4471").readings);
        QVERIFY(bench->window.findChild<ui::SheetForm*>()->isEnabled());
    }

    void theArchiveSettingKeepsNoPassword()
    {
        const std::unique_ptr<Bench> bench = Open(FinishedLeak("N123AB", "4471"));
        const QString kept = QDir(bench->store.DataFolder()).filePath(QStringLiteral("archive"));
        for (const auto& [typed, said] : std::vector<std::pair<QString, QString>>{
                 {QStringLiteral("postgresql://bench:s3cret@shop/records"),
                  QStringLiteral("~/.pgpass")},
                 {QStringLiteral("PostgreSQL://bench:s3cret@shop/records"),
                  QStringLiteral("~/.pgpass")},
                 {QStringLiteral("host=shop user=bench password=s3cret"),
                  QStringLiteral("~/.pgpass")},
                 {QStringLiteral("postgresql:/bench:s3cret@shop/records"),
                  QStringLiteral("neither an SQLite file nor a PostgreSQL database")}}) {
            bench->dialogs.textAnswers << typed;
            bench->window.ChooseArchive();
            QVERIFY2(bench->dialogs.asked.last().contains(said), qPrintable(typed));
            QVERIFY(!bench->dialogs.asked.last().contains(QStringLiteral("s3cret")));
            QCOMPARE(bench->store.ArchiveSetting(), ArchivePath());
            QFile setting(kept);
            QVERIFY(setting.open(QIODevice::ReadOnly));
            QVERIFY(!setting.readAll().contains("s3cret"));
        }

        bench->dialogs.textAnswers << QStringLiteral("postgresql://bench@shop/records");
        bench->window.ChooseArchive();
        QCOMPARE(bench->window.Archive().Location(),
                 QStringLiteral("postgresql://bench@shop/records"));
    }
};

QTEST_MAIN(SheetRecordsTest)
#include "window_records_test.moc"
