#include "ui/delta_calc.h"

namespace ui {

DeltaCalc::DeltaCalc(core::CalcState& state, QWidget* parent) : QWidget(parent), m_state(state) {}

void DeltaCalc::Open(const core::ParamTexts& /*parm*/)
{
    show();
}

void DeltaCalc::RefreshUnitLabels() {}

bool DeltaCalc::IsShown() const
{
    return isVisible();
}

void DeltaCalc::SetFeet0(const std::string& /*text*/) {}
void DeltaCalc::SetKnots0(const std::string& /*text*/) {}
void DeltaCalc::BlankAirspeedDelta() {}
void DeltaCalc::EnableAirspeedDelta() {}

} // namespace ui
