#include "ui/sheet_window/window.h"

#include "core/number_text.h"
#include "sheets/chart.h"
#include "sheets/set_points.h"
#include "ui/calculator/accessibility.h"
#include "ui/sheet_files/names.h"
#include "ui/sheet_files/text.h"
#include "ui/sheet_window/dialogs.h"
#include "ui/sheet_window/form.h"
#include "ui/sheet_window/point_panel.h"
#include "ui/sheet_window/tables.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

namespace {

QString Number(double value)
{
    return Text(core::NumberText(value));
}

// The question before a reading far from its point is entered.
QString FarQuestion(const ReadingSlot& slot, const QString& text, const sheets::FarReading& far,
                    const sheets::Sheet& sheet)
{
    const QString unit = SpokenUnit(far.unitName);
    return SlotName(slot, sheet) + QStringLiteral(": ") + text + QLatin1Char(' ') + unit +
           QStringLiteral(" is more than ") + Number(sheets::FarReadingTolerances) +
           QStringLiteral(" times the tolerance (") + Number(far.tolerance) + QLatin1Char(' ') +
           unit + QStringLiteral(") from ") + Number(far.expected) + QLatin1Char(' ') + unit +
           QStringLiteral(". Enter it as read?");
}

// How soon a reading typed but not entered reaches the recovery file.
constexpr int TypingKeptAfterMs = 250;

// The window's size on a laptop at the bench (1366 by 768, less a panel): every control is
// reachable at it, the form and the tables through their scroll bars.
constexpr QSize OpeningSize(1366, 720);

// The chart as wide as its column, as high as its drawing's shape makes it: stretched, its
// lettering would be, and kept in shape inside a taller box it would leave bands of grey.
class ChartView : public QSvgWidget
{
public:
    using QSvgWidget::QSvgWidget;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QSize drawing = renderer()->defaultSize();
        return drawing.isEmpty() ? width / 2 : width * drawing.height() / drawing.width();
    }
    QSize sizeHint() const override { return {480, heightForWidth(480)}; }
};

} // namespace

SheetWindow::SheetWindow(SheetDialogs& dialogs, SheetStore& store, QWidget* parent)
    : QMainWindow(parent), m_dialogs(dialogs), m_files(store), m_archive(store),
      m_session(FreshDocument())
{
    // The parts see the window only as the hosts they need.
    SheetFilePart::Host& fileHost = *this;
    SheetRecordsPart::Host& recordsHost = *this;
    SheetControllerPart::Host& controllerHost = *this;
    m_filePart =
        std::make_unique<SheetFilePart>(fileHost, m_session, m_files, m_archive, m_dialogs);
    m_recordsPart =
        std::make_unique<SheetRecordsPart>(recordsHost, m_session, m_archive, m_dialogs, *this);
    m_controllerPart =
        std::make_unique<SheetControllerPart>(controllerHost, m_session, m_dialogs, *this);
    setObjectName(QStringLiteral("SheetWindow"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    m_panel = new SheetPointPanel(central);
    layout->addWidget(m_panel);

    // The tables, where the work is, take the larger part of the width; the chart and the
    // form share the rest, the chart on top.
    auto* splitter = new QSplitter(Qt::Horizontal, central);
    auto* tablesScroll = new QScrollArea(splitter);
    tablesScroll->setObjectName(QStringLiteral("tablesScroll"));
    tablesScroll->setWidgetResizable(true);
    auto* tablesPart = new QWidget;
    auto* tablesLayout = new QVBoxLayout(tablesPart);
    m_tables = new SheetTables(tablesPart);
    tablesLayout->addWidget(m_tables);
    tablesLayout->addStretch(1);
    tablesScroll->setWidget(tablesPart);

    auto* side = new QWidget(splitter);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    m_chart = new ChartView(side);
    m_chart->setObjectName(QStringLiteral("chart"));
    DescribeControl(m_chart, QStringLiteral("Scale error chart"),
                    QStringLiteral("The error of each reading against the tolerance band"));
    QSizePolicy chartPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    chartPolicy.setHeightForWidth(true);
    m_chart->setSizePolicy(chartPolicy);
    sideLayout->addWidget(m_chart);
    auto* formScroll = new QScrollArea(side);
    formScroll->setObjectName(QStringLiteral("formScroll"));
    formScroll->setWidgetResizable(true);
    formScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_form = new SheetForm(m_session);
    formScroll->setWidget(m_form);
    sideLayout->addWidget(formScroll, 1);

    splitter->addWidget(tablesScroll);
    splitter->addWidget(side);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter, 1);
    setCentralWidget(central);
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    m_filePart->FillMenu(file);
    file->addSeparator();
    file->addAction(QStringLiteral("&Close"), QKeySequence::Close, this, &QWidget::close);
    m_recordsPart->FillMenu(menuBar()->addMenu(QStringLiteral("&Records")));
    m_controllerPart->FillMenu(menuBar()->addMenu(QStringLiteral("&Controller")));
    statusBar()->addPermanentWidget(m_controllerPart->StateLabel());
    m_panel->AddControls(m_controllerPart->MovesPanel());

    m_typingTimer = new QTimer(this);
    m_typingTimer->setSingleShot(true);
    m_typingTimer->setInterval(TypingKeptAfterMs);
    connect(m_typingTimer, &QTimer::timeout, this, &SheetWindow::KeepTypedReading);

    connect(m_form, &SheetForm::RecordEdited, this, &SheetWindow::RecordEdited);
    connect(m_form, &SheetForm::SettingsEdited, this, &SheetWindow::ChangeSettings);
    connect(m_tables, &SheetTables::ReadingTyped, this, &SheetWindow::ReadingTyped);
    connect(m_tables, &SheetTables::FocusedRowChanged, this, &SheetWindow::FocusMoved);
    connect(m_tables, &SheetTables::ReadingEditing, this, &SheetWindow::ReadingEditing);
    connect(m_tables, &SheetTables::EditorClosed, this, &SheetWindow::EditorClosed);
    ShowSheet();
    m_form->Show();
    m_controllerPart->RowChanged();
    UpdateTitle();
    const QScreen* shown = screen();
    resize(shown == nullptr ? OpeningSize
                            : OpeningSize.boundedTo(shown->availableGeometry().size()));
    splitter->setSizes({width() * 3 / 5, width() * 2 / 5});
}

SheetWindow::~SheetWindow()
{
    // The children go after this part of the window: a table losing the focus then must not
    // call a window that is no more.
    m_tables->disconnect(this);
    m_form->disconnect(this);
}

void SheetWindow::GoOnReading()
{
    if (const std::optional<ReadingSlot> place = m_session.Document().current) {
        // The window's own move: the sheet is as it was opened, not changed.
        m_placing = true;
        m_tables->FocusSlot(*place);
        m_placing = false;
    }
}

void SheetWindow::FocusMoved()
{
    m_panel->ShowPoint(m_session.Graded(), CurrentRow());
    m_controllerPart->RowChanged();
    const std::optional<ReadingSlot> slot = m_tables->FocusedSlot();
    // Where the technician is belongs to the sheet: a restored or reopened sheet goes on there.
    // A signed sheet is looked at, not worked on: where the reader is changes nothing.
    if (m_placing || m_session.IsSigned() || !slot || !m_session.MoveTo(*slot)) {
        return;
    }
    KeepChange();
}

void SheetWindow::Load(const sheets::SheetDocument& document, const QStringList& warnings,
                       std::optional<sheets::Sheet> built)
{
    m_recordsPart->Forget();
    if (built) {
        m_session.Load(document, std::move(*built));
    } else {
        m_session.Load(document);
    }
    ShowSheet();
    m_form->Reset();
    for (const QString& warning : warnings) {
        m_dialogs.ShowWarning(warning);
    }
    UpdateTitle();
    GoOnReading();
}

void SheetWindow::LoadNew(const sheets::SheetDocument& document)
{
    m_files.StartNew();
    Load(document, {}, std::nullopt);
}

void SheetWindow::ShowSheet()
{
    // The tables go, and with them any editor: what it held was never entered.
    m_typing.reset();
    m_typingTimer->stop();
    std::vector<ReadingText> typed;
    for (const auto& [key, entered] : m_session.Document().readings) {
        if (entered.first) {
            typed.push_back({{key, 1}, Number(*entered.first)});
        }
        if (entered.second) {
            // A code stays a code in its cell, as it was typed.
            typed.push_back({{key, 2},
                             entered.code
                                 ? QString::fromStdString(core::CodeBitsText(*entered.code, true))
                                 : Number(*entered.second)});
        }
    }
    m_tables->Rebuild(m_session.Graded(), typed);
    ShowGrades();
}

void SheetWindow::RecordEdited(const sheets::Record& record)
{
    m_session.SetRecord(record);
    KeepChange();
}

void SheetWindow::EditRecord(const sheets::Record& record)
{
    RecordEdited(record);
    m_form->Reset();
}

void SheetWindow::ShowSigned(bool isSigned)
{
    m_form->setEnabled(!isSigned);
    m_tables->SetReadOnly(isSigned);
    m_controllerPart->RowChanged();
}

bool SheetWindow::ChangeSettings(const sheets::SettingsChange& prepared)
{
    sheets::SettingsChange change = prepared;
    const std::vector<sheets::ReadingKey>& off = change.off;
    if (!off.empty()) {
        QStringList names;
        for (const sheets::ReadingKey& key : off) {
            names << Text(sheets::SectionTitle(key.test)) +
                         (key.point.empty() ? QString() : QLatin1Char(' ') + Text(key.point));
        }
        const QString text =
            QString::number(off.size()) +
            (off.size() == 1 ? QStringLiteral(" reading is") : QStringLiteral(" readings are")) +
            QStringLiteral(" for points this change takes off the sheet (") +
            names.join(QStringLiteral(", ")) +
            QStringLiteral("). Drop them and change the setting?");
        if (!m_dialogs.AskDropReadings(text)) {
            m_form->Reset(); // the old values back
            return false;
        }
    }
    // Built once, here; the place of a point this change took off is taken by the next
    // reading to take.
    m_session.ApplySettings(std::move(change));
    ShowSheet();
    m_form->Show();
    KeepChange();
    return true;
}

void SheetWindow::ReadingTyped(const ReadingSlot& slot, const QString& text)
{
    if (m_session.IsSigned()) {
        return; // the tables take no typing then; nothing reaches a signed sheet regardless
    }
    const bool typingKept = m_typing && m_typing->kept;
    m_typing.reset();
    m_typingTimer->stop();
    const QString trimmed = text.trimmed();
    sheets::Entry entry = m_session.Enter(slot, trimmed.toStdString());
    if (entry.result == sheets::EntryResult::Far &&
        m_dialogs.AskEnterFarReading(FarQuestion(slot, trimmed, *entry.far, m_session.Graded()))) {
        entry = m_session.Enter(slot, trimmed.toStdString(), true);
    }
    if (entry.result != sheets::EntryResult::Entered) {
        RefuseEntry(slot, trimmed, entry);
        if (typingKept) {
            KeepChange(); // the recovery file without what was on its way
        }
        return;
    }
    m_tables->Accept(slot);
    m_tables->Refresh(m_session.Graded());
    ShowGrades();
    // One write holds the reading and the next place together: a kill right after it leaves a
    // sheet that goes on at the next reading, not one that overwrites this one.
    KeepChange();
}

void SheetWindow::RefuseEntry(const ReadingSlot& slot, const QString& text,
                              const sheets::Entry& entry)
{
    const QString refused = SlotName(slot, m_session.Graded()) + QStringLiteral(": \"") + text;
    if (entry.result == sheets::EntryResult::Far) {
        m_tables->Refuse(slot, refused + QStringLiteral("\" is not entered. Type the reading "
                                                        "again."));
        return;
    }
    switch (entry.reading.fault) {
    case sheets::ReadingFault::NotANumber:
        m_tables->Refuse(slot, refused + QStringLiteral("\" is not a number. Type the "
                                                        "reading as digits, e.g. 10020 or "
                                                        "-5."));
        break;
    case sheets::ReadingFault::TooLarge:
        m_tables->Refuse(slot, refused + QStringLiteral("\" is beyond ") +
                                   Number(sheets::LargestReading) + QStringLiteral(" in size."));
        break;
    case sheets::ReadingFault::NeverSentCode:
        m_tables->Refuse(slot, SlotName(slot, m_session.Graded()) + QStringLiteral(": ") +
                                   QString::fromStdString(entry.reading.codeFault) +
                                   QStringLiteral(". Read the encoder's 12 lines again."));
        break;
    case sheets::ReadingFault::None:
        break;
    }
}

void SheetWindow::ReadingEditing(const ReadingSlot& slot, const QString& text)
{
    const bool kept = m_typing && m_typing->kept;
    m_typing = EditorReading{slot, text, kept};
    if (!m_typingTimer->isActive()) {
        m_typingTimer->start(); // not restarted at each key: a steady typist is kept too
    }
}

void SheetWindow::KeepTypedReading()
{
    if (!m_typing) {
        return;
    }
    // As it would be entered now; a text that is no reading yet ("-") adds nothing, but what
    // an earlier state of it put in the recovery file is taken out again.
    const std::optional<sheets::SheetDocument> typed =
        m_session.Typed(m_typing->slot, m_typing->text.trimmed().toStdString());
    if (!typed && !m_typing->kept) {
        return;
    }
    m_filePart->Keep(typed ? *typed : m_session.Document());
    m_typing->kept = true;
}

void SheetWindow::EditorClosed()
{
    if (m_controllerChangeWaiting) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_controllerChangeWaiting && !m_typing) {
                    ShowControllerChange();
                }
            },
            Qt::QueuedConnection);
    }
    // Closed without a change entered (Escape, or the same text again): the recovery file
    // goes back to the document as it is.
    const bool typingKept = m_typing && m_typing->kept;
    m_typing.reset();
    m_typingTimer->stop();
    if (typingKept) {
        KeepChange();
    }
}

void SheetWindow::ShowControllerChange()
{
    if (m_typing) {
        // The technician is typing: the tables are made anew once the editor closes, so that
        // nothing typed goes with them.
        m_controllerChangeWaiting = true;
        KeepChange();
        return;
    }
    m_controllerChangeWaiting = false;
    std::optional<ReadingSlot> focused = m_tables->FocusedSlot();
    if (!focused) {
        // On a figure of the row: its first reading, which the technician types next.
        if (const std::optional<sheets::ReadingKey> row = m_tables->FocusedRow()) {
            focused = ReadingSlot{*row, 1};
        }
    }
    ShowSheet();
    if (focused) {
        m_placing = true;
        m_tables->FocusSlot(*focused);
        m_placing = false;
    }
    KeepChange();
}

void SheetWindow::ShowGrades()
{
    const std::string chart = sheets::ErrorChart(m_session.Graded());
    m_chart->setVisible(!chart.empty());
    if (!chart.empty()) {
        m_chart->load(QByteArray::fromStdString(chart));
        // Drawn to the widget's shape, the chart's lettering would stretch with the splitter.
        m_chart->renderer()->setAspectRatioMode(Qt::KeepAspectRatio);
        m_chart->updateGeometry(); // a height for its width from the new drawing
    }
    m_panel->ShowOverall(m_session.Graded().overall);
    m_panel->ShowPoint(m_session.Graded(), CurrentRow());
}

std::optional<sheets::ReadingKey> SheetWindow::CurrentRow() const
{
    std::optional<sheets::ReadingKey> key = m_tables->FocusedRow();
    if (!key && !m_tables->Slots().empty()) {
        key = m_tables->Slots().front().key;
    }
    return key;
}

void SheetWindow::FocusPlace(const sheets::ReadingPlace& place)
{
    m_tables->FocusSlot(place);
}

void SheetWindow::KeepChange()
{
    m_filePart->Keep(m_session.Document());
}

void SheetWindow::SayInStatus(const QString& text)
{
    statusBar()->showMessage(text);
}

void SheetWindow::UpdateTitle()
{
    setWindowTitle(SheetProgramTitle + QStringLiteral(" \u2014 ") + m_files.ShownName() +
                   m_recordsPart->TitleState() + QStringLiteral("[*]"));
    setWindowModified(m_files.IsModified());
}

void SheetWindow::closeEvent(QCloseEvent* event)
{
    if (!MayLeave()) {
        event->ignore();
        return;
    }
    // Leaving stops control and says so; the controller is never vented unasked.
    m_controllerPart->DisconnectController();
    // Saved, unchanged or discarded on purpose: nothing left to recover.
    m_files.Close();
    event->accept();
}

} // namespace ui
