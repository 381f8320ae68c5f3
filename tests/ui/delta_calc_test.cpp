/*
 * Includes ui/delta_calc.h first, so that header must compile without help from others.
 */
#include "ui/delta_calc.h"

#include <QtTest>

class DeltaCalcTest : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(DeltaCalcTest)
#include "delta_calc_test.moc"
