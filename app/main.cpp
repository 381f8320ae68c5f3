#include "ui/aircal.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ui::AirCal window;
    window.show();
    return QApplication::exec();
}
