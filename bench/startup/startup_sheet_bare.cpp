// The floor for startup_sheet_bench: a plain main window with the test-sheet window's kinds and
// numbers of widgets and none of its logic: a menu bar of three menus, three labels above a
// splitter, a scroll area holding a form (19 line edits, 2 combo boxes, 29 labels) and seven
// tables of the shapes and texts of a new 20000 ft sheet, and the same chart in an SVG widget.
// Ended the same way at its first paint. Usage: startup_sheet_bare CHART.svg
#include "bench/startup/first_paint.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QSvgWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>
#include <iostream>

namespace {

struct TableShape
{
    int rows;
    int columns;
};

// The seven sections of a new altimeter sheet to 20000 ft.
constexpr std::array<TableShape, 7> Tables = {
    {{16, 7}, {2, 8}, {1, 5}, {7, 7}, {1, 7}, {8, 6}, {16, 6}}};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::cerr << "usage: startup_sheet_bare CHART.svg\n";
        return 2;
    }
    QFile chartFile(QString::fromLocal8Bit(argv[1]));
    if (!chartFile.open(QIODevice::ReadOnly)) {
        std::cerr << "startup_sheet_bare: cannot read " << argv[1] << '\n';
        return 1;
    }
    const QByteArray chart = chartFile.readAll();

    QMainWindow window;
    window.resize(1280, 860);
    for (const char* title : {"File", "Report", "Help"}) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(title));
        for (int k = 0; k < 5; ++k) {
            menu->addAction(QStringLiteral("Command"));
        }
    }

    auto* central = new QWidget(&window);
    auto* layout = new QVBoxLayout(central);
    QFont large = central->font();
    large.setPixelSize(48);
    large.setBold(true);
    // One line above the sheet: the pressure to set, the point's detail, the overall verdict.
    auto* top = new QHBoxLayout;
    auto* pressure = new QLabel(QStringLiteral("31.0185 inHg"), central);
    pressure->setFont(large);
    top->addWidget(pressure);
    top->addWidget(new QLabel(QStringLiteral("Scale error at -1000 feet"), central));
    top->addStretch(1);
    top->addWidget(new QLabel(QStringLiteral("Verdict: INCOMPLETE"), central));
    layout->addLayout(top);

    auto* splitter = new QSplitter(central);
    auto* scroll = new QScrollArea(splitter);
    auto* page = new QWidget(scroll);
    auto* pageLayout = new QVBoxLayout(page);
    // The form as the window sets it out: four labelled boxes a line.
    auto* form = new QGridLayout;
    for (int k = 0; k < 21; ++k) {
        QWidget* box = nullptr;
        if (k < 19) {
            box = new QLineEdit(QStringLiteral("0"), page);
        } else {
            auto* combo = new QComboBox(page);
            combo->addItems({QStringLiteral("inHg"), QStringLiteral("P.S.I."),
                             QStringLiteral("h.Pa"), QStringLiteral("mmHg")});
            box = combo;
        }
        form->addWidget(new QLabel(QStringLiteral("Field:"), page), k / 4, 2 * (k % 4));
        form->addWidget(box, k / 4, 2 * (k % 4) + 1);
    }
    pageLayout->addLayout(form);
    // The window's other labels: units, hints and message lines, on one line.
    auto* more = new QHBoxLayout;
    for (int k = 0; k < 8; ++k) {
        more->addWidget(new QLabel(QStringLiteral("feet"), page));
    }
    pageLayout->addLayout(more);
    for (const TableShape& shape : Tables) {
        pageLayout->addWidget(new QLabel(QStringLiteral("Section: INCOMPLETE"), page));
        auto* table = new QTableWidget(shape.rows, shape.columns, page);
        for (int row = 0; row < shape.rows; ++row) {
            for (int column = 0; column < shape.columns; ++column) {
                table->setItem(row, column, new QTableWidgetItem(QStringLiteral("29.9213")));
            }
        }
        // Laid out as the window lays its tables out: every row in sight, columns to their texts.
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->verticalHeader()->hide();
        table->resizeColumnsToContents();
        int height = table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth();
        int width = 2 * table->frameWidth();
        for (int row = 0; row < shape.rows; ++row) {
            height += table->rowHeight(row);
        }
        for (int column = 0; column < shape.columns; ++column) {
            width += table->columnWidth(column);
        }
        table->setFixedHeight(height);
        table->setMinimumWidth(width);
        pageLayout->addWidget(table);
    }
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    auto* chartWidget = new QSvgWidget(splitter);
    chartWidget->load(chart);
    layout->addWidget(splitter, 1);
    window.setCentralWidget(central);

    ExitOnFirstPaint exitOnFirstPaint;
    window.installEventFilter(&exitOnFirstPaint);
    window.show();
    return QApplication::exec();
}
