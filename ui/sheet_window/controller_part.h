// The test-sheet window's Controller menu: a pressure controller sets the row the technician is
// on (static; an airspeed row's total pressure too), the pressures it held are kept with the row,
// and the leak tests are measured by it. An overspeed row's airspeed is ramped until the
// technician hears the warning, and a vertical speed row's rate is held while the technician
// reads; the moves' buttons and what they measure live show in the point panel. What the technician
// types is never touched by it, but for a leak row's two readings, and those only after asking.
// Which row, and whether the sheet takes what was held, the session says; the part carries it to
// the driver's link and says in the status bar where the controller stands.
#pragma once

#include "controller/pressure_units.h"
#include "sheets/sheet_session.h"
#include "ui/sheet_window/controller.h"

#include <QObject>
#include <QString>

#include <optional>

class QAction;
class QLabel;
class QMenu;
class QWidget;

namespace ui {

class SheetDialogs;

class SheetControllerPart : public QObject
{
    Q_OBJECT
public:
    // What the part asks of the window that shows the sheet.
    class Host
    {
    public:
        // The row the technician is on: the focused one, else the sheet's first.
        virtual std::optional<sheets::ReadingKey> CurrentRow() const = 0;
        // The focus onto place, as the technician would move it.
        virtual void FocusPlace(const sheets::ReadingPlace& place) = 0;
        // The session changed by the controller: shown anew and kept.
        virtual void ShowControllerChange() = 0;

    protected:
        ~Host() = default;
    };

    // window: the parent of the status bar's controller state.
    SheetControllerPart(Host& host, sheets::SheetSession& session, SheetDialogs& dialogs,
                        QWidget& window);

    // The part's commands, into the window's Controller menu.
    void FillMenu(QMenu* menu);
    // Where the controller stands, for the window's status bar.
    QLabel* StateLabel() const { return m_state; }
    // The ramp's and the rate hold's buttons and what they measure, for the point panel; shown
    // on the rows they apply to.
    QWidget* MovesPanel() const { return m_moves; }
    // The technician moved to another row, or the sheet was signed: the commands that apply
    // there.
    void RowChanged();

    bool ConnectController(const ControllerChoice& choice);
    bool SetCurrentPoint();
    // The next row with a pressure to set gets the focus and is set.
    bool SetNextPoint();
    bool RunLeakTest();
    // The overspeed row the technician is on: its airspeed ramped at the chosen rate until
    // WarningHeard, Stop or the ramp's ceiling.
    bool RampAirspeed();
    // The warning sounded: the airspeed measured becomes the row's reading, with the pressures
    // and the ramp's rate applied, and both sides are held.
    void WarningHeard();
    // The vertical speed row the technician is on: its rate held about the sheet's altitude.
    bool HoldRate();
    bool VentController();
    void StopController();
    void DisconnectController();
    SheetController* Controller() const { return m_controller; }

private:
    void UpdateActions();
    void ShowState(const QString& state);
    void ConnectChosen();
    controller::PressureUnit ControllerUnit() const;
    // The highest airspeed the Connect dialog offers: the sheet's highest and a margin.
    double MaxAirspeedFor() const;
    // A signed sheet takes nothing from the controller: says so, and true then.
    bool RefusedToController();
    // Whether the row may be moved again: true when it has no reading, else asked, naming the row
    // and then question (what replaces its reading).
    bool MayReplaceReading(const sheets::ReadingKey& key, const QString& question);
    void ShowMeasured(bool pitot, double pressure, bool inLimits);
    void RowHeld(const sheets::ReadingKey& key, const RowPressures& measured);
    void ShowHolding(double staticPressure, double pitotPressure, bool inLimits);
    void LeakMeasured(const sheets::ReadingKey& key, double held, double start, double end);
    void ShowRamp(double casKnots);
    void RampEnded(const sheets::ReadingKey& key, const RampResult& result);
    void ShowRate(const sheets::ReadingKey& key, double feetPerMinute, double altitudeFeet,
                  bool held);
    void RateHoldEnded(const sheets::ReadingKey& key, const RateResult& result);
    // The highest altitude the static side may stand for: the sheet's own, and for a vertical
    // speed sheet the top of the band its fastest rate is held through.
    double MaxAltitudeFor() const;
    // The point panel's line of what a ramp or a rate hold measures.
    void ShowMove(const QString& text);
    void Failed(const QString& message, bool lost);

    Host& m_host;
    sheets::SheetSession& m_session;
    SheetDialogs& m_dialogs;
    SheetController* m_controller = nullptr;
    ControllerChoice m_choice;
    QString m_name;
    QLabel* m_state = nullptr;
    std::optional<sheets::ReadingKey> m_lastSetRow; // F6 moves on from it
    bool m_heldOutOfLimitsSaid = false;
    // What a held pair is, when a ramp or a rate hold left it: said before it instead of a held
    // row's words, and never taken for a row out of limits while its new set-point settles.
    QString m_heldAfterMove;
    std::optional<double> m_rampCeiling; // of the ramp running
    bool m_rateKept = false;             // the rate hold running has kept its rate
    QWidget* m_moves = nullptr;
    QLabel* m_moveState = nullptr;
    QLabel* m_rampRate = nullptr;
    QAction* m_connectAction = nullptr;
    QAction* m_setAction = nullptr;
    QAction* m_nextAction = nullptr;
    QAction* m_leakAction = nullptr;
    QAction* m_rampAction = nullptr;
    QAction* m_heardAction = nullptr;
    QAction* m_rateAction = nullptr;
    QAction* m_stopAction = nullptr;
    QAction* m_ventAction = nullptr;
    QAction* m_disconnectAction = nullptr;
};

} // namespace ui
