#include "sheets/readings.h"

#include "core/number_text.h"
#include "sheets/calculator_figures.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <map>
#include <optional>
#include <string>

namespace sheets {

namespace {

constexpr std::string_view ReadingsHeader = "test,point,reading,second";
constexpr std::size_t LongestQuote = 40;

std::string_view Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A text of the file as a message quotes it: printable ASCII only, cut short when long.
std::string Quoted(std::string_view text)
{
    std::string quoted = "\"";
    for (char c : text.substr(0, LongestQuote)) {
        quoted += c >= ' ' && c <= '~' ? c : '?';
    }
    return quoted + (text.size() > LongestQuote ? "...\"" : "\"");
}

std::string FieldCount(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " field" : " fields");
}

std::string JoinedHeader(const std::vector<std::string>& fields)
{
    std::string joined;
    for (const std::string& field : fields) {
        if (!joined.empty()) {
            joined += ',';
        }
        joined += core::AsciiLower(field);
    }
    return joined;
}

// The records of a small CSV file that carry data, with the line each starts on. Fields are
// split at commas and trimmed of blanks; a field in double quotes may hold commas, line ends and
// doubled quotes, as spreadsheets write them. LF, CRLF and a lone CR each end a line.
class LineReader
{
public:
    LineReader(std::istream& in, std::string_view name) : m_in(in), m_name(name) {}

    // The next record that is neither blank nor a comment, split into fields; false at the end.
    bool Next(std::vector<std::string>& fields)
    {
        while (ReadRecord(fields)) {
            const bool blank = fields.size() == 1 && fields.front().empty() && !m_quoted;
            if (!blank && !m_comment) {
                return true;
            }
        }
        if (m_in.bad()) {
            throw ReadError(std::string(m_name) + ": cannot be read");
        }
        return false;
    }

    [[noreturn]] void Fail(const std::string& fault) const
    {
        throw ReadError(std::string(m_name) + " line " + std::to_string(m_number) + ": " + fault);
    }

    int LineNumber() const { return m_number; }

    // field as a number: present, numeric and of a sensible size.
    double Number(std::string_view field, std::string_view what) const
    {
        if (field.empty()) {
            Fail("the " + std::string(what) + " is missing");
        }
        RefuseComma(field, what);
        const TypedReading reading = ReadingFromText(field);
        switch (reading.fault) {
        case ReadingFault::NotANumber:
            Fail("the " + std::string(what) + " " + Quoted(field) + " is not a number");
        case ReadingFault::TooLarge:
            Fail("the " + std::string(what) + " " + Quoted(field) + " is beyond " +
                 core::NumberText(LargestReading) + " in size");
        case ReadingFault::NeverSentCode:
        case ReadingFault::None:
            break;
        }
        return *reading.value;
    }

    // A comma can only reach a field inside quotes, and there it is as often a decimal comma as
    // a grouping mark: "2,5" read as 25 would pass a reading that fails. A file takes plain
    // numbers only.
    void RefuseComma(std::string_view field, std::string_view what) const
    {
        if (field.find(',') != std::string_view::npos) {
            Fail("the " + std::string(what) + " " + Quoted(field) +
                 " holds a comma; write numbers without grouping marks, with a point before "
                 "the decimals");
        }
    }

    // The encoder's output: a number, or a code's 12 binary digits.
    void Output(std::string_view field, std::string_view what, Reading& reading) const
    {
        if (!field.empty()) {
            const TypedReading typed = ReadingFromText(field, true);
            if (typed.fault == ReadingFault::NeverSentCode) {
                Fail("the " + std::string(what) + " is refused: " + typed.codeFault);
            }
            if (typed.code) {
                reading.second = *typed.value;
                reading.code = typed.code;
                return;
            }
        }
        reading.second = Number(field, what);
    }

private:
    // The next character, with CRLF and a lone CR read as LF; false at the end of the file.
    bool Get(char& c)
    {
        if (!m_pending.empty()) {
            c = m_pending.front();
            m_pending.erase(0, 1);
            return true;
        }
        if (!m_in.get(c)) {
            return false;
        }
        if (c == '\r') {
            if (m_in.peek() == '\n') {
                m_in.get();
            }
            c = '\n';
        }
        return true;
    }

    // A UTF-8 byte order mark at the start of the file is no text of it.
    void SkipByteOrderMark()
    {
        for (const char mark : std::string_view("\xEF\xBB\xBF")) {
            if (m_in.peek() != static_cast<unsigned char>(mark)) {
                return; // the bytes taken so far are text after all
            }
            m_pending += static_cast<char>(m_in.get());
        }
        m_pending.clear();
    }

    // One record: fields up to the end of a line that is not inside quotes. A line whose first
    // character other than a blank is # is a comment, read whole whatever it holds.
    bool ReadRecord(std::vector<std::string>& fields)
    {
        fields.assign(1, std::string());
        m_quoted = false;
        m_comment = false;
        m_number = m_nextLine;
        if (!m_started) {
            m_started = true;
            SkipByteOrderMark();
        }
        char c = 0;
        if (!Get(c)) {
            return false;
        }
        bool inQuotes = false;
        bool afterQuotes = false; // the field's closing quote has been read
        std::string raw;          // an unquoted field as typed
        const auto endField = [&] {
            if (!afterQuotes) {
                fields.back() = Trimmed(raw);
            }
            raw.clear();
            afterQuotes = false;
        };
        do {
            if (inQuotes) {
                if (c != '"') {
                    m_nextLine += c == '\n' ? 1 : 0;
                    fields.back() += c;
                } else if (m_in.peek() == '"') {
                    m_in.get();
                    fields.back() += '"';
                } else {
                    inQuotes = false;
                    afterQuotes = true;
                }
                continue;
            }
            const bool fieldStart = !afterQuotes && Trimmed(raw).empty();
            if (c == '\n') {
                ++m_nextLine;
                endField();
                return true;
            }
            if (c == '#' && fieldStart && fields.size() == 1) {
                m_comment = true;
                while (Get(c) && c != '\n') {
                }
                ++m_nextLine;
                return true;
            }
            if (c == ',') {
                endField();
                fields.emplace_back();
            } else if (afterQuotes) {
                if (c != ' ' && c != '\t') {
                    Fail("text after the closing quote of a field; a quote inside a quoted "
                         "field is written twice");
                }
            } else if (c == '"' && fieldStart) {
                inQuotes = true;
                m_quoted = true;
            } else {
                raw += c;
            }
        } while (Get(c));
        if (inQuotes) {
            Fail("a quoted field is not closed");
        }
        endField();
        return true;
    }

    std::istream& m_in;
    std::string_view m_name;
    std::string m_pending; // bytes read ahead that are text after all
    int m_number = 0;      // the line the record read last starts on
    int m_nextLine = 1;    // the line the next record starts on
    bool m_started = false;
    bool m_quoted = false; // the record read last has a quoted field
    bool m_comment = false;
};

std::vector<Test> TestsOf(const Sheet& sheet)
{
    std::vector<Test> tests;
    for (const Section& section : sheet.sections) {
        tests.push_back(section.test);
    }
    return tests;
}

std::string TestList(const Sheet& sheet)
{
    std::string list;
    for (Test test : TestsOf(sheet)) {
        list += (list.empty() ? "" : ", ") + std::string(TestName(test));
    }
    return list;
}

Test TestOf(const LineReader& reader, std::string_view field, const Sheet& sheet)
{
    const std::optional<Test> test = TestNamed(core::AsciiLower(field));
    const std::vector<Test> tests = TestsOf(sheet);
    if (!test) {
        reader.Fail("unknown test " + Quoted(field) + "; this sheet's tests are " +
                    TestList(sheet));
    }
    if (std::find(tests.begin(), tests.end(), *test) == tests.end()) {
        reader.Fail("the " + std::string(TestName(*test)) +
                    " test is not on this sheet; its tests are " + TestList(sheet));
    }
    return *test;
}

// The point of the row a field names: by its number, or by nothing for a test of one row.
std::string PointOf(const LineReader& reader, std::string_view field, Test test, const Sheet& sheet)
{
    const std::vector<const Row*> rows = PointsFor(sheet, test);
    const std::string name(TestName(test));
    if (field.empty()) {
        if (rows.size() == 1) {
            return rows.front()->point;
        }
        reader.Fail("the point is missing; the " + name + " test has " +
                    std::to_string(rows.size()) + " points on this sheet");
    }
    if (rows.size() == 1 && rows.front()->point.empty()) {
        reader.Fail("the " + name + " test has no point; leave it empty, not " + Quoted(field));
    }
    reader.RefuseComma(field, "point");
    const std::optional<double> value = core::StrictNumber(field);
    if (!value) {
        reader.Fail("the point " + Quoted(field) + " is not a number");
    }
    for (const Row* row : rows) {
        if (SamePoint(*value, row->pointValue)) {
            return row->point;
        }
    }
    // The encoder may be read at any altitude the calculator takes.
    if (test == Test::Encoder) {
        if (EncoderPointValue(PointText(*value))) {
            return PointText(*value);
        }
        reader.Fail("the point " + Quoted(field) +
                    " is beyond the altitudes the calculator takes, " +
                    core::NumberText(LowestAltitudeFeet()) + " to " +
                    core::NumberText(HighestAltitudeFeet()));
    }
    std::string list;
    for (const Row* row : rows) {
        list += (list.empty() ? "" : ", ") + row->point;
    }
    reader.Fail("the point " + Quoted(field) + " is not on this sheet's " + name +
                " test; its points are " + (list.empty() ? "none" : list));
}

std::string_view SecondMeaning(Test test)
{
    switch (test) {
    case Test::AfterEffect:
        return "reading after the test";
    case Test::Friction:
        return "reading after vibration";
    case Test::CaseLeak:
        return "reading after 1 minute";
    case Test::Encoder:
        return "encoder output";
    case Test::Leak:
        return "reading at the end";
    default:
        return "second reading";
    }
}

} // namespace

TypedReading ReadingFromText(std::string_view text, bool codeTaken)
{
    if (codeTaken && core::IsCodeBitsText(text)) {
        const core::CodeReading code = core::ReadAltitudeCode(text, core::CodeForms::Bits);
        if (!code.altitudeFeet) {
            return {std::nullopt, ReadingFault::NeverSentCode, code.code, code.fault};
        }
        return {static_cast<double>(*code.altitudeFeet), ReadingFault::None, code.code, {}};
    }
    const std::optional<double> value = core::StrictNumber(text);
    if (!value) {
        return {std::nullopt, ReadingFault::NotANumber};
    }
    if (!IsReadingSize(*value)) {
        return {std::nullopt, ReadingFault::TooLarge};
    }
    return {value, ReadingFault::None};
}

bool TakesCode(Test test, int which)
{
    return test == Test::Encoder && which == 2;
}

bool IsReadingSize(double value)
{
    return std::fabs(value) <= LargestReading;
}

Readings ReadReadings(std::istream& in, std::string_view name, const Sheet& sheet)
{
    LineReader reader(in, name);
    std::vector<std::string> fields;
    if (!reader.Next(fields)) {
        throw ReadError(std::string(name) + ": no header line " + std::string(ReadingsHeader));
    }
    if (JoinedHeader(fields) != ReadingsHeader) {
        reader.Fail("the first line must be the header " + std::string(ReadingsHeader));
    }
    Readings readings;
    std::map<ReadingKey, int> lineOf;
    std::vector<ReadingKey> fromScale;
    while (reader.Next(fields)) {
        if (fields.size() > 4) {
            reader.Fail("a line holds " + std::string(ReadingsHeader) + "; this one has " +
                        FieldCount(fields.size()));
        }
        fields.resize(4);
        const Test test = TestOf(reader, fields[0], sheet);
        const ReadingKey key{test, PointOf(reader, fields[1], test, sheet)};
        if (const auto earlier = lineOf.find(key); earlier != lineOf.end()) {
            reader.Fail("the " + std::string(TestName(test)) + " test" +
                        (key.point.empty() ? "" : " at " + key.point) +
                        " is already given on line " + std::to_string(earlier->second));
        }
        Reading reading;
        if (test == Test::Encoder && fields[2].empty()) {
            fromScale.push_back(key); // the altimeter as read in the scale-error test
        } else {
            reading.first = reader.Number(fields[2], "reading");
        }
        if (TakesCode(test, 2)) {
            reader.Output(fields[3], SecondMeaning(test), reading);
        } else if (HasSecondReading(test)) {
            reading.second = reader.Number(fields[3], SecondMeaning(test));
        } else if (!fields[3].empty()) {
            reader.Fail("the " + std::string(TestName(test)) +
                        " test takes one reading; leave the second empty");
        }
        lineOf[key] = reader.LineNumber();
        readings[key] = reading;
    }
    for (const ReadingKey& key : fromScale) {
        const auto scale = readings.find({Test::Scale, key.point});
        if (scale == readings.end()) {
            throw ReadError(std::string(name) + " line " + std::to_string(lineOf[key]) +
                            ": the encoder test at " + key.point +
                            " leaves the altimeter reading empty, and the scale test has no "
                            "reading there to take");
        }
        readings[key].first = scale->second.first;
    }
    return readings;
}

std::vector<ToleranceStep> ReadTolerances(std::istream& in, std::string_view name,
                                          std::string_view point)
{
    LineReader reader(in, name);
    const std::string header = std::string(point) + ",tolerance";
    std::vector<ToleranceStep> steps;
    std::vector<std::string> fields;
    bool first = true;
    while (reader.Next(fields)) {
        if (first && JoinedHeader(fields) == header) {
            first = false;
            continue;
        }
        first = false;
        if (fields.size() != 2) {
            reader.Fail("a line holds " + header + "; this one has " + FieldCount(fields.size()));
        }
        ToleranceStep step{reader.Number(fields[0], point), reader.Number(fields[1], "tolerance")};
        if (step.fromKnots < 0.0) {
            reader.Fail("the " + std::string(point) + " must not be negative");
        }
        if (!(step.toleranceKnots > 0.0)) {
            reader.Fail("the tolerance must be above 0");
        }
        if (!steps.empty() && !(step.fromKnots > steps.back().fromKnots)) {
            reader.Fail("the " + std::string(point) + "s must rise; " + Quoted(fields[0]) +
                        " follows " + core::NumberText(steps.back().fromKnots));
        }
        steps.push_back(step);
    }
    if (steps.empty()) {
        throw ReadError(std::string(name) + ": no tolerances; give lines " + header);
    }
    return steps;
}

} // namespace sheets
