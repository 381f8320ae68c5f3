// The main window. Being built: for now a placeholder that says so.
#pragma once

#include <QWidget>

namespace ui {

class AirCal : public QWidget
{
    Q_OBJECT
public:
    explicit AirCal(QWidget* parent = nullptr);
};

} // namespace ui
