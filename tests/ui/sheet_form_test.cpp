// The test-sheet form's record and settings as a technician types them: dates that are none are
// refused beside the form, a calibration out of date is said in red, the encoder and the field
// pressure reach the document; and the point panel gives a leak's one-sided limit.
#include "sheets/document.h"
#include "ui/sheet_form.h"
#include "ui/sheet_point_panel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// The form announces its edits by signals, and the lambdas connected in Form() write them to
// m_document. A refused entry therefore shows as a document that did not change, and an accepted
// one as a document that did.
class SheetFormTest : public QObject
{
    Q_OBJECT

    sheets::SheetDocument m_document;

    // A form over m_document, shown, with every record and setting the window would take kept.
    std::unique_ptr<ui::SheetForm> Form()
    {
        auto form = std::make_unique<ui::SheetForm>(m_document);
        connect(form.get(), &ui::SheetForm::RecordEdited, this,
                [this](const sheets::Record& record) { m_document.record = record; });
        connect(form.get(), &ui::SheetForm::SettingsEdited, this,
                [this](const sheets::SheetDocument& next) { m_document = next; });
        // Two different methods: Show() is the form's own, show() is QWidget's and puts the window
        // on the screen.
        form->Show();
        form->show();
        form->activateWindow();
        // Keys go to the active window only, as at the bench.
        if (!QTest::qWaitForWindowActive(form.get())) {
            // A warning only. The test goes on, and if keys are then lost the log holds the likely
            // reason.
            qWarning("the form's window did not become active");
        }
        return form;
    }

    // Types as a user does: selecting everything makes the first key replace the old text, and Tab
    // moves the focus away, which makes a QLineEdit report that editing is finished. A failed
    // QVERIFY leaves only this helper, not the calling test.
    static void TypeInto(ui::SheetForm& form, const char* name, const QString& text)
    {
        auto* box = form.findChild<QLineEdit*>(QString::fromLatin1(name));
        QVERIFY(box != nullptr);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    }

    // A label that is missing or hidden gives an empty string, so comparing with QString() means
    // that nothing is being said.
    static QString RecordMessage(const ui::SheetForm& form)
    {
        const auto* label = form.findChild<QLabel*>(QStringLiteral("recordMessage"));
        return label != nullptr && label->isVisibleTo(&form) ? label->text() : QString();
    }

private Q_SLOTS:
    // Qt Test runs this before each test function. They all share one object, so without it a date
    // or kind would carry over.
    void init() { m_document = {}; }

    void aDateThatIsNoneIsRefusedAndTheLastDateKept()
    {
        m_document.record.date = "2024-05-02";
        auto form = Form();
        // There is no month 13. The second entry then shows that a good date is taken and the
        // message goes away.
        TypeInto(*form, "date", QStringLiteral("2025-13-45"));
        QCOMPARE(m_document.record.date, std::string("2024-05-02"));
        QVERIFY2(
            RecordMessage(*form).contains(QStringLiteral("The date \"2025-13-45\" is not a date")),
            qPrintable(RecordMessage(*form)));
        TypeInto(*form, "date", QStringLiteral("2025-12-31"));
        QCOMPARE(m_document.record.date, std::string("2025-12-31"));
        QCOMPARE(RecordMessage(*form), QString());
    }

    void aCalibrationDueBeforeTheTestIsSaidInRed()
    {
        m_document.record.date = "2024-05-02";
        auto form = Form();
        // Due two days before the test date. The value is still accepted: the message warns and
        // does not refuse.
        TypeInto(*form, "testSetDue", QStringLiteral("2024-04-30"));
        QCOMPARE(m_document.record.testSetDue, std::string("2024-04-30"));
        QVERIFY2(RecordMessage(*form).contains(QStringLiteral("calibration was due 2024-04-30")),
                 qPrintable(RecordMessage(*form)));
        const auto* label = form->findChild<QLabel*>(QStringLiteral("recordMessage"));
        QVERIFY(label->styleSheet().contains(QStringLiteral("color")));
    }

    void theEncoderAndTheFieldPressureReachTheDocument()
    {
        auto form = Form();
        auto* encoder = form->findChild<QCheckBox*>(QStringLiteral("encoder"));
        QVERIFY(encoder != nullptr && encoder->isChecked());
        QTest::mouseClick(encoder, Qt::LeftButton);
        QVERIFY(!m_document.altimeter.encoder);
        QVERIFY(sheets::FindSection(sheets::BuildSheet(m_document), sheets::Test::Encoder) ==
                nullptr);

        // The first form goes before the document is changed under it. The kind is set before the
        // second form is made, so that form starts as a leak sheet.
        form.reset();
        m_document.kind = sheets::SheetKind::Leak;
        m_document.leak.cabinDifferentialPsi = 8.6;
        auto leak = Form();
        TypeInto(*leak, "fieldPressure", QStringLiteral("29.5"));
        const auto* message = leak->findChild<QLabel*>(QStringLiteral("settingsMessage"));
        QVERIFY2(m_document.leak.fieldPressure == std::optional<double>(29.5),
                 qPrintable(message->text()));
    }

    void aLeakLimitIsAtMostNotPlusOrMinus()
    {
        sheets::SheetDocument document;
        document.kind = sheets::SheetKind::Leak;
        document.leak.cabinDifferentialPsi = 8.6;
        const sheets::Sheet sheet = sheets::GradedSheet(document);
        ui::SheetPointPanel panel;
        // The panel takes the key of the point to show, or nullopt for none; a row without a point
        // name has no key.
        panel.ShowPoint(sheet,
                        sheet.sections.front().rows.front().point.empty()
                            ? std::nullopt
                            : std::optional<sheets::ReadingKey>(sheets::ReadingKey{
                                  sheets::Test::Leak, sheet.sections.front().rows.front().point}));
        QString shown;
        // All labels are joined, so the check does not depend on which of them holds the limit.
        for (const QLabel* label : panel.findChildren<QLabel*>()) {
            shown += label->text() + QLatin1Char('\n');
        }
        QVERIFY2(shown.contains(QStringLiteral("Allowed at most 448.408")), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("\u00b1")), qPrintable(shown));
    }
};

// Makes the QApplication that widgets need and runs the private slots as tests. The .moc file is
// included because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(SheetFormTest)
#include "sheet_form_test.moc"
