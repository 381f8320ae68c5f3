// The one fault of the pressure-controller driver. Whatever stops a command (an unsafe request
// refused before anything is sent, an error the controller reports, a reply that does not come
// or does not read, a link that cannot be opened or is lost) arrives as a ControllerError whose
// what() is one line for the user naming the command and, where there is one, the controller's
// own error text.
#pragma once

#include <stdexcept>
#include <string>

namespace controller {

class ControllerError : public std::runtime_error
{
public:
    enum class Kind
    {
        Refused,  // refused before it was sent: unsafe, out of bounds, or a bad link name
        Reported, // the controller's error queue held an error after the command
        Timeout,  // no reply in time, or a wait that did not end in time
        Garbled,  // a reply that does not read as the answer to its command
        Link,     // the link could not be opened, or was lost
        Envelope, // a module left its path or the pair its safety envelope; the move was ended
    };

    ControllerError(Kind kind, const std::string& message)
        : std::runtime_error(message), m_kind(kind)
    {}

    Kind GetKind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace controller
