// The part the serial and the TCP link share: a file descriptor read into a line buffer with
// poll() and bounded waits. Private to the controller library.
#pragma once

#include "controller/link.h"

#include <string>

namespace controller {

class FdLink : public Link
{
public:
    FdLink(int fd, std::string name);
    ~FdLink() override;
    FdLink(const FdLink&) = delete;
    FdLink& operator=(const FdLink&) = delete;

    void WriteLine(std::string_view line) override;
    std::string ReadLine(Seconds timeout) override;
    void DiscardInput() override;
    const std::string& Name() const override { return m_name; }

protected:
    // One write of at most size bytes; returns what write(2) or send(2) returns.
    virtual long WriteSome(const char* data, std::size_t size) = 0;
    // A socket's read of 0 bytes is the end of the connection; a raw terminal's (VMIN = 0) only
    // says that nothing is there, and its end shows as a hang-up.
    virtual bool EmptyReadEnds() const = 0;
    int Fd() const { return m_fd; }

private:
    // Reads what is there now, without waiting; false when nothing was there. hungUp: poll()
    // reported a hang-up, so an empty read is the end on any device.
    bool ReadAvailable(bool hungUp);
    [[noreturn]] void Lost(const std::string& reason);
    // Drops the rest of a refused over-long reply, up to and including its line end.
    void SkipRefusedReply();

    int m_fd;
    std::string m_name;
    std::string m_buffer;
    bool m_skipping = false; // inside an over-long reply, until its line end
    bool m_lost = false;
};

// The message of errno, for the user.
std::string SystemReason(int error);

std::unique_ptr<Link> OpenSerialLink(const LinkAddress& address);
std::unique_ptr<Link> OpenTcpLink(const LinkAddress& address, Seconds connectTimeout);

} // namespace controller
