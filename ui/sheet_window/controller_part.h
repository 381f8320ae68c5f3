// The test-sheet window's Controller menu: a pressure controller sets the row the technician is
// on (static; an airspeed row's total pressure too), the pressures it held are kept with the row,
// and the leak tests are measured by it. What the technician types is never touched by it, but
// for a leak row's two readings, and those only after asking. Which row, and whether the sheet
// takes what was held, the session says; the part carries it to the driver's link and says in
// the status bar where the controller stands.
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

    bool ConnectController(const ControllerChoice& choice);
    bool SetCurrentPoint();
    // The next row with a pressure to set gets the focus and is set.
    bool SetNextPoint();
    bool RunLeakTest();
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
    void ShowMeasured(bool pitot, double pressure, bool inLimits);
    void RowHeld(const sheets::ReadingKey& key, const RowPressures& measured);
    void ShowHolding(double staticPressure, double pitotPressure, bool inLimits);
    void LeakMeasured(const sheets::ReadingKey& key, double held, double start, double end);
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
    QAction* m_connectAction = nullptr;
    QAction* m_setAction = nullptr;
    QAction* m_nextAction = nullptr;
    QAction* m_leakAction = nullptr;
    QAction* m_stopAction = nullptr;
    QAction* m_ventAction = nullptr;
    QAction* m_disconnectAction = nullptr;
};

} // namespace ui
