// The delta calculator window: the pressure change for an altitude or airspeed step around the
// main window's values. Its boxes show the delta panel of the main window's core::Session, which
// does all the computing, so the window holds only layout, focus and the message box.
#pragma once

#include "core/session.h"

#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;

namespace ui {

class DeltaCalc : public QWidget
{
    Q_OBJECT
public:
    // A window of its own even with a parent, hidden until Open. Closing it deletes it, so the
    // next DeltaCal click builds a fresh one; hold it through a QPointer.
    explicit DeltaCalc(core::Session& session, QWidget* parent = nullptr);

    // A click on the main window's DeltaCal button: the session opens its delta panel (taking
    // the references from the main window's boxes), the unit labels follow the current names,
    // and the window is shown (not modal).
    void Open();
    // The four unit labels from the current unit names.
    void RefreshUnitLabels();
    // What was typed into the delta inputs, for the session's next move.
    void HandOverTypedTexts();
    // The panel's texts into the boxes.
    void ShowPanel();

    // Shows "Not Correct Value"; by default a modal box with OK only and the application's
    // title. Tests put a recorder in its place, since a modal box would wait for a click.
    using MessageHook = std::function<void(const QString& text)>;
    void SetMessageHook(MessageHook hook);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FeetKeyPress();  // Enter in feet(1)
    void KnotsKeyPress(); // Enter in Knots(1)
    void Refuse();
    void ShowMessage();
    // Names and descriptions for a screen reader, from the units the labels show.
    void DescribeControls();

    core::Session& m_session;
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
