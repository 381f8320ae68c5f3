// The delta calculator window: the pressure change for an altitude or airspeed step around the
// main window's values. Its boxes are what the user sees; around every event their texts are
// copied into a core::DeltaPanel, which does all the computing, and back, so the window holds
// only layout, focus and the message box.
#pragma once

#include "core/calc_state.h"
#include "core/delta.h"
#include "core/engine.h"

#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;

namespace ui {

class DeltaCalc : public QWidget, public core::DeltaLink
{
    Q_OBJECT
public:
    // A window of its own even with a parent, hidden until Open. Closing it deletes it, so the
    // next DeltaCal click builds a fresh one; hold it through a QPointer.
    explicit DeltaCalc(core::CalcState& state, QWidget* parent = nullptr);

    // A click on the main window's DeltaCal button: references from the main window's boxes,
    // unit labels from the current names, then shown (not modal).
    void Open(const core::ParamTexts& parm);
    // The four unit labels from the current unit names.
    void RefreshUnitLabels();

    // Shows "Not Correct Value"; by default a modal box with OK only and the application's
    // title. Tests put a recorder in its place, since a modal box would wait for a click.
    using MessageHook = std::function<void(const QString& text)>;
    void SetMessageHook(MessageHook hook);

    bool IsShown() const override;
    void SetFeet0(const std::string& text) override;
    void SetKnots0(const std::string& text) override;
    void BlankAirspeedDelta() override;
    void EnableAirspeedDelta() override;

private:
    void FeetKeyPress();  // Enter in feet(1)
    void KnotsKeyPress(); // Enter in Knots(1)
    void Refuse();
    void ShowMessage();
    // Names and descriptions for a screen reader, from the units the labels show.
    void DescribeControls();

    // Box texts into the panel, and the panel's texts back into the boxes.
    void Pull();
    void Push();

    core::CalcState& m_state;
    core::DeltaPanel m_panel;
    MessageHook m_messageHook;

    QLineEdit* m_feet0 = nullptr;
    QLineEdit* m_feet1 = nullptr;
    QLineEdit* m_feet2 = nullptr;
    QLineEdit* m_knots0 = nullptr;
    QLineEdit* m_knots1 = nullptr;
    QLineEdit* m_knots2 = nullptr;
    std::array<QLabel*, 4> m_labunit{};
};

} // namespace ui
