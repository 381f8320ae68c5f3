/*
 * Puts the test-sheet window's questions to the user through Qt's modal dialogs and turns each
 * outcome into a plain value that the caller can branch on. The functions keep nothing between
 * calls; what they share is m_parent, read afresh at each call, so a new parent holds from the
 * next box on. A question dismissed without a choice comes back as the cautious answer: Cancel,
 * Later, false, none or an empty path. The controller form is the one dialog that checks what was
 * typed before it closes, with RateTyped reading its number boxes and RateText filling them.
 */
#include "ui/sheet_window/dialogs.h"

#include "controller/controller.h"
#include "sheets/readings.h"
#include "ui/sheet_files/names.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>

namespace ui {

// Qt splits the filter at the two semicolons, so this gives two choices. With a suffix of ".abc"
// the text would be "Test sheets (*.abc);;All files (*)", and the first entry is the one
// preselected.
QString SheetFileFilter()
{
    return QStringLiteral("Test sheets (*") + SheetSuffix + QStringLiteral(");;All files (*)");
}

SaveAnswer SystemSheetDialogs::AskSaveChanges(const QString& text)
{
    // Save is the default button, so a plain Enter keeps the changes.
    const auto answer = QMessageBox::warning(
        m_parent, SheetProgramTitle, text,
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    // Escape or closing the box counts as Cancel in Qt, so the last branch means "stay" and never
    // "throw away".
    return answer == QMessageBox::Save      ? SaveAnswer::Save
           : answer == QMessageBox::Discard ? SaveAnswer::Discard
                                            : SaveAnswer::Cancel;
}

bool SystemSheetDialogs::AskDropReadings(const QString& text)
{
    // Cancel is the default, so Enter pressed without reading the question keeps the readings.
    return QMessageBox::question(m_parent, SheetProgramTitle, text,
                                 QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Ok;
}

bool SystemSheetDialogs::AskEnterFarReading(const QString& text)
{
    // No by default: an Enter pressed out of habit must not put in a slip of the finger.
    return QMessageBox::question(m_parent, SheetProgramTitle, text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

// Uses a box built by hand because the three answers carry their own captions, which the static
// QMessageBox functions with standard buttons do not offer.
RestoreAnswer SystemSheetDialogs::OfferRestore(const QString& text)
{
    QMessageBox box(QMessageBox::Question, SheetProgramTitle, text, QMessageBox::NoButton,
                    m_parent);
    // The box owns its buttons. The pointers are kept only to compare with clickedButton() below,
    // while the box still lives.
    QPushButton* restore = box.addButton(QStringLiteral("&Restore"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("&Discard"), QMessageBox::DestructiveRole);
    // As the only button with the reject role this is also the one Escape stands for, so
    // dismissing the offer puts the decision off.
    box.addButton(QStringLiteral("&Later"), QMessageBox::RejectRole);
    box.setDefaultButton(restore);
    box.exec();
    // Whatever is neither Restore nor Discard falls through to Later, so a recovered sheet is
    // given up only on an explicit click.
    return box.clickedButton() == restore   ? RestoreAnswer::Restore
           : box.clickedButton() == discard ? RestoreAnswer::Discard
                                            : RestoreAnswer::Later;
}

bool SystemSheetDialogs::AskOverwrite(const QString& text)
{
    // The default is Cancel here, unlike in AskSaveChanges, because going on replaces what is on
    // disk.
    return QMessageBox::warning(m_parent, SheetProgramTitle, text,
                                QMessageBox::Save | QMessageBox::Cancel,
                                QMessageBox::Cancel) == QMessageBox::Save;
}

void SystemSheetDialogs::ShowError(const QString& text)
{
    QMessageBox::critical(m_parent, SheetProgramTitle, text);
}

void SystemSheetDialogs::ShowInformation(const QString& text)
{
    QMessageBox::information(m_parent, SheetProgramTitle, text);
}

bool SystemSheetDialogs::AskSign(const QString& text)
{
    // Cancel is a standard button and Sign an added one. Only the added one needs a pointer, since
    // every other way out means the same: not signed.
    QMessageBox box(QMessageBox::Question, SheetProgramTitle, text, QMessageBox::Cancel, m_parent);
    QPushButton* sign = box.addButton(QStringLiteral("&Sign"), QMessageBox::AcceptRole);
    // A signature takes a deliberate click or shortcut; Enter alone cancels.
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == sign;
}

std::optional<QString> SystemSheetDialogs::AskText(const QString& question, const QString& initial)
{
    // getText returns an empty text both for Cancel and for an empty line accepted with OK. This
    // flag tells them apart, so an empty answer reaches the caller as a present but empty text.
    bool given = false;
    const QString text = QInputDialog::getText(m_parent, SheetProgramTitle, question,
                                               QLineEdit::Normal, initial, &given);
    return given ? std::optional<QString>(text) : std::nullopt;
}

namespace {

// A rate limit as typed: empty for none, else a number above 0.
std::optional<std::optional<double>> RateTyped(const QString& text)
{
    // The outer optional says whether the text was acceptable, the inner one whether a limit was
    // given. Callers must test the outer one before they look inside.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        // An empty box is valid: the outer optional is set and the inner one is empty.
        return std::optional<double>();
    }
    const sheets::TypedReading typed = sheets::ReadingFromText(trimmed.toStdString());
    // Written as "not above 0" rather than "at most 0", so that a value that is not a number would
    // be refused too. "250" gives 250, while "0" and "-5" give the outer none.
    if (typed.fault != sheets::ReadingFault::None || !(typed.value > 0.0)) {
        return std::nullopt;
    }
    return std::optional<double>(typed.value);
}

// The way back from RateTyped: no limit becomes an empty box, which lets the placeholder with the
// default show through.
QString RateText(const std::optional<double>& rate)
{
    return rate ? QString::number(*rate) : QString();
}

} // namespace

// Builds the form filled from last, runs it, and returns the choice only when Connect was pressed
// and every box passed the check. The widgets are children of the dialog on the stack, so they go
// when the function returns.
std::optional<ControllerChoice>
SystemSheetDialogs::AskControllerChoice(const ControllerChoice& last)
{
    QDialog dialog(m_parent);
    dialog.setWindowTitle(QStringLiteral("Connect the Pressure Controller"));
    auto* form = new QFormLayout(&dialog);
    auto* link = new QLineEdit(last.link, &dialog);
    link->setPlaceholderText(QStringLiteral("tcp:HOST[:PORT] or serial:DEVICE[:BAUD]"));
    form->addRow(QStringLiteral("Link:"), link);
    auto* staticModule = new QComboBox(&dialog);
    staticModule->addItems({QStringLiteral("Module 1 static, module 2 pitot"),
                            QStringLiteral("Module 2 static, module 1 pitot")});
    // The list counts from 0 and the modules from 1: module 2 is index 1, and any other value
    // shows as index 0. The accept handler below maps it back the same way, so the order of the
    // two items matters.
    staticModule->setCurrentIndex(last.staticModule == 2 ? 1 : 0);
    form->addRow(QStringLiteral("Modules:"), staticModule);
    // Every row moves both sides together: without a limit they move at the pair's defaults.
    auto* climb = new QLineEdit(RateText(last.climbFeetPerMinute), &dialog);
    climb->setPlaceholderText(QString::number(controller::DefaultPairClimbFeetPerMinute) +
                              QStringLiteral(" if empty"));
    form->addRow(QStringLiteral("Climb and descent limit, feet/min:"), climb);
    auto* airspeed = new QLineEdit(RateText(last.airspeedKnotsPerMinute), &dialog);
    airspeed->setPlaceholderText(QString::number(controller::DefaultPairAirspeedKnotsPerMinute) +
                                 QStringLiteral(" if empty"));
    form->addRow(QStringLiteral("Airspeed change limit, knots/min:"), airspeed);
    auto* maxAirspeed = new QLineEdit(RateText(last.maxAirspeedKnots), &dialog);
    maxAirspeed->setObjectName(QStringLiteral("maxAirspeed"));
    maxAirspeed->setPlaceholderText(QString::number(controller::DefaultMaxAirspeedKnots) +
                                    QStringLiteral(" if empty"));
    form->addRow(QStringLiteral("Maximum airspeed across the indicator, knots:"), maxAirspeed);
    auto* ramp = new QLineEdit(RateText(last.rampKnotsPerMinute), &dialog);
    ramp->setObjectName(QStringLiteral("rampRate"));
    ramp->setPlaceholderText(QString::number(controller::DefaultRampKnotsPerMinute) +
                             QStringLiteral(" if empty"));
    form->addRow(QStringLiteral("Overspeed warning ramp, knots/min:"), ramp);
    auto* settling = new QLineEdit(RateText(last.rateSettlingSeconds), &dialog);
    settling->setObjectName(QStringLiteral("rateSettling"));
    settling->setPlaceholderText(QString::number(controller::DefaultRateSettling.count()) +
                                 QStringLiteral(" if empty"));
    form->addRow(QStringLiteral("Vertical rate held after steady for, seconds:"), settling);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Connect"));
    form->addRow(buttons);
    // Starts as a copy of last, so a member of the choice that has no box here passes through
    // unchanged.
    ControllerChoice choice = last;
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The OK button is tied to this check instead of directly to QDialog::accept, so a bad entry
    // cannot close the form. Capturing the locals by reference holds because exec() below returns
    // before they go out of scope.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        const auto climbRate = RateTyped(climb->text());
        const auto airspeedRate = RateTyped(airspeed->text());
        const auto highest = RateTyped(maxAirspeed->text());
        const auto rampRate = RateTyped(ramp->text());
        const auto settlingTime = RateTyped(settling->text());
        // The tests with "!" look at the outer optional, so they catch bad text and let empty
        // boxes pass. The ceiling on the maximum airspeed is compared only when a number was
        // given.
        if (link->text().trimmed().isEmpty() || !climbRate || !airspeedRate || !highest ||
            !rampRate || !settlingTime ||
            (*highest && **highest > controller::MostMaxAirspeedKnots)) {
            QMessageBox::warning(
                &dialog, SheetProgramTitle,
                QStringLiteral("Give the link, and each limit, rate and time as a number above "
                               "0 (the maximum airspeed at most ") +
                    QString::number(controller::MostMaxAirspeedKnots) +
                    QStringLiteral(" knots), or leave it empty for the default shown."));
            // The dialog stays open with everything as typed, so one slip need not cost the other
            // entries.
            return;
        }
        choice.link = link->text().trimmed();
        choice.staticModule = staticModule->currentIndex() == 1 ? 2 : 1;
        choice.climbFeetPerMinute = *climbRate;
        choice.airspeedKnotsPerMinute = *airspeedRate;
        choice.maxAirspeedKnots = *highest;
        // The three limits above may stay none, but the ramp and the settling time are stored as
        // numbers, with the default put in for an empty box. When such a choice comes back as
        // last, these two boxes show that number and not the placeholder.
        choice.rampKnotsPerMinute = rampRate->value_or(controller::DefaultRampKnotsPerMinute);
        choice.rateSettlingSeconds =
            settlingTime->value_or(controller::DefaultRateSettling.count());
        dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return choice;
}

void SystemSheetDialogs::ShowWarning(const QString& text)
{
    QMessageBox::warning(m_parent, SheetProgramTitle, text);
}

QString SystemSheetDialogs::ChooseOpenFile(const QString& folder)
{
    return QFileDialog::getOpenFileName(m_parent, QStringLiteral("Open test sheet"), folder,
                                        SheetFileFilter());
}

QString SystemSheetDialogs::ChooseSaveFile(const QString& suggested, const QString& filter)
{
    // Qt's chooser asks by itself before an existing file is picked, and returns an empty path on
    // cancel.
    return QFileDialog::getSaveFileName(m_parent, QStringLiteral("Save as"), suggested, filter);
}

bool SystemSheetDialogs::SetUpPrinter(QPrinter& printer)
{
    // The dialog works on the caller's printer, so what the user sets there is what the caller
    // prints with.
    QPrintDialog dialog(&printer, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

void SystemSheetDialogs::Preview(QPrinter& printer, const std::function<void(QPrinter*)>& paint)
{
    QPrintPreviewDialog dialog(&printer, m_parent);
    // Connected before exec(), since the preview asks for its pages once it is shown, and again
    // when the user changes the page set-up. The paint function must therefore stand being called
    // several times.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paint);
    dialog.exec();
}

} // namespace ui
