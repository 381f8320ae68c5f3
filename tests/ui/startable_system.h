// A system that lets the program start: no other instance, "." and "," as separators.
#pragma once

#include "ui/calculator/startup_checks.h"

class StartableSystem : public ui::StartupEnvironment
{
public:
    bool OtherInstanceRunning() override { return false; }
    QString DecimalSymbol() const override { return QStringLiteral("."); }
    QString ThousandsSymbol() const override { return QStringLiteral(","); }
    QString ExecutableName() const override { return QStringLiteral("velmora"); }
    void ShowMessage(const QString&, const QString&, ui::MessageIcon) override {}
};
