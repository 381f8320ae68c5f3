// The test-sheet form's record and settings as a technician types them: dates that are none are
// refused beside the form, a calibration out of date is said in red, the encoder and the field
// pressure reach the document, a new pressure unit takes the applied pressures along; the point
// panel gives a leak's one-sided limit; and the tables show applied pressures as figures.
#include "sheets/calculator_figures.h"
#include "sheets/document.h"
#include "sheets/setting_fields.h"
#include "sheets/sheet_session.h"
#include "ui/sheet_window/form.h"
#include "ui/sheet_window/point_panel.h"
#include "ui/sheet_window/tables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// Edits make a round trip here: the form signals them, the lambdas in Form() hand them to
// m_session, and the session's document is copied back to m_document. The tests set up m_document
// before calling Form() and read the results from it afterwards.
class SheetFormTest : public QObject
{
    Q_OBJECT

    sheets::SheetDocument m_document;
    // Needs no reset between tests, because Form() loads m_document into it each time.
    sheets::SheetSession m_session;

    // A form over a session of m_document, shown, with every record and setting the window
    // would take kept, and m_document following the session.
    std::unique_ptr<ui::SheetForm> Form()
    {
        // Loaded before the form is made, so that the form starts from this test's document and
        // not from the one before.
        m_session.Load(m_document);
        auto form = std::make_unique<ui::SheetForm>(m_session);
        connect(form.get(), &ui::SheetForm::RecordEdited, this,
                [this](const sheets::Record& record) {
                    // The session's document is copied back whole, so m_document holds what the
                    // session made of the edit.
                    m_session.SetRecord(record);
                    m_document = m_session.Document();
                });
        connect(form.get(), &ui::SheetForm::SettingsEdited, this,
                [this](const sheets::SettingsChange& change) {
                    // One change may alter more than the setting it names: a new pressure unit
                    // also converts the applied pressures. Copying the edited field alone would
                    // miss that.
                    m_session.ApplySettings(change);
                    m_document = m_session.Document();
                });
        form->Show();
        form->show();
        form->activateWindow();
        // Keys go to the active window only, as at the bench.
        if (!QTest::qWaitForWindowActive(form.get())) {
            qWarning("the form's window did not become active");
        }
        return form;
    }

    // The box is found by its object name, so renaming one in the form breaks the tests that type
    // into it. Tab takes the focus away, and that is when a QLineEdit reports the end of editing.
    static void TypeInto(ui::SheetForm& form, const char* name, const QString& text)
    {
        auto* box = form.findChild<QLineEdit*>(QString::fromLatin1(name));
        QVERIFY(box != nullptr);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    }

    // isVisibleTo asks whether the label would show when the form does, so the answer does not
    // depend on the form being on the screen.
    static QString RecordMessage(const ui::SheetForm& form)
    {
        const auto* label = form.findChild<QLabel*>(QStringLiteral("recordMessage"));
        return label != nullptr && label->isVisibleTo(&form) ? label->text() : QString();
    }

private Q_SLOTS:
    void init() { m_document = {}; }

    // Every setting has its box, labelled as the reports and the command line name it; the form
    // shows each and takes it back as it was, so that leaving a box unchanged changes nothing.
    void everySettingHasABoxThatShowsAndTakesIt()
    {
        // Every text box must have something to show, since an empty one fails below. The braces
        // fill members by position, so a member added or moved in one of these structs changes
        // what the figures mean here.
        sheets::SheetDocument& d = m_document;
        d.setup.pressureUnit = sheets::PressureUnit::Hpa;
        d.setup.headHeightFeet = -2.5;
        d.setup.hoseTemperatureCelsius = 21.5;
        d.setup.setUncertainty = 0.03;
        d.altimeter.maxAltitudeFeet = 25000;
        d.altimeter.baroRange = sheets::BaroRange{28.5, 30.9};
        d.altimeter.encoder = false;
        d.leak = {500, 3000, 8.6, 1000.5, 2, 10, 40};
        d.airspeed = {{60, 120.5}, 10000, {{0, 3}, {100, 4.5}}};
        d.overspeed = {305, 0.77, {10000, 35000}, 250, 0.7};
        d.vsi = {{500, -500}, 3000, {{500, 100}, {1000, 200}}};
        auto form = Form();
        // Made after Form(), so it counts only the signals sent from here on.
        QSignalSpy edited(form.get(), &ui::SheetForm::SettingsEdited);
        const auto* message = form->findChild<QLabel*>(QStringLiteral("settingsMessage"));
        // Driven by the table of settings and not by a list in the test: a setting added there
        // without a box of the same name fails here.
        for (const sheets::SettingField& field : sheets::SettingFields()) {
            auto* box = form->findChild<QWidget*>(QString::fromLatin1(field.name));
            QVERIFY2(box != nullptr, field.name.data());
            QVERIFY(box->accessibleName().startsWith(QString::fromUtf8(field.label)));
            // Only text boxes can lose something by being shown and read back. The pressure unit
            // and the encoder have other kinds of box and are looked at after the loop.
            if (auto* line = qobject_cast<QLineEdit*>(box)) {
                QVERIFY2(!line->text().isEmpty(), field.name.data());
                // Sends the signal a box gives when the user leaves it, without typing anything.
                // The form then has to read back its own text.
                Q_EMIT line->editingFinished();
                // A message here would mean that the form refuses text it wrote itself.
                QVERIFY2(message->isHidden(), qPrintable(message->text()));
            }
        }
        // The text must give back the very value it was made from. Had a box shown 120.5 as 121,
        // leaving it would have been taken for an edit.
        QCOMPARE(edited.count(), 0);
        QCOMPARE(form->findChild<QComboBox*>(QStringLiteral("pressureUnit"))->currentText(),
                 QStringLiteral("h.Pa"));
        QVERIFY(!form->findChild<QCheckBox*>(QStringLiteral("encoder"))->isChecked());
    }

    void aDateThatIsNoneIsRefusedAndTheLastDateKept()
    {
        m_document.record.date = "2024-05-02";
        auto form = Form();
        // The text has the right shape but no such month or day, so the refusal rests on the
        // calendar and not on the pattern alone.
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
        TypeInto(*form, "testSetDue", QStringLiteral("2024-04-30"));
        QCOMPARE(m_document.record.testSetDue, std::string("2024-04-30"));
        QVERIFY2(RecordMessage(*form).contains(QStringLiteral("calibration was due 2024-04-30")),
                 qPrintable(RecordMessage(*form)));
        const auto* label = form->findChild<QLabel*>(QStringLiteral("recordMessage"));
        // Only the presence of a colour is checked, not which one.
        QVERIFY(label->styleSheet().contains(QStringLiteral("color")));
    }

    void theEncoderAndTheFieldPressureReachTheDocument()
    {
        auto form = Form();
        auto* encoder = form->findChild<QCheckBox*>(QStringLiteral("encoder"));
        // The encoder is on in a new document, so the one click below turns it off.
        QVERIFY(encoder != nullptr && encoder->isChecked());
        QTest::mouseClick(encoder, Qt::LeftButton);
        QVERIFY(!m_document.altimeter.encoder);
        QVERIFY(sheets::FindSection(sheets::BuildSheet(m_document), sheets::Test::Encoder) ==
                nullptr);

        // The old form goes first, as Form() loads the same session again for the second one.
        form.reset();
        m_document.kind = sheets::SheetKind::Leak;
        m_document.leak.cabinDifferentialPsi = 8.6;
        auto leak = Form();
        TypeInto(*leak, "fieldPressure", QStringLiteral("29.5"));
        const auto* message = leak->findChild<QLabel*>(QStringLiteral("settingsMessage"));
        // Compared as an optional, so a pressure that was never set fails the check and does not
        // throw. The form's own message is printed, as it would tell why the entry was refused.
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
        // The first row of the leak sheet is shown by its key; a row without a point name would
        // give nullopt, which selects no point.
        panel.ShowPoint(sheet,
                        sheet.sections.front().rows.front().point.empty()
                            ? std::nullopt
                            : std::optional<sheets::ReadingKey>(sheets::ReadingKey{
                                  sheets::Test::Leak, sheet.sections.front().rows.front().point}));
        QString shown;
        // The wording is looked for in all labels together, so the panel may be laid out anew
        // without breaking the test.
        for (const QLabel* label : panel.findChildren<QLabel*>()) {
            shown += label->text() + QLatin1Char('\n');
        }
        QVERIFY2(shown.contains(QStringLiteral("Allowed at most 448.408")), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("\u00b1")), qPrintable(shown));
    }

    void aNewPressureUnitTakesItsFiguresAlong()
    {
        // The same key puts the applied pressure in and finds it again, so the change of unit must
        // keep the keys and convert only the figures.
        const sheets::ReadingKey key{sheets::Test::Scale, "0"};
        m_document.applied = {{key, {30.0, {}}}};
        m_document.setup.setUncertainty = 0.003;
        auto form = Form();
        auto* unit = form->findChild<QComboBox*>(QStringLiteral("pressureUnit"));
        QVERIFY(unit != nullptr);
        const sheets::PressureUnit hPa = sheets::PressureUnitNamed("hPa").value();
        // IndexOf gives the unit's place in the list, so the box must hold the units in that same
        // order. Setting the index from code sends currentIndexChanged but not activated; a form
        // that listened to activated alone would miss it.
        unit->setCurrentIndex(sheets::IndexOf(hPa));
        QCOMPARE(m_document.setup.pressureUnit, hPa);
        // 30 inHg by the units' definitions: 30 * 33.8638866667 hPa.
        QVERIFY2(qAbs(m_document.applied.at(key).staticPressure - 1015.9166) < 1e-6,
                 qPrintable(QString::number(m_document.applied.at(key).staticPressure, 'f', 6)));
        // And the set uncertainty the box holds in the old unit: 0.003 inHg.
        QVERIFY(m_document.setup.setUncertainty.has_value());
        // 0.003 inHg becomes about 0.10159166 hPa. The tight tolerance shows that the full value
        // is kept: rounded to 0.1016 it would be off by some 0.000008 and fail.
        QVERIFY2(qAbs(*m_document.setup.setUncertainty - 0.003 * 33.8638866667) < 1e-9,
                 qPrintable(QString::number(*m_document.setup.setUncertainty, 'f', 9)));
    }

    void theTablesShowAppliedPressuresAsFiguresNotReadings()
    {
        // The two sheets below come from one document and differ only in the applied pressure, so
        // any difference between their tables is due to it.
        m_document.altimeter.maxAltitudeFeet = 2000;
        const sheets::Sheet plain = sheets::GradedSheet(m_document);
        m_document.applied = {{{sheets::Test::Scale, "0"}, {29.9216, {}}}};
        const sheets::Sheet driven = sheets::GradedSheet(m_document);

        ui::SheetTables tables;
        tables.Rebuild(plain, {});
        // Kept from the sheet without applied pressures, to be compared once the tables have been
        // rebuilt with them.
        const std::vector<ui::ReadingSlot> slots = tables.Slots();
        // The first applied pressure brings columns that only new tables have.
        QVERIFY(tables.Refresh(plain));
        // Refresh fills the existing tables and returns true, or returns false when the sheet
        // needs other columns. The caller must then call Rebuild, after which the same sheet
        // refreshes well.
        QVERIFY(!tables.Refresh(driven));

        tables.Rebuild(driven, {});
        QVERIFY(tables.Refresh(driven));
        QVERIFY(tables.Slots() == slots); // nothing more to type, nor in another order
        QTableWidget* table = tables.TableOf(sheets::Test::Scale);
        QVERIFY(table != nullptr);
        QStringList shown;
        for (int c = 0; c < table->columnCount(); ++c) {
            // Columns are found by their heading, so the test does not depend on where in the
            // table they stand.
            if (!table->horizontalHeaderItem(c)->text().startsWith(QStringLiteral("Applied"))) {
                continue;
            }
            // Row 1 is 0 ft, where 29.9213 inHg is to be set.
            shown << table->item(1, c)->text();
            // Every row is looked at, including those with no applied pressure: an editable cell
            // here would be a place to type that Slots does not list.
            for (int r = 0; r < table->rowCount(); ++r) {
                QVERIFY(!(table->item(r, c)->flags() & Qt::ItemIsEditable));
            }
        }
        // The pressure that was applied, then how far it is from the one to be set: 29.9216 -
        // 29.9213 = 0.0003. No other column may have a heading that starts with "Applied".
        QCOMPARE(shown, (QStringList{QStringLiteral("29.9216"), QStringLiteral("0.0003")}));
        // Confirms that row 1 is the 0 ft point, on which the figures above rely.
        QCOMPARE(table->item(1, 0)->text(), QStringLiteral("0"));
    }
};

// Runs the private slots as tests under a QApplication, without which no widget can be made. The
// .moc include below it supplies the meta-object code for a Q_OBJECT class declared in a source
// file.
QTEST_MAIN(SheetFormTest)
#include "form_test.moc"
