/*
 * Builds a Qt Test program with no test functions of its own.
 */
#include "ui/aircal.h"

#include <QtTest>

class AirCalTest : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(AirCalTest)
#include "aircal_test.moc"
