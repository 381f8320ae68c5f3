/*
 * Shows the document's record, kind and settings in boxes and turns what is typed back into a
 * proposed document, without changing the document itself. Fill writes the boxes from m_document.
 * Typing runs the other way: record texts leave through RecordEdited, while settings go through
 * TypedSettings and the session's PrepareSettings and leave through SettingsEdited. A kind whose
 * settings do not build yet is held in m_waitingKind, with its group in view, until they do. The
 * boxes lie in the same order as RecordFields and SettingFields(), and m_filling keeps the form
 * from taking its own writing for typing.
 */
#include "ui/sheet_window/form.h"

#include "core/number_text.h"
#include "core/units.h"
#include "sheets/airspeed_sheet.h"
#include "sheets/calculator_figures.h"
#include "sheets/record_fields.h"
#include "sheets/set_points.h"
#include "sheets/setting_fields.h"
#include "sheets/sheet_file.h"
#include "ui/printing/verdict_colours.h"
#include "ui/sheet_files/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <variant>

namespace ui {

namespace {

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

QString Number(double value)
{
    return Text(core::NumberText(value));
}

QString Optional(const std::optional<double>& value)
{
    return value ? Number(*value) : QString();
}

// A fault in one of the form's boxes, said to the user.
struct FormFault
{
    // The parsers below throw this from any depth; TypedSettings catches it and shows the text as
    // the settings message.
    QString text;
};

// With required set the result always holds a number, because an empty text throws; callers rely
// on that and dereference it at once. Without it, an empty text means none. The word or words in
// what complete the messages, as in "Give the tolerance."
std::optional<double> NumberFrom(const QString& typed, const QString& what, bool required)
{
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        if (required) {
            throw FormFault{QStringLiteral("Give the ") + what + QLatin1Char('.')};
        }
        return std::nullopt;
    }
    const std::optional<double> value = core::StrictNumber(Utf8(text));
    // Infinities and not-a-number are refused along with text that does not parse, so only finite
    // values get into a document.
    if (!value || !std::isfinite(*value)) {
        throw FormFault{QStringLiteral("The ") + what + QStringLiteral(" \"") + text +
                        QStringLiteral("\" is not a number.")};
    }
    return value;
}

std::optional<double> NumberIn(const QLineEdit* box, const QString& what, bool required)
{
    return NumberFrom(box->text(), what, required);
}

// The items of a comma list as typed; a place left empty, as after a last comma, is no item.
std::vector<QString> ItemsOf(const QString& text)
{
    // The items are views into this string, so it must be a named local that outlives the loop.
    const std::string utf8 = Utf8(text);
    std::vector<QString> items;
    for (const std::string_view item : core::ListItems(utf8)) {
        if (!item.empty()) {
            items.push_back(Text(item));
        }
    }
    return items;
}

// The numbers of a list setting; what names it in the list's own words ("airspeed points").
std::vector<double> NumbersIn(const QString& text, const QString& what)
{
    // Keeps the numbers in the order typed, with duplicates, and gives an empty list for an empty
    // text. Order and number are for the callers to judge, apart from the upper limit.
    std::vector<double> numbers;
    for (const QString& item : ItemsOf(text)) {
        const std::optional<double> value = core::StrictNumber(Utf8(item.trimmed()));
        if (!value || !std::isfinite(*value)) {
            throw FormFault{QStringLiteral("In the ") + what + QStringLiteral(", \"") +
                            item.trimmed() +
                            QStringLiteral("\" is not a number; separate numbers by commas.")};
        }
        numbers.push_back(*value);
        // Tested after each number, so an overlong list stops at the first one too many.
        if (numbers.size() > sheets::MostAirspeedPoints) {
            throw FormFault{QStringLiteral("Give at most ") +
                            QString::number(sheets::MostAirspeedPoints) +
                            QStringLiteral(" numbers in the ") + what + QLatin1Char('.')};
        }
    }
    return numbers;
}

// "0: 3, 150: 4": each tolerance from its speed up; a lone number holds from 0.
std::vector<sheets::ToleranceStep> TolerancesIn(const QString& text)
{
    std::vector<sheets::ToleranceStep> steps;
    for (const QString& item : ItemsOf(text)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        const QString what = QStringLiteral("tolerance");
        // "0: 3, 150: 4" arrives as two items and gives the steps {0, 3} and {150, 4}. A lone "3"
        // has no colon and gives {0, 3}. "1: 2: 3" splits into three parts and is refused, and
        // "150:" fails in NumberFrom because its tolerance is empty.
        if (parts.size() == 1) {
            steps.push_back({0.0, *NumberFrom(parts[0], what, true)});
        } else if (parts.size() == 2) {
            const double from = *NumberFrom(parts[0], QStringLiteral("tolerance's speed"), true);
            steps.push_back({from, *NumberFrom(parts[1], what, true)});
        } else {
            throw FormFault{QStringLiteral("Give the tolerances as speed: tolerance, e.g. "
                                           "\"0: 3, 150: 4\".")};
        }
        if (steps.size() > sheets::MostAirspeedPoints) {
            throw FormFault{QStringLiteral("Give fewer tolerance steps.")};
        }
    }
    return steps;
}

// Writes the form TolerancesIn reads. The speed is always written out, so a tolerance typed as "3"
// comes back as "0: 3" at the next Fill.
QString TolerancesText(const std::vector<sheets::ToleranceStep>& steps)
{
    QStringList items;
    for (const sheets::ToleranceStep& step : steps) {
        items << Number(step.fromKnots) + QStringLiteral(": ") + Number(step.toleranceKnots);
    }
    return items.join(QStringLiteral(", "));
}

QString PointsText(const std::vector<double>& points)
{
    QStringList items;
    for (double point : points) {
        items << Number(point);
    }
    return items.join(QStringLiteral(", "));
}

QLineEdit* Line(QWidget* box)
{
    // An unchecked cast: the box must be one that MakeSettingBoxes made with AddField, which holds
    // for each setting that is neither a bool nor a pressure unit.
    return static_cast<QLineEdit*>(box);
}

// Joins several lambdas into one visitor for std::visit, which picks the lambda by the type of the
// setting's place. Fill and TypedSettings each list the place types, so a new type needs a lambda
// in both, and a box in MakeSettingBoxes.
template <class... Ways> struct Overloaded : Ways...
{
    using Ways::operator()...;
};

// The title of a kind's group of settings.
QString GroupTitle(sheets::SheetKind kind)
{
    switch (kind) {
    case sheets::SheetKind::Leak:
        return QStringLiteral("Leak test");
    case sheets::SheetKind::Airspeed:
        return QStringLiteral("Airspeed indicator");
    case sheets::SheetKind::Overspeed:
        return QStringLiteral("Overspeed warning");
    case sheets::SheetKind::Vsi:
        return QStringLiteral("Vertical speed indicator");
    case sheets::SheetKind::Altimeter:
        // Leaves the switch for the return below, so that the function has a title to give on
        // every path.
        break;
    }
    return QStringLiteral("Altimeter");
}

// The kind is read from the data stored with the item, so the order of the list carries no
// meaning. The index must be that of an existing item.
sheets::SheetKind KindOf(const QComboBox& box, int index)
{
    return box.itemData(index).value<sheets::SheetKind>();
}

} // namespace

namespace {

using sheets::RecordField;
using sheets::RecordFields;

} // namespace

// Makes the boxes but does not fill them; they show the document only after Show or Reset has been
// called.
SheetForm::SheetForm(const sheets::SheetSession& session, QWidget* parent)
    : QWidget(parent), m_session(session), m_document(session.Document())
{
    MakeBoxes();
}

SheetForm::~SheetForm()
{
    // A box that has the focus loses it while the window closes, after this form's members are
    // gone and some of its boxes too: none may report back.
    for (QObject* child : findChildren<QObject*>()) {
        // Cuts every connection from this child to the form. findChildren goes down through all
        // levels, so the boxes inside the groups are reached as well.
        child->disconnect(this);
    }
}

void SheetForm::AddRow(QWidget* group, QWidget* box, const QString& name, const QString& spoken)
{
    box->setObjectName(name);
    box->setAccessibleName(spoken);
    auto* label = new QLabel(spoken + QLatin1Char(':'), group);
    // The buddy lets a shortcut in the label's text move the focus to the box.
    label->setBuddy(box);
    // The group must have a QFormLayout, which the group function in MakeBoxes gives to each one
    // it makes.
    static_cast<QFormLayout*>(group->layout())->addRow(label, box);
}

QLineEdit* SheetForm::AddField(QWidget* group, const QString& name, const QString& spoken,
                               const QString& placeholder)
{
    auto* box = new QLineEdit(group);
    box->setPlaceholderText(placeholder);
    AddRow(group, box, name, spoken);
    return box;
}

// Makes one group for each part of the settings, then one box for each field, pushed in the order
// of SettingFields(). That order is a rule: Fill and TypedSettings pair m_settings[i] with field
// i.
void SheetForm::MakeSettingBoxes(const std::function<QWidget*(const QString&)>& group)
{
    std::map<sheets::SettingPart, QWidget*> groups;
    for (const sheets::SettingPart part : sheets::SettingParts) {
        const std::optional<sheets::SheetKind> kind = sheets::KindOf(part);
        groups[part] = group(kind ? GroupTitle(*kind) : QStringLiteral("Set-up"));
        // Only parts that belong to a kind are entered here, and Fill shows or hides just those.
        // The set-up group belongs to none and stays in view.
        if (kind) {
            m_kindGroups[*kind] = groups[part];
        }
    }
    for (const sheets::SettingField& field : sheets::SettingFields()) {
        // Throws if a field names a part that SettingParts does not list, so a new part has to be
        // added there first.
        QWidget* parent = groups.at(field.part);
        const QString name = Text(field.name);
        QString label = Text(field.label);
        if (!field.unit.empty()) {
            label += QStringLiteral(", ") + Text(field.unit);
        }
        QWidget* box = nullptr;
        // The type of place a field holds decides its box: a check box for a bool, a list for the
        // pressure unit and a line for the rest. Fill and TypedSettings cast on the strength of
        // this choice.
        if (sheets::PlaceOf<bool>(field) != nullptr) {
            auto* check = new QCheckBox(parent);
            // Its box alone, not a row-wide strip that would look like a field to type in.
            check->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            AddRow(parent, check, name, label);
            box = check;
        } else if (sheets::PlaceOf<sheets::PressureUnit>(field) != nullptr) {
            auto* list = new QComboBox(parent);
            // Items go in by the order of PressureUnitsInOrder, so an index in the list is also an
            // index in that array. Fill and TypedSettings both count on it.
            for (const sheets::PressureUnit unit : sheets::PressureUnitsInOrder) {
                list->addItem(Text(sheets::RowOf(unit).shown));
            }
            AddRow(parent, list, name, label);
            box = list;
        } else {
            box = AddField(parent, name, label, Text(field.placeholder));
        }
        m_settings.push_back(box);
    }
}

// Builds the form from top to bottom and connects the signals last. Adding items to a list already
// changes its current index, which would otherwise reach the handlers while boxes are still
// missing.
void SheetForm::MakeBoxes()
{
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    // A group of labelled boxes, one under another, so that the form fits a narrow column.
    const auto group = [&](const QString& title) {
        auto* box = new QGroupBox(title, this);
        auto* form = new QFormLayout(box);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        rows->addWidget(box);
        return box;
    };

    QWidget* record = group(QStringLiteral("Record"));
    m_kind = new QComboBox(record);
    for (const sheets::SheetKindFacts& kind : sheets::SheetKinds) {
        // The kind travels with the item as its data; KindOf reads it back.
        m_kind->addItem(Text(kind.title), QVariant::fromValue(kind.kind));
    }
    AddRow(record, m_kind, QStringLiteral("kind"), QStringLiteral("Sheet"));
    // Pushed in the order of RecordFields, so m_record[i] belongs to field i wherever the two are
    // walked together.
    for (const RecordField& field : RecordFields) {
        m_record.push_back(AddField(record, Text(std::string(field.key)),
                                    Text(std::string(field.label)),
                                    field.date ? QStringLiteral("YYYY-MM-DD") : QString()));
    }
    m_recordMessage = new QLabel(this);
    m_recordMessage->setObjectName(QStringLiteral("recordMessage"));
    m_recordMessage->setWordWrap(true);
    m_recordMessage->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold").arg(FailText.name()));
    m_recordMessage->hide();
    rows->addWidget(m_recordMessage);

    MakeSettingBoxes([&](const QString& title) -> QWidget* { return group(title); });

    // One label column for every group, so that the boxes line up.
    QList<QLabel*> labels;
    // Takes the labels inside the groups only. The message label made above is a child of the form
    // itself, so its long text does not widen the column.
    for (const QGroupBox* each : findChildren<QGroupBox*>()) {
        labels << each->findChildren<QLabel*>();
    }
    int labelWidth = 0;
    for (const QLabel* label : labels) {
        // Needs all labels to exist, so it comes after the setting boxes are made. Labels of
        // hidden groups count too, which keeps the column from shifting when the kind changes.
        labelWidth = std::max(labelWidth, label->sizeHint().width());
    }
    for (QLabel* label : labels) {
        label->setMinimumWidth(labelWidth);
    }

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("settingsMessage"));
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: %1; font-weight: bold").arg(FailText.name()));
    m_message->hide();
    // Above the groups, where it shows without scrolling down the form.
    rows->insertWidget(0, m_message);
    // Takes up the spare height, so the groups stay together at the top.
    rows->addStretch(1);

    // Longer texts would be saved, then refused when the sheet is opened again. A box counts
    // UTF-16 units, each at most 3 bytes of UTF-8.
    const int longestRecord = static_cast<int>(sheets::LongestRecordText / 3);
    for (QLineEdit* box : m_record) {
        box->setMaxLength(longestRecord);
        // textEdited comes with each keystroke but not with setText, so the record follows the
        // typing and Fill does not set it off.
        connect(box, &QLineEdit::textEdited, this, &SheetForm::RecordTyped);
        connect(box, &QLineEdit::editingFinished, this, &SheetForm::RecordLeft);
    }
    for (QWidget* box : m_settings) {
        if (auto* line = qobject_cast<QLineEdit*>(box)) {
            // Settings are read when a line is left or Enter is pressed, not at each key, because
            // a half-typed number would be refused or taken for another value.
            connect(line, &QLineEdit::editingFinished, this, &SheetForm::SettingTyped);
        } else if (auto* check = qobject_cast<QCheckBox*>(box)) {
            // Unlike textEdited, this signal and the list's one also come when code changes the
            // box, which is why SettingTyped has to check m_filling.
            connect(check, &QCheckBox::toggled, this, &SheetForm::SettingTyped);
        } else if (auto* list = qobject_cast<QComboBox*>(box)) {
            connect(list, &QComboBox::currentIndexChanged, this, &SheetForm::SettingTyped);
        }
    }
    connect(m_kind, &QComboBox::currentIndexChanged, this, &SheetForm::KindPicked);
}

// Brings the boxes and the settings message in line with the document. Text in a box that was
// refused, and so never reached the document, is overwritten.
void SheetForm::Show()
{
    // The sheet has become the kind that was waited for, so the wait is over. This is where it
    // ends after SettingTyped has sent a change that built.
    if (m_waitingKind == m_document.kind) {
        m_waitingKind.reset();
    }
    Fill();
    ShowMessage(m_waitingKind ? WaitingMessage() : QString());
}

void SheetForm::Reset()
{
    // Cleared before Show, which would otherwise keep the waiting kind's group and message in
    // view.
    m_waitingKind.reset();
    Show();
}

void SheetForm::ShowMessage(const QString& text)
{
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
}

void SheetForm::Fill()
{
    // Raised for the whole of Fill: setting a check box or a list emits its signal at once, and
    // the handler would then read boxes still holding the previous values.
    m_filling = true;
    const sheets::SheetDocument& d = m_document;
    for (int index = 0; index < m_kind->count(); ++index) {
        if (KindOf(*m_kind, index) == d.kind) {
            m_kind->setCurrentIndex(index);
        }
    }
    for (std::size_t i = 0; i < m_record.size(); ++i) {
        // Each RecordFields entry carries a pointer to the member of the record it stands for.
        m_record[i]->setText(Text(d.record.*RecordFields[i].member));
    }
    // After the record boxes are set, since the message is made from their texts.
    ShowRecordMessage();
    const std::vector<sheets::SettingField>& fields = sheets::SettingFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The mirror of the visit in TypedSettings: place.of reads the value from a document,
        // place.in gives the one to write to. Both must agree on the text form of each type.
        std::visit(Overloaded{
                       [&](const sheets::SettingPlace<double>& place) {
                           Line(m_settings[i])->setText(Number(place.of(d)));
                       },
                       [&](const sheets::SettingPlace<std::optional<double>>& place) {
                           Line(m_settings[i])->setText(Optional(place.of(d)));
                       },
                       [&](const sheets::SettingPlace<bool>& place) {
                           static_cast<QCheckBox*>(m_settings[i])->setChecked(place.of(d));
                       },
                       [&](const sheets::SettingPlace<sheets::PressureUnit>& place) {
                           static_cast<QComboBox*>(m_settings[i])
                               ->setCurrentIndex(sheets::IndexOf(place.of(d)));
                       },
                       [&](const sheets::SettingPlace<std::optional<sheets::BaroRange>>& place) {
                           const std::optional<sheets::BaroRange>& range = place.of(d);
                           Line(m_settings[i])
                               ->setText(range ? Number(range->lowInHg) + QStringLiteral(", ") +
                                                     Number(range->highInHg)
                                               : QString());
                       },
                       [&](const sheets::SettingPlace<std::vector<double>>& place) {
                           Line(m_settings[i])->setText(PointsText(place.of(d)));
                       },
                       [&](const sheets::SettingPlace<std::vector<sheets::ToleranceStep>>& place) {
                           Line(m_settings[i])->setText(TolerancesText(place.of(d)));
                       },
                   },
                   fields[i].value);
    }
    for (const auto& [kind, group] : m_kindGroups) {
        // While a kind is waiting two groups show at once: that of the sheet's own kind and that
        // of the kind whose settings are still to be filled in.
        group->setVisible(d.kind == kind || m_waitingKind == kind);
    }
    m_filling = false;
}

// Reads every record box, not only the one being typed in, into a copy of the record and sends the
// copy out if it differs.
void SheetForm::RecordTyped()
{
    if (m_filling) {
        return;
    }
    sheets::Record record = m_document.record;
    for (std::size_t i = 0; i < m_record.size(); ++i) {
        const std::string typed = Utf8(m_record[i]->text().trimmed());
        // A date half typed is no date yet: the record keeps the last whole one.
        if (!RecordFields[i].date || typed.empty() || sheets::IsCalendarDate(typed)) {
            // An empty date box clears the date, while a half-typed one leaves the copy's old
            // value. Dates are taken trimmed and other texts exactly as typed, so a space between
            // two words survives while the user is still typing.
            record.*RecordFields[i].member =
                RecordFields[i].date ? typed : Utf8(m_record[i]->text());
        }
    }
    // Some keystrokes change nothing in the record, such as a space after a date or a digit of an
    // unfinished one; those send no signal.
    if (record != m_document.record) {
        Q_EMIT RecordEdited(record);
    }
    // Comes after the signal, because the calibration warning is taken from m_document and not
    // from the boxes.
    ShowRecordMessage();
}

void SheetForm::RecordLeft()
{
    // The record itself was already taken key by key. Only the complaint about a date has to wait
    // until its box is left.
    ShowRecordMessage();
}

// A date box left with a text that is no date is refused beside the form; the record keeps the
// last date it took. A calibration due before the test date is said in the same place.
void SheetForm::ShowRecordMessage()
{
    QStringList lines;
    for (std::size_t i = 0; i < m_record.size(); ++i) {
        const QString typed = m_record[i]->text().trimmed();
        // A box that has the focus is passed over, so nobody is told off in the middle of typing a
        // date. Once the focus is elsewhere the same text is reported.
        if (RecordFields[i].date && !typed.isEmpty() && !sheets::IsCalendarDate(Utf8(typed)) &&
            !m_record[i]->hasFocus()) {
            lines << QStringLiteral("The ") + Text(std::string(RecordFields[i].label)).toLower() +
                         QStringLiteral(" \"") + typed +
                         QStringLiteral("\" is not a date; give a calendar date as YYYY-MM-DD.");
        }
    }
    if (const std::string warning = sheets::CalibrationWarning(m_document.record);
        !warning.empty()) {
        lines << QStringLiteral("Warning: ") + Text(warning);
    }
    m_recordMessage->setText(lines.join(QLatin1Char('\n')));
    m_recordMessage->setVisible(!lines.isEmpty());
}

// Reads all setting boxes into a copy of the document, whose kind and record stay as they are. At
// the first box that cannot be read it shows the fault and returns none; faults in later boxes
// come up only after that one is mended.
std::optional<sheets::SheetDocument> SheetForm::TypedSettings()
{
    sheets::SheetDocument next = m_document;
    // Only noted inside the loop and applied after it, wherever the unit stands among the fields.
    std::optional<sheets::PressureUnit> unit;
    const std::vector<sheets::SettingField>& fields = sheets::SettingFields();
    try {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const QString noun = Text(sheets::SettingNoun(fields[i]));
            std::visit(
                Overloaded{
                    [&](const sheets::SettingPlace<double>& place) {
                        // Dereferenced without a test because required is true: an empty box
                        // throws and never returns none.
                        place.in(next) = *NumberIn(Line(m_settings[i]), noun, true);
                    },
                    [&](const sheets::SettingPlace<std::optional<double>>& place) {
                        // An empty box clears the setting.
                        place.in(next) = NumberIn(Line(m_settings[i]), noun, false);
                    },
                    [&](const sheets::SettingPlace<bool>& place) {
                        place.in(next) = static_cast<QCheckBox*>(m_settings[i])->isChecked();
                    },
                    [&](const sheets::SettingPlace<sheets::PressureUnit>&) {
                        // Filled with every pressure unit when made and never emptied, the box
                        // always has one chosen; were it not, the builder would refuse the unit,
                        // not take another.
                        const int index = static_cast<QComboBox*>(m_settings[i])->currentIndex();
                        Q_ASSERT(index >= 0);
                        unit = sheets::PressureUnitsInOrder.at(static_cast<std::size_t>(index));
                    },
                    [&](const sheets::SettingPlace<std::optional<sheets::BaroRange>>& place) {
                        const std::vector<double> range =
                            NumbersIn(Line(m_settings[i])->text(), noun);
                        // "28, 31" becomes the range from 28 to 31 and an empty box clears the
                        // range. A single number, or three, is refused. Whether the first is the
                        // lower one is not looked at here.
                        if (range.size() == 2) {
                            place.in(next) = sheets::BaroRange{range[0], range[1]};
                        } else if (range.empty()) {
                            place.in(next).reset();
                        } else {
                            throw FormFault{QStringLiteral("Give the ") + noun +
                                            QStringLiteral(" as LOW, HIGH.")};
                        }
                    },
                    [&](const sheets::SettingPlace<std::vector<double>>& place) {
                        // An empty box gives an empty list here, without a fault.
                        place.in(next) = NumbersIn(Line(m_settings[i])->text(), noun);
                    },
                    [&](const sheets::SettingPlace<std::vector<sheets::ToleranceStep>>& place) {
                        place.in(next) = TolerancesIn(Line(m_settings[i])->text());
                    },
                },
                fields[i].value);
        }
    } catch (const FormFault& fault) {
        // Only the message changes. The boxes keep what was typed, so the entry can be corrected
        // in place.
        ShowMessage(fault.text);
        return std::nullopt;
    }
    // Last, so that the figures the boxes hold in the old unit go over to the new one with the
    // applied pressures.
    if (unit) {
        sheets::ChangePressureUnit(next, *unit);
    }
    return next;
}

// Handles a change in any setting box. With a kind waiting it first tries the settings as that
// kind; if they do not build, it goes on to try them as the sheet's present kind, so that what has
// been filled in so far is not lost.
void SheetForm::SettingTyped()
{
    if (m_filling) {
        return;
    }
    const std::optional<sheets::SheetDocument> next = TypedSettings();
    if (!next) {
        return;
    }
    std::optional<sheets::SettingsChange> change;
    if (m_waitingKind) {
        // The settings of a kind the technician chose: that kind once they build.
        sheets::SheetDocument wanted = *next;
        // TypedSettings keeps the sheet's own kind, so the waiting one is put into a copy and next
        // stays usable for the second attempt.
        wanted.kind = *m_waitingKind;
        try {
            change = m_session.PrepareSettings(std::move(wanted));
        } catch (const sheets::SettingError& e) {
            // Still short of something: the sheet keeps its kind, and the message says what
            // the chosen one needs now.
            m_waitingNeeds = Text(e.what());
        }
    }
    if (!change) {
        // Leaving a box untouched also ends up here. The call still matters, as it removes an old
        // complaint or brings the waiting kind's needs up to date.
        if (*next == m_document) {
            ShowMessage(m_waitingKind ? WaitingMessage() : QString());
            return;
        }
        try {
            change = m_session.PrepareSettings(*next);
        } catch (const sheets::SettingError& e) {
            // The refused text stays in its box until the next Fill.
            ShowMessage(QStringLiteral("Not changed: ") + Text(e.what()) + QLatin1Char('.'));
            return;
        }
    }
    // The form only proposes; it does not store the change or refresh itself. m_waitingKind is
    // left set too, and Show clears it once the document has that kind.
    Q_EMIT SettingsEdited(*change);
}

// Tries the sheet's present settings under the chosen kind. If they build, the change is sent out;
// if not, the kind is remembered as waiting and the sheet keeps its own.
void SheetForm::KindPicked(int index)
{
    if (m_filling || index < 0) {
        return;
    }
    sheets::SheetDocument next = m_document;
    next.kind = KindOf(*m_kind, index);
    if (next.kind == m_document.kind) {
        Reset(); // back to the sheet's own kind: nothing is waiting
        return;
    }
    // Kept aside because next is moved from below, before the catch block needs the kind.
    const sheets::SheetKind picked = next.kind;
    std::optional<sheets::SettingsChange> change;
    try {
        change = m_session.PrepareSettings(std::move(next));
    } catch (const sheets::SettingError& e) {
        // Both are set before Show, which uses them to choose the visible groups and to word the
        // message.
        m_waitingKind = picked;
        m_waitingNeeds = Text(e.what());
        Show(); // back to the sheet's kind, with the chosen kind's settings in view
        return;
    }
    // An earlier choice may still be waiting. Without this its group and message would stay after
    // the sheet had changed to another kind.
    m_waitingKind.reset();
    Q_EMIT SettingsEdited(*change);
}

// Call it only while m_waitingKind is set, as it is dereferenced here without a test; Show and
// SettingTyped check first. m_waitingNeeds holds the reason from the latest refusal.
QString SheetForm::WaitingMessage() const
{
    return QStringLiteral("The ") + Text(sheets::FactsOf(*m_waitingKind).title).toLower() +
           QStringLiteral(" needs its settings: ") + m_waitingNeeds +
           QStringLiteral(". Fill them in below; the sheet changes once they are complete.");
}

} // namespace ui
