// What each window's part of the soak does to it, and what must hold after every action.
#include "soak_harness.h"

namespace soak_harness {

// Builds the main window's Part and runs none of it: the actions and the check are called later,
// with the Soak passed in. The helper lambdas are therefore stored or captured by copy, since a
// reference to them would dangle once this function returns. The window always counts as present.
Part MainWindowPart()
{
    Part part;
    part.present = [](Soak&) { return true; };
    auto typeInBox = [](Soak& soak) {
        soak.Activate(&soak.Main());
        // The range is one wider than the parameter boxes, so that the increment box gets its
        // turn: with six parameters, 0 to 5 choose Parm0 to Parm5 and 6 chooses incr.
        const int index = soak.Below(core::ParamCount + 1);
        TypeInto(soak, index < core::ParamCount
                           ? Parm(soak, index)
                           : Named<QLineEdit>(&soak.Main(), QStringLiteral("incr")));
    };
    // Makes a fresh random choice at each call by joining a direction and an index, for example
    // SSpinUp and 3 to SSpinUp3. An action that needs the same button twice must keep the returned
    // pointer.
    auto stepButton = [](Soak& soak) {
        return Named<QPushButton>(&soak.Main(), QStringLiteral("%1%2").arg(
                                                    soak.OneIn(2) ? QStringLiteral("SSpinUp")
                                                                  : QStringLiteral("SSpinDwn"),
                                                    QString::number(soak.Below(core::ParamCount))));
    };
    part.actions = {
        {"type into a main box", 30, typeInBox},
        {"keys in the main window", 15,
         [](Soak& soak) {
             soak.Activate(&soak.Main());
             PressKeys(soak);
         }},
        {"click a step button", 10,
         [stepButton](Soak& soak) {
             soak.Activate(&soak.Main());
             QTest::mouseClick(stepButton(soak), Qt::LeftButton);
         }},
        {"hold a step button", 6,
         [stepButton](Soak& soak) {
             soak.Activate(&soak.Main());
             // The button is looked up once and kept, because a second call would probably return
             // another one. The release would then miss the pressed button, which would stay held
             // into the following actions.
             QPushButton* button = stepButton(soak);
             // Any mouse button holds a step button.
             const Qt::MouseButton mouse = soak.OneIn(4) ? Qt::RightButton : Qt::LeftButton;
             QTest::mousePress(button, mouse);
             // Holds the button for 0 to 2000 milliseconds. qWait keeps the event loop running, so
             // timers go on firing during the hold; a plain sleep would stop them.
             QTest::qWait(soak.Below(2001));
             QTest::mouseRelease(button, mouse);
         }},
        {"click a unit label", 10,
         [](Soak& soak) {
             soak.Activate(&soak.Main());
             // The label is looked up inside Frame1 and not in the whole window, because an open
             // delta window is a child of the main one and has labels of the same names.
             QFrame* frame = Named<QFrame>(&soak.Main(), QStringLiteral("Frame1"));
             QTest::mouseClick(
                 Named<QLabel>(frame,
                               QStringLiteral("labunit%1").arg(soak.Below(core::CategoryCount))),
                 Qt::LeftButton);
         }},
        {"click the Mach button", 5,
         [](Soak& soak) {
             soak.Activate(&soak.Main());
             QTest::mouseClick(Named<QPushButton>(&soak.Main(), QStringLiteral("Command1")),
                               Qt::LeftButton);
         }},
        {"click DeltaCal", 4,
         [](Soak& soak) {
             soak.Activate(&soak.Main());
             QTest::mouseClick(Named<QPushButton>(&soak.Main(), QStringLiteral("Command2")),
                               Qt::LeftButton);
         }},
    };
    // Looks at each parameter box in two ways: its text must not count as not a number, and it
    // must have one of the two forms the window leaves in a box. The box in use is passed over.
    part.check = [](Soak& soak) {
        for (int i = 0; i < core::ParamCount; ++i) {
            QLineEdit* box = Parm(soak, i);
            // The box being typed into holds what was typed until it is left.
            if (box == soak.Main().focusWidget()) {
                // A window's own focusWidget still names its box while another window is active,
                // so half-typed text is also passed over after an action elsewhere.
                continue;
            }
            const QString text = box->text();
            if (NotANumber(text)) {
                soak.Fail(QStringLiteral("Parm%1 shows \"%2\"").arg(i).arg(text));
            }
            // A unit click leaves the boxes it does not recompute in plain number text.
            const std::string plain = text.toStdString();
            // A text of seven characters, such as "29.9213", passes on its length alone. One of
            // another length passes only if parsing it and writing the number again gives exactly
            // the same text, so stray blanks or surplus zeros that the number text would not have
            // are reported.
            if (text.size() != 7 && core::NumberText(core::ParseNumber(plain)) != plain) {
                soak.Fail(
                    QStringLiteral("Parm%1 holds \"%2\", not seven characters").arg(i).arg(text));
            }
        }
    };
    return part;
}

// Builds the delta window's Part. Its actions and its check use the pointer from Delta() without
// testing it, so they may be called only while present returns true.
Part DeltaWindowPart()
{
    Part part;
    part.present = [](Soak& soak) { return soak.Delta() != nullptr; };
    auto input = [](Soak& soak) {
        return Named<QLineEdit>(soak.Delta(),
                                soak.OneIn(2) ? QStringLiteral("feet1") : QStringLiteral("Knots1"));
    };
    part.actions = {
        {"type a delta step", 15,
         [input](Soak& soak) {
             soak.Activate(soak.Delta());
             TypeInto(soak, input(soak));
         }},
        {"keys in the delta window", 8,
         [](Soak& soak) {
             soak.Activate(soak.Delta());
             PressKeys(soak);
         }},
        {"type a refused delta step", 4,
         [](Soak& soak) {
             soak.Activate(soak.Delta());
             QLineEdit* feet1 = Named<QLineEdit>(soak.Delta(), QStringLiteral("feet1"));
             // The click is meant to bring the focus. If feet1 does not get it, the action ends
             // before a refusal is expected, so a step that could not be entered is not reported
             // as one without a message.
             QTest::mouseClick(feet1, Qt::LeftButton);
             if (!feet1->hasFocus()) {
                 return;
             }
             // Selects the old text, so that the digits replace it. Typed into the existing text
             // they would form some other number.
             QTest::keyClick(feet1, Qt::Key_A, Qt::ControlModifier);
             // Beyond the largest altitude step in every altitude unit.
             QTest::keyClicks(feet1, QStringLiteral("20000"));
             // The count is taken before Enter and must be exactly one higher afterwards: from 4
             // it has to reach 5, and both 4 and 6 fail. The refusal is expected just around the
             // Enter key, so one that comes at another moment is not covered by it.
             const int before = soak.RefusalsSeen();
             soak.ExpectRefusal(true);
             QTest::keyClick(feet1, Qt::Key_Return);
             soak.ExpectRefusal(false);
             if (soak.RefusalsSeen() != before + 1) {
                 soak.Fail(QStringLiteral("a refused step showed no \"Not Correct Value\""));
             }
         }},
        {"close the delta window", 3, [](Soak& soak) { soak.Delta()->close(); }},
    };
    part.check = [](Soak& soak) {
        // The boxes feet1 and Knots1 are left out because the actions type into them, and they may
        // rightly hold junk.
        for (const char* name : {"feet0", "feet2", "Knots0", "Knots2"}) {
            const QString text = Named<QLineEdit>(soak.Delta(), QString::fromLatin1(name))->text();
            if (NotANumber(text)) {
                soak.Fail(QStringLiteral("%1 shows \"%2\"").arg(QString::fromLatin1(name), text));
            }
        }
    };
    return part;
}

// Types text into a setting box of the sheet window and leaves it with Enter, when the box is
// in view (each kind shows its own settings).
void TypeSetting(Soak& soak, const QString& name, const QString& text)
{
    soak.Activate(&soak.Sheet());
    auto* box = Named<QLineEdit>(&soak.Sheet(), name);
    // Being hidden is an ordinary case here, not a failure: the caller picks a setting without
    // knowing which kind the sheet has, and the action then does nothing.
    if (box == nullptr || !box->isVisible()) {
        return;
    }
    box->setFocus();
    // Selects the whole content first, so that the typed text replaces the old setting and is not
    // inserted into it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    TypeText(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// A sheet command by its shortcut; an error is expected only when the file it opens is missing.
void SheetShortcut(Soak& soak, QKeySequence::StandardKey command, bool errorExpected)
{
    soak.Activate(&soak.Sheet());
    // The expectation covers this one key sequence and is withdrawn straight after it, so that an
    // error in a later action is not excused by it.
    soak.SheetDialogs().ExpectError(errorExpected);
    // The standard key is turned into the keys of the running platform, so no key combination is
    // fixed here.
    QTest::keySequence(&soak.Sheet(), QKeySequence(command));
    soak.SheetDialogs().ExpectError(false);
}

// Builds the sheet window's Part. The sheet is reached by reference and exists even when it is not
// shown, so presence here means being visible, unlike the delta window, where it means a pointer
// that is not null.
Part SheetWindowPart()
{
    Part part;
    part.present = [](Soak& soak) { return soak.Sheet().isVisible(); };
    part.actions = {
        {"type a reading", 30,
         [](Soak& soak) {
             soak.Activate(&soak.Sheet());
             ui::SheetTables* tables = soak.Sheet().Tables();
             const auto& slots = tables->Slots();
             // The order of the two tests matters: an empty list ends the action before a random
             // index into it is drawn. A slot that refuses the focus ends it as well.
             if (slots.empty() ||
                 !tables->FocusSlot(
                     slots[static_cast<std::size_t>(soak.Below(static_cast<int>(slots.size())))])) {
                 return;
             }
             QWidget* focused = QApplication::focusWidget();
             if (focused == nullptr) {
                 return;
             }
             // Mostly a reading near a test point, at times junk.
             const QString text =
                 soak.OneIn(4) ? soak.RandomText() : QString::number(soak.Below(52001) - 1000);
             // The number lies between -1000 and 51000, as Below(52001) gives 0 to 52000 before
             // 1000 is taken off, so values below zero are tried too.
             TypeText(focused, text);
             // Typing into a table cell can open an editor that takes the focus, so the focus
             // widget is asked for again. The closing key has to reach that editor to end the
             // entry; the first widget serves when nothing has the focus.
             QWidget* editor = QApplication::focusWidget();
             QTest::keyClick(editor != nullptr ? editor : focused,
                             soak.OneIn(3) ? Qt::Key_Tab : Qt::Key_Return);
         }},
        {"keys in the sheet window", 8,
         [](Soak& soak) {
             soak.Activate(&soak.Sheet());
             PressKeys(soak);
         }},
        {"type a maximum altitude", 3,
         [](Soak& soak) {
             // Besides numbers the list has "abc" and an empty text, so the box also meets input
             // that is no number at all.
             static const QStringList texts = {QStringLiteral("2000"),  QStringLiteral("8000"),
                                               QStringLiteral("20000"), QStringLiteral("35000"),
                                               QStringLiteral("50000"), QStringLiteral("60000"),
                                               QStringLiteral("abc"),   QStringLiteral("")};
             TypeSetting(soak, QStringLiteral("maxAltitude"),
                         texts[soak.Below(static_cast<int>(texts.size()))]);
         }},
        {"type a head height", 2,
         [](Soak& soak) {
             // Three times in four this is a whole number from -20 to 20, so negative heights and
             // zero come up as well.
             TypeSetting(soak, QStringLiteral("headHeight"),
                         soak.OneIn(4) ? soak.RandomText() : QString::number(soak.Below(41) - 20));
         }},
        {"type a record field", 2,
         [](Soak& soak) {
             static const QStringList names = {QStringLiteral("aircraft"),
                                               QStringLiteral("instrumentPart"),
                                               QStringLiteral("technician")};
             TypeSetting(soak, names[soak.Below(static_cast<int>(names.size()))],
                         soak.RandomText());
         }},
        {"choose a pressure unit or kind", 3,
         [](Soak& soak) {
             soak.Activate(&soak.Sheet());
             auto* combo =
                 Named<QComboBox>(&soak.Sheet(), soak.OneIn(3) ? QStringLiteral("kind")
                                                               : QStringLiteral("pressureUnit"));
             // The arrow key moves the choice by one entry and changes nothing at the end of the
             // list, so this action may leave the sheet as it was.
             combo->setFocus();
             QTest::keyClick(combo, soak.OneIn(2) ? Qt::Key_Down : Qt::Key_Up);
         }},
        {"save the sheet", 3, [](Soak& soak) { SheetShortcut(soak, QKeySequence::Save, false); }},
        {"open the sheet file", 2,
         [](Soak& soak) {
             SheetShortcut(soak, QKeySequence::Open, !QFile::exists(soak.SheetFile()));
         }},
        {"open a damaged sheet file", 1,
         [](Soak& soak) {
             QFile damaged(soak.DamagedFile());
             // Opening for writing alone empties the file, so each round starts from fresh random
             // content. If it cannot be opened the action stops, since there would be nothing new
             // to refuse.
             if (!damaged.open(QIODevice::WriteOnly)) {
                 soak.Fail(QStringLiteral("cannot write the damaged file"));
                 return;
             }
             damaged.write(soak.RandomText().toUtf8());
             damaged.close();
             // This is a copy and not a reference; a reference would follow the change and the
             // comparison below could never find a difference.
             const sheets::SheetDocument before = soak.Sheet().Document();
             soak.SheetDialogs().ExpectError(true);
             const bool opened = soak.Sheet().OpenFile(soak.DamagedFile());
             const bool told = soak.SheetDialogs().ErrorsSeen() > 0;
             soak.SheetDialogs().ExpectError(false);
             // The file counts as taken if OpenFile says so or if the document differs at all,
             // which also catches a load that fails halfway. A proper refusal leaves the document
             // equal and shows an error.
             if (opened || !(soak.Sheet().Document() == before)) {
                 soak.Fail(QStringLiteral("a damaged sheet file was taken"));
             } else if (!told) {
                 soak.Fail(QStringLiteral("a damaged sheet file was refused without a word"));
             }
         }},
        {"start a new sheet", 1, [](Soak& soak) { SheetShortcut(soak, QKeySequence::New, false); }},
    };
    part.check = [](Soak& soak) {
        // Goes through every table under the sheet window, whatever its name, so a table added
        // later is checked too. Cells without an item are passed over.
        for (const QTableWidget* table : soak.Sheet().findChildren<QTableWidget*>()) {
            for (int row = 0; row < table->rowCount(); ++row) {
                for (int column = 0; column < table->columnCount(); ++column) {
                    const QTableWidgetItem* item = table->item(row, column);
                    // A reading cell holds what was typed, junk included.
                    if (item != nullptr && !item->flags().testFlag(Qt::ItemIsEditable) &&
                        NotANumber(item->text())) {
                        soak.Fail(QStringLiteral("a sheet cell shows \"%1\"").arg(item->text()));
                    }
                }
            }
        }
        const QString verdict =
            Named<QLabel>(&soak.Sheet(), QStringLiteral("overallVerdict"))->text();
        // Only the end of the label is compared, so words may stand before the verdict, but an
        // empty label or any other ending fails.
        if (!verdict.endsWith(QStringLiteral("PASS")) &&
            !verdict.endsWith(QStringLiteral("FAIL")) &&
            !verdict.endsWith(QStringLiteral("INCOMPLETE"))) {
            soak.Fail(QStringLiteral("the overall verdict reads \"%1\"").arg(verdict));
        }
        const QString pressure =
            Named<QLabel>(&soak.Sheet(), QStringLiteral("pressureToSet"))->text();
        if (NotANumber(pressure)) {
            soak.Fail(QStringLiteral("the pressure to set reads \"%1\"").arg(pressure));
        }
    };
    return part;
}

} // namespace soak_harness
