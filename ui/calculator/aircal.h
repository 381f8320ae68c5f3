// The main window. It shows the six parameters as texts of a core::Session and computes nothing
// itself: each handling hands the session what was typed, makes its move, and writes back only
// the boxes whose text changed (rewriting the focused box would drop its selection).
//   Load          the two refusals, then core::StartUp; the focus starts in Parm(3), Altitude.
//   Parm, incr    a box recomputes from its value whenever it loses the focus to another
//                 control of the program; Enter moves the focus along a fixed route; incr shows
//                 and stores the increment of CurrentParam.
//   SSpinUp/Dwn   while one is held (any mouse button), SpinTimer steps its parameter every
//                 100 ms, until the release or a limit; a press released before the first
//                 tick steps once.
//   labunit       a click cycles its category's unit; Command1 flips the Mach mode.
//   Command2      opens the delta window, which every recompute then keeps up to date.
#pragma once

#include "core/session.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace ui {

class DeltaCalc;
class StartupEnvironment;

class AirCal : public QWidget
{
    Q_OBJECT
public:
    explicit AirCal(core::Session& session, QWidget* parent = nullptr);
    ~AirCal() override;

    // The start-up sequence, run once before the window is shown. Returns false when the
    // program must end without showing the window (another instance runs, or the system's
    // separators are not "." and ","); the refusal has then been shown to the user.
    bool Load(StartupEnvironment& environment);

    // The selected unit names into the unit labels of this window and, while it is shown, of
    // the delta window; painted before returning.
    void RefreshUnitLabels();

public Q_SLOTS:
    // One tick of SpinTimer; tests call it to step time by hand.
    void SpinTimerTimer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // BuildControls builds the window from these, one group of controls each.
    void SetUpWindow();
    void BuildParameterRows();
    void BuildTopBar();
    void BuildUnitFrame();
    void BuildCredits();
    void BuildTabOrder();
    void BuildControls();
    bool FilterBoxEvent(QLineEdit* box, std::optional<core::ParamIndex> index, QEvent* event);
    bool FilterStepButtonEvent(QPushButton* button, core::ParamIndex index, bool up, QEvent* event);

    void ParmGotFocus(core::ParamIndex index);
    void ParmKeyPress(core::ParamIndex index, int keyAscii);
    void ParmLostFocus(core::ParamIndex index);
    void incrGotFocus();
    void incrKeyPress(int keyAscii);
    void incrLostFocus();
    void SSpinUpMouseDown(core::ParamIndex index);
    void SSpinDwnMouseDown(core::ParamIndex index);
    void SSpinUpMouseUp(core::ParamIndex index);
    void SSpinDwnMouseUp(core::ParamIndex index);
    void labunitClick(core::UnitCategory category);
    void Command1Click();
    void Command2Click();

    void StartStepping(core::ParamIndex index, bool up);
    void StepIfNotYetStepped(core::ParamIndex index, bool up);
    void ShowMachFace(const core::MachFace& face);
    // What was typed into the boxes of both windows, for the session's next move.
    void HandOverTypedTexts();
    // The session's texts into the boxes of both windows.
    void ShowSessionTexts();

    // Names and descriptions for a screen reader; they follow the units and the Mach mode.
    void DescribeUnitControls();
    void DescribeIncrementBox();
    void DescribeMachSwitch();

    core::Session& m_session;

    std::array<QLineEdit*, core::ParamCount> m_parm{};
    std::array<QLabel*, core::ParamCount> m_labparm{};
    std::array<QPushButton*, core::ParamCount> m_spinUp{};
    std::array<QPushButton*, core::ParamCount> m_spinDwn{};
    std::array<QLabel*, core::CategoryCount> m_labunit{};
    QLineEdit* m_incr = nullptr;
    QLabel* m_labincr = nullptr;
    QPushButton* m_command1 = nullptr;
    QPushButton* m_command2 = nullptr;
    QFrame* m_frame1 = nullptr;
    QLabel* m_labela = nullptr;
    QTimer* m_spinTimer = nullptr;
    QPointer<DeltaCalc> m_delta;
    QPixmap m_logo;

    // The step button of the last press: its parameter (none before the first press) and
    // whether it steps up.
    std::optional<core::ParamIndex> m_pressedParam;
    bool m_pressedUp = false;
    bool m_spinning = false;
    int m_ticksSincePress = 0;
    core::ParamIndex m_currentParam = core::Pstat;
    std::array<QString, core::ParamCount> m_incrementTips;

    // The box that has had its GotFocus and not yet its LostFocus. The toolkit also moves the
    // keyboard focus for a context menu or a switch to another program; those are not a move
    // to another control and run neither handling.
    QLineEdit* m_focusedBox = nullptr;
    // A box that a mouse press has just focused: that press, its drag and its release would
    // place the cursor and undo the selection of GotFocus, so the box does not see them.
    QLineEdit* m_clickFocusedBox = nullptr;
    bool m_shownBefore = false;
};

} // namespace ui
