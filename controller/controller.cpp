/*
 * Talks to a two-module pressure controller over a text link, one line at a time, and turns its
 * replies into checked values. Commands and queries pass through Exchange, and the error queue is
 * read after them so that a fault is blamed on the line that caused it. A module is made ready
 * with Prepare and set going with Start or StartPair, which note it as switched on. Close uses
 * that note to switch control off again and then gives the front panel back. A lost link is
 * remembered, and only Close tries to open it again.
 */
#include "controller/controller.h"

#include "controller/driver_detail.h"
#include "controller/replies.h"
#include "core/number_text.h"

#include <algorithm>
#include <cmath>

namespace controller {

namespace {

// The queue holds five entries and its overflow entry (the controller's SCPI manual, p. 3-10);
// a queue that has not emptied after this many reads is not answering sensibly.
constexpr int MostErrorReads = 8;
// A reply shown in a message is cut here: enough to recognise it, never a screenful.
constexpr std::size_t ShownReplyBytes = 80;

// In the form the controller itself uses, such as -113,"Undefined header".
std::string EntryText(const ErrorEntry& entry)
{
    return std::to_string(entry.code) + ",\"" + Printable(entry.text) + "\"";
}

// No entries give an empty text, which QueryUnchecked takes as nothing to report.
std::string EntriesText(const std::vector<ErrorEntry>& entries)
{
    std::string text;
    for (const ErrorEntry& entry : entries) {
        text += (text.empty() ? "" : "; ") + EntryText(entry);
    }
    return text;
}

// Converts by way of hPa: 30 inHg, at about 33.864 hPa each, is about 1015.9 hPa. A value already
// in the unit wanted is returned untouched, free of rounding. An unknown source unit gives
// nothing, and the caller must deal with that.
std::optional<double> InUnit(double value, std::optional<PressureUnit> from, PressureUnit to)
{
    if (!from) {
        return std::nullopt;
    }
    return *from == to ? value : value * HpaPer(*from) / HpaPer(to);
}

} // namespace

// Checks the settings before the first line is sent, then clears the controller's status with
// *CLS, which also shows that the link works and that the error queue reads empty.
Controller::Controller(std::unique_ptr<Link> link, const Clock& clock, ControllerSettings settings)
    : m_link(std::move(link)), m_clock(clock), m_settings(settings)
{
    // ModuleOf finds the other module as 3 minus this one, which holds only for 1 and 2.
    if (m_settings.staticModule != 1 && m_settings.staticModule != 2) {
        Refuse("the static module is module 1 or 2, not " +
               std::to_string(m_settings.staticModule));
    }
    if (!Positive(m_settings.readTimeout.count()) || !Positive(m_settings.pollInterval.count())) {
        Refuse("the read time-out and the poll interval must be longer than 0 s");
    }
    const SafetyLimits& limits = m_settings.limits;
    if (!std::isfinite(limits.maxAltitudeFeet)) {
        Refuse("the maximum altitude is not a number");
    }
    // A rate limit that is absent means no limit; only one that is given has to be positive.
    if ((limits.climbFeetPerMinute && !Positive(*limits.climbFeetPerMinute)) ||
        (limits.airspeedKnotsPerMinute && !Positive(*limits.airspeedKnotsPerMinute))) {
        Refuse("a rate limit must be more than 0");
    }
    if (!(limits.maxAirspeedKnots > 0.0 && limits.maxAirspeedKnots <= MostMaxAirspeedKnots)) {
        Refuse("the maximum airspeed must be more than 0 kt and at most " +
               core::NumberText(MostMaxAirspeedKnots) + " kt");
    }
    try {
        Command("*CLS");
    } catch (const ControllerError&) {
        // The exchange reached the controller and took it into remote: the front panel back,
        // unless there is no link to send it on.
        if (!m_lost) {
            // Needed here because a constructor that throws gets no destructor call, so Close will
            // not run. Sent with Exchange and not Command, whose read of the error queue would
            // take the controller into remote again.
            try {
                Exchange(":LOC", false);
            } catch (const ControllerError&) {
                // The fault being thrown says what went wrong first.
            }
        }
        throw;
    }
}

// When the caller has closed already, Close returns at once. Otherwise its notes are lost here, so
// a caller who wants to report them has to call Close itself.
Controller::~Controller()
{
    try {
        Close();
    } catch (...) {
        // Close reports its faults as notes; nothing else may leave a destructor.
    }
}

// The two module numbers add up to 3: with static on 1 pitot is 2, with static on 2 it is 1.
int Controller::ModuleOf(Role role) const
{
    return role == Role::Static ? m_settings.staticModule : 3 - m_settings.staticModule;
}

// The inverse of ModuleOf for modules 1 and 2.
Role Controller::RoleOf(int module) const
{
    return module == m_settings.staticModule ? Role::Static : Role::Pitot;
}

std::string Controller::ModuleText(Role role) const
{
    return "module " + std::to_string(ModuleOf(role)) + " (" + std::string(RoleName(role)) + ")";
}

// Sends one line and, if asked, waits for one reply. It does not look at the error queue, which is
// up to the caller. Faults are thrown again with the line in front and their kind kept, because
// callers decide by the kind.
std::string Controller::Exchange(const std::string& line, bool withReply)
{
    // Once lost, the link is not tried again by later calls, so each fails at once instead of
    // waiting for a time-out.
    if (m_lost) {
        throw ControllerError(Kind::Link, line + ": the link " + m_link->Name() + " is lost");
    }
    try {
        // A reply that came too late for an earlier query may still be waiting; left there, it
        // would be taken as the answer to this line.
        m_link->DiscardInput();
        m_link->WriteLine(line);
        return withReply ? m_link->ReadLine(m_settings.readTimeout) : std::string();
    } catch (const ControllerError& e) {
        // A time-out does not mark the link as lost, so the error queue can still be read after it
        // to find out why.
        if (e.GetKind() == Kind::Link) {
            m_lost = true;
        }
        throw ControllerError(e.GetKind(), line + ": " + e.what());
    }
}

// Does not return: callers read the optional they have just tested straight after calling it. The
// reply is cut by its raw bytes, before unprintable ones are rewritten.
void Controller::Garbled(const std::string& sent, const std::string& reply)
{
    std::string shown = Printable(reply.substr(0, ShownReplyBytes));
    if (reply.size() > ShownReplyBytes) {
        shown += "...";
    }
    throw ControllerError(Kind::Garbled, sent + ": garbled reply \"" + shown + "\"");
}

// Keeps the whole line for messages beside the data taken from it. It leaves the error queue
// alone, which ReadErrors depends on: a checked query there would call ReadErrors again without
// end.
Controller::Reply Controller::RawQuery(const std::string& line)
{
    Reply reply;
    reply.line = Exchange(line, true);
    const std::optional<std::string_view> data = ReplyData(reply.line);
    if (!data) {
        Garbled(line, reply.line);
    }
    reply.data = std::string(*data);
    return reply;
}

// The query to use by default: a reply counts only once the error queue has been found empty.
Controller::Reply Controller::Query(const std::string& line)
{
    const Reply reply = QueryUnchecked(line);
    CheckErrors(line);
    return reply;
}

void Controller::CheckErrors(const std::string& sent)
{
    // An error a query left would otherwise be read after the next command and blamed on it.
    const std::vector<ErrorEntry> entries = ReadErrors(sent);
    if (!entries.empty()) {
        throw ControllerError(Kind::Reported,
                              sent + ": the controller answered " + EntriesText(entries));
    }
}

// Leaves the error queue unread when a reply came, so the caller owes a CheckErrors. Only after a
// time-out does it read the queue, to explain the silence.
Controller::Reply Controller::QueryUnchecked(const std::string& line)
{
    try {
        return RawQuery(line);
    } catch (const ControllerError& e) {
        if (e.GetKind() != Kind::Timeout || m_lost) {
            throw;
        }
        // A query the controller did not take gets an error entry instead of a reply: say it.
        std::string held;
        // A failure to read the queue is dropped, since the time-out is the fault to report.
        try {
            held = EntriesText(ReadErrors(line));
        } catch (const ControllerError&) {
            held.clear();
        }
        // The inner handler has ended by now, so this throws the original time-out again.
        if (held.empty()) {
            throw;
        }
        throw ControllerError(Kind::Timeout, std::string(e.what()) +
                                                 "; the controller's error queue holds " + held);
    }
}

// Reads entries one by one until the controller answers code 0, which empties the queue. A fault
// on the way throws, and the entries read so far are not returned.
std::vector<ErrorEntry> Controller::ReadErrors(const std::string& sent)
{
    const std::string query = ":SYST:ERR?";
    // Messages name the command the read follows, if any, then the query.
    const std::string after = sent.empty() ? query : sent + ", then " + query;
    std::vector<ErrorEntry> entries;
    // Five entries, the overflow entry and the closing 0 take seven reads, so eight leaves one to
    // spare.
    for (int read = 0; read < MostErrorReads; ++read) {
        Reply reply;
        try {
            reply = RawQuery(query);
        } catch (const ControllerError& e) {
            throw ControllerError(e.GetKind(), sent.empty() ? std::string(e.what())
                                                            : sent + ", then " + e.what());
        }
        const std::optional<ErrorEntry> entry = ParseErrorEntry(reply.data);
        if (!entry) {
            Garbled(after, reply.line);
        }
        if (entry->code == 0) {
            return entries;
        }
        entries.push_back(*entry);
    }
    throw ControllerError(Kind::Garbled, after + ": the error queue was not empty after " +
                                             std::to_string(MostErrorReads) + " reads");
}

// A command gets no reply of its own; the empty error queue read after it is what shows that the
// controller took it.
void Controller::Command(const std::string& line)
{
    Exchange(line, false);
    CheckErrors(line);
}

// field may be one part of the reply, but a fault quotes the whole line, so that the message shows
// what arrived.
double Controller::Number(const std::string& sent, const Reply& reply, std::string_view field)
{
    const std::optional<double> value = ReplyNumber(field);
    if (!value) {
        Garbled(sent, reply.line);
    }
    return *value;
}

Identity Controller::Identify()
{
    Identity identity;
    const std::string idn = "*IDN?";
    const Reply reply = Query(idn);
    const std::vector<std::string_view> fields = ReplyFields(reply.data);
    // Maker and model must be there; an empty serial number or version is accepted.
    if (fields.size() != 4 || fields[0].empty() || fields[1].empty()) {
        Garbled(idn, reply.line);
    }
    identity.maker = Printable(fields[0]);
    identity.model = Printable(fields[1]);
    identity.serial = Printable(fields[2]);
    identity.version = Printable(fields[3]);
    for (int module = 1; module <= 2; ++module) {
        // The number asked for is one above the module's: 2 for module 1 and 3 for module 2.
        const std::string sn = ":INST:SN" + Suffix(module + 1) + "?";
        const Reply serial = Query(sn);
        // An integer, the controller's SCPI manual, p. 4-27; some firmware quotes it.
        const std::string number = QuotedText(serial.data).value_or(serial.data);
        if (!ReplyInteger(number)) {
            Garbled(sn, serial.line);
        }
        // Kept as the text received, once it is known to be an integer, so that leading zeros
        // survive.
        identity.moduleSerials[module - 1] = number;
    }
    const std::string vers = ":INST:VERS1?";
    const Reply version = Query(vers);
    const std::optional<std::string> software = QuotedText(version.data);
    if (!software) {
        Garbled(vers, version.line);
    }
    identity.software = Printable(*software);
    return identity;
}

// The name as the controller spells it, not cleaned for display, so messages pass it through
// Printable.
std::string Controller::UnitName(Role role)
{
    const std::string query = ":UNIT" + Suffix(ModuleOf(role)) + ":PRES?";
    const Reply reply = Query(query);
    // A unit is a single bare word; a space, comma or quote means that the reply belongs to
    // something else.
    if (reply.data.find_first_of(" ,\"") != std::string::npos) {
        Garbled(query, reply.line);
    }
    return reply.data;
}

// For single readings. InLimitsOf does the work, and the error check follows only after the reply
// has been parsed.
Reading Controller::ReadInLimits(Role role)
{
    const Reading reading = InLimitsOf(role);
    CheckErrors(":SENS" + Suffix(ModuleOf(role)) + ":PRES:INL?");
    return reading;
}

// One exchange instead of two, but an error the query left stays in the queue, so the caller must
// call CheckErrors before the next command. A reply of 1013.25,1 gives the value, the same digits
// as text, and true for in limits.
Reading Controller::InLimitsOf(Role role)
{
    const std::string query = ":SENS" + Suffix(ModuleOf(role)) + ":PRES:INL?";
    const Reply reply = QueryUnchecked(query);
    const std::vector<std::string_view> fields = ReplyFields(reply.data);
    if (fields.size() != 2) {
        Garbled(query, reply.line);
    }
    const std::optional<bool> flag = ReplyFlag(fields[1]);
    if (!flag) {
        Garbled(query, reply.line);
    }
    return {Number(query, reply, fields[0]), std::string(fields[0]), *flag};
}

// In whatever unit the module shows; PressureIn converts it.
double Controller::ReadPressure(Role role)
{
    const std::string query = ":SENS" + Suffix(ModuleOf(role)) + ":PRES?";
    const Reply reply = Query(query);
    return Number(query, reply, reply.data);
}

// Uses queries only, so it changes neither the unit nor control. A unit without a conversion
// leaves unit empty while unitName still holds the controller's name for it.
ModuleStatus Controller::Read(Role role)
{
    ModuleStatus status;
    status.role = role;
    status.module = ModuleOf(role);
    status.unitName = UnitName(role);
    status.unit = PressureUnitByControllerName(status.unitName);
    status.reading = ReadInLimits(role);
    const std::string query = ":OUTP" + Suffix(status.module) + ":STAT?";
    const Reply reply = Query(query);
    const std::optional<bool> on = ReplyFlag(reply.data);
    if (!on) {
        Garbled(query, reply.line);
    }
    status.controlling = *on;
    return status;
}

void Controller::SelectUnit(Role role, PressureUnit unit)
{
    const std::string name(RowOf(unit).controllerName);
    const std::string command = ":UNIT" + Suffix(ModuleOf(role)) + ":PRES " + name;
    Command(command);
    // Read back because the numbers sent afterwards count in this unit: a switch that silently
    // failed would turn a set-point into a different pressure.
    const std::string shown = UnitName(role);
    if (!core::SameIgnoringCase(shown, name)) {
        throw ControllerError(Kind::Reported,
                              command + ": the controller shows " + Printable(shown) + " after it");
    }
}

// The limits come in the unit the module shows at the time; RangeIn converts them.
ModuleRange Controller::ReadRange(Role role)
{
    // The control sensor of module 1 is sensor 1, of module 2 sensor 5, the controller's SCPI
    // manual, p. 4-17.
    const std::string query = ":INST:LIM" + Suffix(ModuleOf(role) == 1 ? 1 : 5) + "?";
    const Reply reply = Query(query);
    const std::vector<std::string_view> fields = ReplyFields(reply.data);
    if (fields.size() != 3) {
        Garbled(query, reply.line);
    }
    const std::optional<std::string> name = QuotedText(fields[0]);
    if (!name) {
        Garbled(query, reply.line);
    }
    ModuleRange range{Printable(*name), Number(query, reply, fields[1]),
                      Number(query, reply, fields[2])};
    // Refuses equal limits as well, a range in which nothing could be set.
    if (!(range.upper > range.lower)) {
        Garbled(query, reply.line);
    }
    return range;
}

// May change the unit the module shows, but only when that unit is one without a conversion. By
// the time the limits are converted shown always has a value, which is why the results are read
// without a test.
ModuleRange Controller::RangeIn(Role role, PressureUnit unit)
{
    std::optional<PressureUnit> shown = PressureUnitByControllerName(UnitName(role));
    if (!shown) {
        // Its unit is none Velmora converts: switching a unit moves no pressure.
        SelectUnit(role, unit);
        shown = unit;
    }
    ModuleRange range = ReadRange(role);
    range.upper = *InUnit(range.upper, shown, unit);
    range.lower = *InUnit(range.lower, shown, unit);
    return range;
}

// Unlike RangeIn, this leaves an unknown unit as it is and refuses, so that asking for a pressure
// changes nothing on the controller.
double Controller::PressureIn(Role role, PressureUnit unit)
{
    const std::string name = UnitName(role);
    const std::optional<double> value =
        InUnit(ReadPressure(role), PressureUnitByControllerName(name), unit);
    if (!value) {
        Refuse(ModuleText(role) + " shows its pressure in " + Printable(name) +
               ", which Velmora does not convert; select inHg, psi, hPa, mbar or mmHg on it");
    }
    return *value;
}

// Looks at the numbers alone and sends nothing, so a bad request is refused before the controller
// is touched.
void Controller::CheckRequestNumbers(double setPoint, double inLimitsPercent, int inLimitsSeconds,
                                     Seconds timeout)
{
    if (!std::isfinite(setPoint)) {
        Refuse("the set-point is not a number");
    }
    // Written as a negated range so that NaN is refused too.
    if (!(inLimitsPercent >= 0.0 && inLimitsPercent <= MostInLimitsPercent)) {
        Refuse("the in-limits band " + core::NumberText(inLimitsPercent) +
               " % lies outside 0 to 100 % of full scale");
    }
    if (inLimitsSeconds < LeastInLimitsSeconds || inLimitsSeconds > MostInLimitsSeconds) {
        Refuse("the in-limits time " + std::to_string(inLimitsSeconds) + " s lies outside " +
               std::to_string(LeastInLimitsSeconds) + " to " + std::to_string(MostInLimitsSeconds) +
               " s");
    }
    if (!Positive(timeout.count())) {
        Refuse("the time-out must be longer than 0 s");
    }
}

// setPoint and range must both be in unit; nothing is converted here.
void Controller::CheckSetPoint(Role role, double setPoint, PressureUnit unit,
                               const ModuleRange& range)
{
    if (std::optional<std::string> refusal = CheckRange(setPoint, range, unit, ModuleText(role))) {
        Refuse(*refusal);
    }
}

// Turns the limit for the role, feet or knots per minute, into pressure per second in unit. The
// pitot rate also needs the static pressure held, because the same impact pressure means a
// different airspeed at another static pressure. No limit gives no rate, which SetSlew takes as
// full speed.
std::optional<double> Controller::SlewFor(Role role, PressureUnit unit, double from, double to,
                                          double staticHeld)
{
    const SafetyLimits& limits = m_settings.limits;
    std::optional<double> rate;
    if (role == Role::Static && limits.climbFeetPerMinute) {
        rate = StaticSlew(unit, from, to, *limits.climbFeetPerMinute);
    } else if (role == Role::Pitot && limits.airspeedKnotsPerMinute) {
        rate = PitotSlew(unit, staticHeld, from, to, *limits.airspeedKnotsPerMinute);
    }
    // Refused and not raised to the least slew, since a faster rate would break the limit it came
    // from.
    if (rate && !(*rate >= LeastSlewPerSecond)) {
        Refuse("the rate limit gives " + ModuleText(role) + " a slew of " +
               core::NumberText(*rate) + " " + std::string(RowOf(unit).option) +
               "/s, too slow for the controller to move at all");
    }
    return rate;
}

void Controller::SetInLimits(Role role, double percent, int seconds)
{
    // The set-point 0 and the time-out of 1 s pass their checks, so only the band and the time are
    // really tested.
    CheckRequestNumbers(0.0, percent, seconds, Seconds(1.0));
    const std::string source = ":SOUR" + Suffix(ModuleOf(role)) + ":PRES";
    Command(source + ":INL " + Decimal(percent));
    Command(source + ":INL:TIME " + std::to_string(seconds));
}

// The rate is in the unit the module shows, so SelectUnit has to come first, as it does in
// Prepare.
void Controller::SetSlew(Role role, std::optional<double> perSecond)
{
    const std::string source = ":SOUR" + Suffix(ModuleOf(role)) + ":PRES";
    if (!perSecond) {
        Command(source + ":SLEW:MODE MAX");
        return;
    }
    if (!(*perSecond >= LeastSlewPerSecond && *perSecond < LargestReplyNumber)) {
        Refuse("a slew of " + core::NumberText(*perSecond) + " per second for " + ModuleText(role) +
               " is no rate the controller can move at");
    }
    // The rate first, so that the linear mode never runs at a rate left from before.
    Command(source + ":SLEW " + Decimal(*perSecond));
    Command(source + ":SLEW:MODE LIN");
}

std::vector<ErrorEntry> Controller::ReadErrorQueue()
{
    // With no command named, messages mention only the error query. The entries returned are gone
    // from the queue afterwards.
    return ReadErrors({});
}

// Everything a module needs before Start, without switching control on. The unit goes first
// because the slew rate here and the set-point later are plain numbers that the controller reads
// in it.
void Controller::Prepare(Role role, PressureUnit unit, double inLimitsPercent, int inLimitsSeconds,
                         std::optional<double> slewPerSecond)
{
    SelectUnit(role, unit);
    SetInLimits(role, inLimitsPercent, inLimitsSeconds);
    // An overshoot on the way to a set-point could take the static pressure past the pitot
    // pressure when the two stand close (at low airspeed); without it the controller slows
    // near the set-point instead, the controller's SCPI manual, p. 4-95.
    Command(":SOUR" + Suffix(ModuleOf(role)) + ":PRES:SLEW:OVER 0");
    SetSlew(role, slewPerSecond);
}

// Expects the module to have been through Prepare, with setPoint in the unit chosen there. The
// set-point is sent before control goes on, so that the module does not set off for an older one.
void Controller::Start(Role role, double setPoint)
{
    const int module = ModuleOf(role);
    Command(":SOUR" + Suffix(module) + " " + Decimal(setPoint));
    // Noted before it is sent: should the reply go astray, Close still switches it off.
    m_switchedOn.insert(module);
    Command(":OUTP" + Suffix(module) + ":STAT 1");
}

// Starts both modules as close together as the link allows and reports how far apart they were.
// Both set-points go out first, which leaves only one error check between the two switch-on lines.
Controller::PairStart Controller::StartPair(Role first, const PitotStatic& target)
{
    const Role second = first == Role::Static ? Role::Pitot : Role::Static;
    for (Role role : {first, second}) {
        Command(":SOUR" + Suffix(ModuleOf(role)) + " " +
                Decimal(role == Role::Static ? target.staticPressure : target.pitotPressure));
    }
    Seconds on[2];
    PairStart start;
    for (Role role : {first, second}) {
        const int module = ModuleOf(role);
        m_switchedOn.insert(module);
        // Exchange and CheckErrors are called apart, not through Command, so that the time can be
        // taken between the write and the error check.
        Exchange(":OUTP" + Suffix(module) + ":STAT 1", false);
        const Seconds written = m_clock.Now();
        on[role == first ? 0 : 1] = written;
        CheckErrors(":OUTP" + Suffix(module) + ":STAT 1");
        // The controller took the line at some moment before the check ended, so the longer of the
        // two checks bounds the doubt. Lines written at 10.0 s and 10.2 s with checks of 0.15 s
        // and 0.12 s give a later of 0.2 s and an unsure of 0.15 s.
        start.unsure = std::max(start.unsure, m_clock.Now() - written);
    }
    start.later = on[1] - on[0];
    return start;
}

// Returns whether lines can be sent again, and adds a note either way. If opening fails, m_link
// still holds the old link.
bool Controller::Reconnect(std::vector<std::string>& notes)
{
    const std::string name = m_link->Name();
    try {
        m_link = OpenLink(ParseLinkName(name), ReconnectTimeout);
        // Cleared before *CLS, because Exchange refuses every line while it is set.
        m_lost = false;
        // What the lost exchange may have left in the queue is not this close's.
        Command("*CLS");
        notes.push_back("the link " + name + " was lost and opened again");
        return true;
    } catch (const ControllerError& e) {
        // Set again for any fault, also when the link opened but *CLS failed, so that Close does
        // not go on over it.
        m_lost = true;
        notes.push_back("the link " + name +
                        " was lost and could not be opened again: " + e.what());
        return false;
    }
}

// True once the module reads back as off. False means that it took the command and still reports
// control on; other faults throw.
bool Controller::ControlOff(int module)
{
    Command(":OUTP" + Suffix(module) + ":STAT 0");
    // Read back: a controller that takes the command without an error may still not do it.
    const std::string query = ":OUTP" + Suffix(module) + ":STAT?";
    const Reply reply = Query(query);
    const std::optional<bool> on = ReplyFlag(reply.data);
    if (!on) {
        Garbled(query, reply.line);
    }
    return !*on;
}

// Ends the session and returns what the user should know as notes, not as exceptions. The order
// matters: the link must work to switch modules off, and :LOC comes last because any query after
// it locks the front panel again.
std::vector<std::string> Controller::Close()
{
    std::vector<std::string> notes;
    if (m_closed) {
        return notes;
    }
    // Set before any work, so that a second call, such as the destructor's, does not repeat it
    // even if this one is cut short.
    m_closed = true;
    // With no link nothing can be switched off, so the modules noted as on are recorded in
    // m_leftOn and reported.
    if (m_lost && !Reconnect(notes)) {
        for (int module : m_switchedOn) {
            m_leftOn.push_back(module);
            notes.push_back("module " + std::to_string(module) + " (" +
                            std::string(RoleName(RoleOf(module))) +
                            ") may still be under control at its last set-point");
        }
        m_switchedOn.clear();
        return notes;
    }
    // Only modules this object switched on are touched. Each has its own try, so that a fault on
    // one does not keep the other from being switched off.
    for (int module : m_switchedOn) {
        const std::string text =
            "module " + std::to_string(module) + " (" + std::string(RoleName(RoleOf(module))) + ")";
        try {
            if (ControlOff(module)) {
                notes.push_back("control switched off on " + text +
                                "; its valves hold the pressure, which is not vented");
            } else {
                m_leftOn.push_back(module);
                notes.push_back("control on " + text + " is still on: the controller took :OUTP" +
                                Suffix(module) + ":STAT 0 but reads back 1");
            }
        } catch (const ControllerError& e) {
            m_leftOn.push_back(module);
            notes.push_back(text + " may still be under control: " + e.what());
        }
    }
    m_switchedOn.clear();
    // Tested again, as the link may have been lost while the modules were being switched off.
    if (!m_lost) {
        try {
            // Not followed by a read of the error queue: a query after it would take the
            // controller back into remote and lock its front panel again.
            Exchange(":LOC", false);
        } catch (const ControllerError& e) {
            notes.push_back(std::string("the front panel may still be locked: ") + e.what());
        }
    }
    return notes;
}

// The link is opened before the constructor checks the settings, so settings it refuses show up
// only once a connection exists, though before *CLS is sent.
std::unique_ptr<Controller> Connect(const std::string& linkName, const Clock& clock,
                                    ControllerSettings settings, Seconds connectTimeout)
{
    return std::make_unique<Controller>(OpenLink(ParseLinkName(linkName), connectTimeout), clock,
                                        settings);
}

} // namespace controller
