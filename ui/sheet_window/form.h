// The form of the test-sheet window: the record, the sheet's kind, the set-up and each kind's
// settings, as groups of labelled boxes over the window's document. What is typed is checked here,
// with the fault said beside the form; the form never changes the document itself but proposes a
// record or a whole next document by its signals, and the window takes it or has the old values
// shown again. A kind chosen whose settings do not build yet keeps its boxes in view, with what it
// still needs, and is proposed once they build.
#pragma once

#include "sheets/document.h"
#include "sheets/sheet_session.h"

#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace ui {

class SheetForm : public QWidget
{
    Q_OBJECT
public:
    // session is the window's, which outlives the form and changes only through the window; a
    // change of settings is built by it once, here, and handed on built. The boxes are empty
    // until Show.
    explicit SheetForm(const sheets::SheetSession& session, QWidget* parent = nullptr);
    ~SheetForm() override;

    // The document's values in the boxes. A chosen kind still waiting for its settings stays
    // in view, and its message with it, until the document is of that kind.
    void Show();
    // The same, with a waiting kind given up: after a new sheet, or a change the user refused.
    void Reset();
    // A message beside the form; empty hides it.
    void ShowMessage(const QString& text);

Q_SIGNALS:
    // The record as typed, at every key.
    void RecordEdited(const sheets::Record& record);
    // A setting left, or a kind chosen, that makes a document other than the window's: built,
    // with the readings it would drop, ready for the session to take.
    void SettingsEdited(const sheets::SettingsChange& change);

private:
    // box with its label in group's form, named for tests and for speech.
    void AddRow(QWidget* group, QWidget* box, const QString& name, const QString& spoken);
    QLineEdit* AddField(QWidget* group, const QString& name, const QString& spoken,
                        const QString& placeholder = {});
    void MakeBoxes();
    // A group of boxes for the set-up and one for each kind, made by group from its title.
    void MakeSettingBoxes(const std::function<QWidget*(const QString&)>& group);
    void Fill();
    void RecordTyped();
    void RecordLeft();
    void ShowRecordMessage();
    void SettingTyped();
    void KindPicked(int index);
    // The document with the settings as typed; without one, the fault is shown.
    std::optional<sheets::SheetDocument> TypedSettings();
    QString WaitingMessage() const;

    const sheets::SheetSession& m_session;
    const sheets::SheetDocument& m_document;        // the session's
    std::optional<sheets::SheetKind> m_waitingKind; // chosen, but its settings do not build yet
    QString m_waitingNeeds;                         // what they lack, as the builder says it
    bool m_filling = false;

    // One box per field of the record, in the order of RecordFields (form.cpp).
    std::vector<QLineEdit*> m_record;
    QLabel* m_recordMessage = nullptr; // a date that is none, a calibration out of date
    QComboBox* m_kind = nullptr;
    // One box per setting, in the order of SettingFields, each of the kind its setting takes: a
    // line to type in, a check box for a yes or no, a list for the pressure unit.
    std::vector<QWidget*> m_settings;
    // The group of each kind's settings; the set-up's is always shown.
    std::map<sheets::SheetKind, QWidget*> m_kindGroups;
    QLabel* m_message = nullptr;
};

} // namespace ui
