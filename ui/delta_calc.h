// The delta calculator window. Being built: the main window reaches it only through this API.
#pragma once

#include "core/calc_state.h"
#include "core/engine.h"

#include <QWidget>

namespace ui {

class DeltaCalc : public QWidget, public core::DeltaLink
{
    Q_OBJECT
public:
    explicit DeltaCalc(core::CalcState& state, QWidget* parent = nullptr);

    // A click on the main window's DeltaCal button: references from the main window's boxes,
    // unit labels from the current names, then shown (not modal).
    void Open(const core::ParamTexts& parm);
    // The four unit labels from the current unit names.
    void RefreshUnitLabels();

    bool IsShown() const override;
    void SetFeet0(const std::string& text) override;
    void SetKnots0(const std::string& text) override;
    void BlankAirspeedDelta() override;
    void EnableAirspeedDelta() override;

private:
    core::CalcState& m_state;
};

} // namespace ui
