// The printed sheet as a reader gets it: `velmora-sheet --print-pdf` run on a sheet file, its PDF
// read back as text by pdftotext. Every page names the aircraft, the instrument's serial number
// and the date and says "page X of Y", what a controller applied is printed with the pressure to
// set, no word is broken across lines, a section's heading has its table's first rows below it
// and a table run on to a new page has its heading row there too; the window's Export PDF gives
// the same pages; a sheet file that cannot be read, or a PDF that cannot be written, is said with
// a status, and nothing is written.
#include "file_bytes.h"
#include "sheets/document.h"
#include "sheets/layout.h"
#include "sheets/set_points.h"
#include "sheets/sheet_file.h"
#include "ui/sheet_files/store.h"
#include "ui/sheet_window/dialogs.h"
#include "ui/sheet_window/window.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using sheets::Test;

const QString Program = QStringLiteral(VELMORA_SHEET_PROGRAM);

sheets::Record BenchRecord()
{
    sheets::Record record;
    record.aircraft = "N123AB";
    record.instrumentPart = "101-3345-02";
    record.instrumentSerial = "77812";
    record.testSet = "ADTS 505";
    record.testSetSerial = "S-19";
    record.testSetDue = "2025-01-31";
    record.technician = "J. Smith";
    record.certificate = "A&P 3344556";
    record.date = "2024-05-02";
    return record;
}

// A 50000 ft altimeter sheet read through, each reading 10 ft high (a second one 30 ft), the
// encoder read at many altitudes besides the scale test's, so that its table runs on to a new
// page.
sheets::SheetDocument ReadSheet()
{
    sheets::SheetDocument document;
    document.record = BenchRecord();
    document.setup.setUncertainty = 0.002; // two columns more: the widest tables
    document.altimeter.maxAltitudeFeet = 50000;
    for (const sheets::Section& section : sheets::BuildSheet(document).sections) {
        if (section.test == Test::Encoder) {
            continue;
        }
        for (const sheets::Row& row : section.rows) {
            sheets::EnteredReading& reading = document.readings[{section.test, row.point}];
            reading.first = section.test == Test::Baro ? *row.published + 10 : row.pointValue + 10;
            if (sheets::HasSecondReading(section.test)) {
                reading.second = row.pointValue + 30;
            }
        }
    }
    for (int feet = 500; feet <= 49500; feet += 1000) {
        document.readings[{Test::Encoder, sheets::PointText(feet)}] = {feet + 10.0, feet + 40.0};
    }
    // Set by a controller, each a little high: the scale-error table the widest of all.
    const sheets::Sheet built = sheets::BuildSheet(document);
    for (const sheets::Row& row : sheets::FindSection(built, Test::Scale)->rows) {
        const sheets::ReadingKey key{Test::Scale, row.point};
        document.applied[key] = {
            sheets::PressuresToSetOf(built, key)->staticPressure.shown + 0.0004, std::nullopt};
    }
    return document;
}

// An overspeed warning sheet whose narrow columns wrap a limit and a long note: a warning in
// time, one in time but inside the normal envelope, and one too late.
sheets::SheetDocument OverspeedSheet()
{
    sheets::SheetDocument document;
    document.kind = sheets::SheetKind::Overspeed;
    document.record = BenchRecord();
    document.overspeed.vmoKnots = 305;
    document.overspeed.mmo = 0.77;
    document.overspeed.altitudesFeet = {10000, 27700, 35000};
    document.readings[{Test::Overspeed, "10000"}].first = 310.5;
    document.readings[{Test::Overspeed, "27700"}].first = 305;
    document.readings[{Test::Overspeed, "35000"}].first = 264.5;
    return document;
}

// A vertical speed indicator climbing and descending against its table, a descent out of it.
sheets::SheetDocument VsiSheet()
{
    sheets::SheetDocument document;
    document.kind = sheets::SheetKind::Vsi;
    document.record = BenchRecord();
    document.vsi.ratesFeetPerMinute = {500, -500, 1000, -1000, 2000};
    document.vsi.tolerances = {{500, 100}, {1000, 200}, {2000, 300}};
    for (const auto& [rate, reading] : {std::pair{"500", 560.0},
                                        {"-500", -470.0},
                                        {"1000", 1150.0},
                                        {"-1000", -1210.0},
                                        {"2000", 2100.0}}) {
        document.readings[{Test::Vsi, rate}].first = reading;
    }
    return document;
}

struct Ran
{
    int status = -1;
    QString errors;
};

Ran PrintPdf(const QStringList& arguments)
{
    QProcess program;
    program.start(Program, QStringList{QStringLiteral("--print-pdf")} + arguments);
    Ran ran;
    if (program.waitForFinished(60000) && program.exitStatus() == QProcess::NormalExit) {
        ran.status = program.exitCode();
    }
    ran.errors = QString::fromLocal8Bit(program.readAllStandardError());
    return ran;
}

// The PDF's pages as pdftotext lays them out, one text per page.
QStringList PageTexts(const QString& pdf)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) {
        qWarning("pdftotext is missing: scripts/install-deps installs poppler-utils");
        return {};
    }
    QProcess reader;
    reader.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
        return {};
    }
    QStringList pages = QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty()) {
        pages.removeLast();
    }
    return pages;
}

// The words of a text, without the punctuation that may follow or enclose one.
QStringList Words(const QString& text)
{
    QStringList words;
    for (QString word :
         text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        static const QRegularExpression ends(QStringLiteral("^[(]+|[,.:;)]+$"));
        word.remove(ends);
        if (!word.isEmpty()) {
            words << word;
        }
    }
    return words;
}

// Every word the report may print: those of the laid-out sheet and of the page frame. A word
// broken across lines prints as pieces that are none of them.
QSet<QString> PrintableWords(const sheets::Sheet& sheet)
{
    const sheets::LaidSheet laid = sheets::LayOut(sheet);
    QStringList texts = {
        QString::fromStdString(sheets::FirstLine(laid)),
        QStringLiteral("Overall verdict Test conditions page of continued "
                       "Signature Name Certificate Date Warnings WARNING \u2022 chart "
                       "Aircraft Instrument serial number")};
    const auto add = [&](const std::string& text) { texts << QString::fromStdString(text); };
    for (const std::string& text : laid.alerts) {
        add(text);
    }
    for (const auto* lines : {&laid.record, &laid.conditions}) {
        for (const sheets::LaidLine& line : *lines) {
            add(line.label);
            add(line.text);
        }
    }
    for (const sheets::LaidSection& section : laid.sections) {
        add(section.title);
        add(section.procedure);
        add(section.emptyText);
        add(std::string(sheets::OverallWord(section.overall)));
        for (const sheets::LaidColumn& column : section.columns) {
            add(column.name);
            add(column.unit);
        }
        for (const sheets::LaidRow& row : section.rows) {
            for (const std::string& cell : row.cells) {
                add(cell);
            }
        }
    }
    for (const std::string& text : laid.warnings) {
        add(text);
    }
    for (const sheets::LaidSignature& signature : laid.signatures) {
        for (const std::string* text :
             {&signature.role, &signature.name, &signature.certificate, &signature.date}) {
            add(*text);
        }
    }
    QSet<QString> words;
    for (const QString& text : texts) {
        for (const QString& word : Words(text)) {
            words.insert(word);
        }
    }
    return words;
}

// The words of pages that are neither a word the sheet may print nor a figure: the pieces of a
// word broken across lines.
QStringList BrokenWords(const QStringList& pages, const sheets::Sheet& sheet)
{
    const QSet<QString> words = PrintableWords(sheet);
    static const QRegularExpression number(QStringLiteral("^[-+\u00b1]?[0-9][0-9.,]*%?$"));
    QStringList broken;
    for (const QString& page : pages) {
        for (const QString& word : Words(page)) {
            if (!words.contains(word) && !number.match(word).hasMatch()) {
                broken << word;
            }
        }
    }
    return broken;
}

// A line of a table's rows: its first word a figure.
bool IsRow(const QString& line)
{
    static const QRegularExpression figure(QStringLiteral("^\\s*-?[0-9][0-9.]*\\s"));
    return figure.match(line + QLatin1Char(' ')).hasMatch();
}

} // namespace

class SheetPrintTest : public QObject
{
    Q_OBJECT

private:
    QString FilePath(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_dir;
    sheets::SheetDocument m_document = ReadSheet();
    QString m_sheetFile;
    QStringList m_pages; // of the PDF --print-pdf wrote

private Q_SLOTS:
    void initTestCase()
    {
        m_sheetFile = FilePath("n123ab.velmora-sheet");
        QVERIFY(
            WriteBytes(m_sheetFile, QByteArray::fromStdString(sheets::WriteSheetFile(m_document))));
        const QString pdf = FilePath("n123ab.pdf");
        const Ran ran = PrintPdf({pdf, m_sheetFile});
        QVERIFY2(ran.status == 0, qPrintable(ran.errors));
        QVERIFY(Bytes(pdf).startsWith("%PDF"));
        m_pages = PageTexts(pdf);
        QVERIFY2(m_pages.size() >= 3, "pdftotext could not read the PDF");
    }

    void everyPageSaysWhoseSheetAndWhichPage()
    {
        for (qsizetype page = 0; page < m_pages.size(); ++page) {
            const QString& text = m_pages[page];
            QVERIFY2(
                text.contains(QStringLiteral("page %1 of %2").arg(page + 1).arg(m_pages.size())),
                qPrintable(text));
            for (const char* must :
                 {"Aircraft: N123AB", "Instrument serial number: 77812", "Date: 2024-05-02"}) {
                QVERIFY2(text.contains(QString::fromLatin1(must)), must);
            }
        }
    }

    void whatWasAppliedIsPrintedBesideThePressureToSet()
    {
        const QString pages = m_pages.join(QLatin1Char('\n'));
        QVERIFY2(pages.contains(QStringLiteral("Applied")), qPrintable(pages));
        // 0 ft: 29.9213 inHg to set, 29.9217 applied.
        static const QRegularExpression zero(
            QStringLiteral("\\n\\s*0\\s+29\\.9213\\s+29\\.9217\\s+0\\.0004\\s"));
        QVERIFY2(zero.match(pages).hasMatch(), qPrintable(pages));
    }

    void noWordIsBroken()
    {
        const QStringList broken = BrokenWords(m_pages, sheets::GradedSheet(m_document));
        QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("\"%1\" on the page is no word of "
                                                             "the sheet")
                                                  .arg(broken.join(QStringLiteral("\", \"")))));
    }

    // The overspeed warning and vertical speed sheets print as the others do: the running head
    // and the page count on their page, whole words in their narrow columns, and each row's
    // point with its verdict.
    void everyKindPrintsWholeWithItsHead_data()
    {
        QTest::addColumn<QByteArray>("sheetFile");
        QTest::newRow("overspeed")
            << QByteArray::fromStdString(sheets::WriteSheetFile(OverspeedSheet()));
        QTest::newRow("vsi") << QByteArray::fromStdString(sheets::WriteSheetFile(VsiSheet()));
    }

    void everyKindPrintsWholeWithItsHead()
    {
        QFETCH(QByteArray, sheetFile);
        const QString file = FilePath("kind.velmora-sheet");
        QVERIFY(WriteBytes(file, sheetFile));
        const QString pdf = FilePath("kind.pdf");
        const Ran ran = PrintPdf({pdf, file});
        QVERIFY2(ran.status == 0, qPrintable(ran.errors));
        const QStringList pages = PageTexts(pdf);
        QCOMPARE(pages.size(), 1);
        for (const char* must : {"Aircraft: N123AB", "Instrument serial number: 77812",
                                 "Date: 2024-05-02", "page 1 of 1"}) {
            QVERIFY2(pages[0].contains(QString::fromLatin1(must)), must);
        }
        const sheets::Sheet sheet =
            sheets::GradedSheet(sheets::ReadSheetFile(sheetFile.toStdString()));
        const QStringList broken = BrokenWords(pages, sheet);
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char(' '))));
        for (const sheets::Row& row : sheet.sections.front().rows) {
            const std::string verdict(sheets::VerdictWord(row.verdict));
            const QRegularExpression line(
                QStringLiteral("\\n\\s*%1\\s.*\\s%2\\b")
                    .arg(QRegularExpression::escape(QString::fromStdString(row.point)),
                         QString::fromStdString(verdict)));
            QVERIFY2(line.match(pages[0]).hasMatch(), row.point.c_str());
        }
    }

    void headingsStayWithTheirRowsAndContinuedTablesRepeatThem()
    {
        const sheets::LaidSheet laid = sheets::LayOut(sheets::GradedSheet(m_document));
        qsizetype continued = 0;
        for (const QString& page : m_pages) {
            const QStringList lines = page.split(QLatin1Char('\n'));
            // A table's rows on any page come below its heading row, whose Verdict column every
            // table has.
            qsizetype headingRow = -1;
            for (qsizetype at = 0; at < lines.size(); ++at) {
                if (lines[at].contains(QStringLiteral("Verdict"))) {
                    headingRow = at;
                }
                if (IsRow(lines[at])) {
                    QVERIFY2(headingRow >= 0, qPrintable(lines[at]));
                }
                continued += lines[at].contains(QStringLiteral(", continued")) ? 1 : 0;
            }
            // A section's heading has its heading row and its first rows on the same page.
            for (const sheets::LaidSection& section : laid.sections) {
                const QString title = QString::fromStdString(section.title);
                for (qsizetype at = 0; at < lines.size(); ++at) {
                    const QString line = lines[at].trimmed();
                    if (!line.startsWith(title) || line.contains(QStringLiteral(", continued")) ||
                        section.rows.empty()) {
                        continue;
                    }
                    qsizetype rows = 0;
                    bool headed = false;
                    for (qsizetype below = at + 1; below < lines.size(); ++below) {
                        headed = headed || lines[below].contains(QStringLiteral("Verdict"));
                        rows += headed && IsRow(lines[below]) ? 1 : 0;
                    }
                    QVERIFY2(rows >= std::min<qsizetype>(3, qsizetype(section.rows.size())),
                             qPrintable(title));
                }
            }
        }
        QVERIFY2(continued > 0, "no table ran on to a new page: the check above proved nothing");
    }

    void theWindowExportsTheSamePages()
    {
        class NoDialogs : public ui::SheetDialogs
        {
        public:
            ui::SaveAnswer AskSaveChanges(const QString&) override
            {
                return ui::SaveAnswer::Cancel;
            }
            bool AskDropReadings(const QString&) override { return false; }
            bool AskEnterFarReading(const QString&) override { return false; }
            ui::RestoreAnswer OfferRestore(const QString&) override
            {
                return ui::RestoreAnswer::Later;
            }
            bool AskOverwrite(const QString&) override { return false; }
            void ShowError(const QString& text) override { QFAIL(qPrintable(text)); }
            void ShowWarning(const QString&) override {}
            void ShowInformation(const QString&) override {}
            bool AskSign(const QString&) override { return false; }
            std::optional<ui::ControllerChoice>
            AskControllerChoice(const ui::ControllerChoice&) override
            {
                return std::nullopt;
            }
            std::optional<QString> AskText(const QString&, const QString&) override
            {
                return std::nullopt;
            }
            QString ChooseOpenFile(const QString&) override { return {}; }
            QString ChooseSaveFile(const QString&, const QString&) override { return {}; }
            bool SetUpPrinter(QPrinter&) override { return false; }
            void Preview(QPrinter&, const std::function<void(QPrinter*)>&) override {}
        } dialogs;
        ui::SheetStore store(FilePath("data"));
        ui::SheetWindow window(dialogs, store);
        QVERIFY(window.OpenFile(m_sheetFile));
        const QString pdf = FilePath("exported.pdf");
        QVERIFY(window.ExportPdf(pdf));
        QCOMPARE(PageTexts(pdf), m_pages);
    }

    void aFileThatCannotBeReadOrWrittenIsSaid_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("said");
        const auto files = [](const char* out, const char* sheet) {
            return QStringList{QString::fromLatin1(out), QString::fromLatin1(sheet)};
        };
        QTest::newRow("no sheet file")
            << QStringList{QStringLiteral("out.pdf")} << 2
            << QStringList{QStringLiteral("usage: velmora-sheet --print-pdf OUT.pdf SHEET-FILE")};
        QTest::newRow("missing") << files("out.pdf", "missing.velmora-sheet") << 1
                                 << QStringList{QStringLiteral("velmora-sheet: cannot read \""),
                                                QStringLiteral("missing.velmora-sheet\": ")};
        QTest::newRow("not a sheet")
            << files("out.pdf", "damaged.velmora-sheet") << 1
            << QStringList{QStringLiteral("damaged.velmora-sheet\": the file is not JSON")};
        QTest::newRow("no such folder")
            << files("nowhere/out.pdf", "good.velmora-sheet") << 1
            << QStringList{QStringLiteral("velmora-sheet: cannot write \""),
                           QStringLiteral("nowhere/out.pdf\": ")};
        QTest::newRow("onto the sheet itself")
            << files("good.velmora-sheet", "good.velmora-sheet") << 1
            << QStringList{QStringLiteral("good.velmora-sheet\" is the sheet file \""),
                           QStringLiteral("\" itself")};
    }

    void aFileThatCannotBeReadOrWrittenIsSaid()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QStringList, said);
        const QByteArray good = QByteArray::fromStdString(sheets::WriteSheetFile(m_document));
        QVERIFY(WriteBytes(FilePath("good.velmora-sheet"), good));
        QVERIFY(WriteBytes(FilePath("damaged.velmora-sheet"), good.left(100)));
        for (QString& argument : arguments) {
            argument = m_dir.filePath(argument);
        }
        const Ran ran = PrintPdf(arguments);
        QCOMPARE(ran.status, status);
        for (const QString& part : said) {
            QVERIFY2(ran.errors.contains(part), qPrintable(ran.errors));
        }
        QVERIFY(!QFile::exists(FilePath("out.pdf")));
        QCOMPARE(Bytes(FilePath("good.velmora-sheet")), good);
    }
};

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    SheetPrintTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "sheet_print_test.moc"
