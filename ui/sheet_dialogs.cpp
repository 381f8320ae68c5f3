/*
 * Puts the window's questions and messages to the user in Qt's modal dialogs and turns the button
 * pressed into a plain answer. A call blocks until its dialog is closed, and nothing is kept
 * between calls except the parent window. Leaving a question without choosing gives the answer
 * that changes nothing: Cancel, Later, false, no text or an empty path, so callers need no
 * separate case for it.
 */
#include "ui/sheet_dialogs.h"

#include "ui/sheet_names.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>

namespace ui {

QString SheetFileFilter()
{
    // Qt parts the filters at the double semicolon, so the chooser offers test sheets first and
    // all files second.
    return QStringLiteral("Test sheets (*") + SheetSuffix + QStringLiteral(");;All files (*)");
}

SaveAnswer SystemSheetDialogs::AskSaveChanges(const QString& text)
{
    const auto answer = QMessageBox::warning(
        m_parent, SheetProgramTitle, text,
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    // Escape and the close button count as Cancel here, so the last case also covers a box closed
    // without an answer.
    return answer == QMessageBox::Save      ? SaveAnswer::Save
           : answer == QMessageBox::Discard ? SaveAnswer::Discard
                                            : SaveAnswer::Cancel;
}

bool SystemSheetDialogs::AskDropReadings(const QString& text)
{
    // Cancel is the default button, so a hasty Enter keeps the readings.
    return QMessageBox::question(m_parent, SheetProgramTitle, text,
                                 QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Ok;
}

RestoreAnswer SystemSheetDialogs::OfferRestore(const QString& text)
{
    QMessageBox box(QMessageBox::Question, SheetProgramTitle, text, QMessageBox::NoButton,
                    m_parent);
    QPushButton* restore = box.addButton(QStringLiteral("&Restore"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("&Discard"), QMessageBox::DestructiveRole);
    // The reject role makes this the button that Escape stands for, so closing the box leaves the
    // recovered sheet for a later start.
    box.addButton(QStringLiteral("&Later"), QMessageBox::RejectRole);
    box.setDefaultButton(restore);
    box.exec();
    // The buttons are the box's own, so the answer is found by comparing pointers while the box
    // still exists.
    return box.clickedButton() == restore   ? RestoreAnswer::Restore
           : box.clickedButton() == discard ? RestoreAnswer::Discard
                                            : RestoreAnswer::Later;
}

bool SystemSheetDialogs::AskOverwrite(const QString& text)
{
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
    QMessageBox box(QMessageBox::Question, SheetProgramTitle, text, QMessageBox::Cancel, m_parent);
    QPushButton* sign = box.addButton(QStringLiteral("&Sign"), QMessageBox::AcceptRole);
    // Enter cancels; signing takes a deliberate press of the other button.
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == sign;
}

std::optional<QString> SystemSheetDialogs::AskText(const QString& question, const QString& initial)
{
    // An empty text accepted with OK and a cancelled dialog would look alike in the returned
    // string. The flag tells them apart: the first gives an optional holding an empty string, the
    // second nullopt.
    bool given = false;
    const QString text = QInputDialog::getText(m_parent, SheetProgramTitle, question,
                                               QLineEdit::Normal, initial, &given);
    return given ? std::optional<QString>(text) : std::nullopt;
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
    // Qt's chooser asks by itself before an existing file is picked.
    return QFileDialog::getSaveFileName(m_parent, QStringLiteral("Save as"), suggested, filter);
}

bool SystemSheetDialogs::SetUpPrinter(QPrinter& printer)
{
    QPrintDialog dialog(&printer, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

void SystemSheetDialogs::Preview(QPrinter& printer, const std::function<void(QPrinter*)>& paint)
{
    QPrintPreviewDialog dialog(&printer, m_parent);
    // The preview may ask for the pages more than once, for instance after a change of paper, so
    // paint must draw the whole document afresh when called.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paint);
    dialog.exec();
}

} // namespace ui
