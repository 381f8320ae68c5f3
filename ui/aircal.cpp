#include "ui/aircal.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ui {

AirCal::AirCal(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Velmora: the main window is being built."), this));
}

} // namespace ui
