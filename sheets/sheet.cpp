#include "sheets/sheet.h"

#include "core/number_text.h"

#include <array>
#include <cassert>
#include <utility>

namespace sheets {

namespace {

struct TestFacts
{
    Test test;
    std::string_view name;
    std::string_view title;
    bool secondReading;
};

constexpr std::array<TestFacts, 9> Tests = {{
    {Test::Scale, "scale", "Scale error", false},
    {Test::Hysteresis, "hysteresis", "Hysteresis", false},
    {Test::AfterEffect, "after-effect", "After effect", true},
    {Test::Friction, "friction", "Friction", true},
    {Test::CaseLeak, "case-leak", "Case leak", true},
    {Test::Baro, "baro", "Barometric scale error", false},
    {Test::Encoder, "encoder", "Encoder agreement", true},
    {Test::Airspeed, "airspeed", "Airspeed scale error", false},
    {Test::Leak, "leak", "Static system leak", true},
}};

const TestFacts& FactsOf(Test test)
{
    return Tests[static_cast<std::size_t>(test)];
}

} // namespace

std::string_view TestName(Test test)
{
    return FactsOf(test).name;
}

std::optional<Test> TestNamed(std::string_view name)
{
    for (const TestFacts& facts : Tests) {
        if (facts.name == name) {
            return facts.test;
        }
    }
    return std::nullopt;
}

bool HasSecondReading(Test test)
{
    return FactsOf(test).secondReading;
}

std::string_view VerdictWord(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pass:
        return "PASS";
    case Verdict::Fail:
        return "FAIL";
    case Verdict::None:
        break;
    }
    return "\u2014";
}

std::string_view OverallWord(Overall overall)
{
    switch (overall) {
    case Overall::Pass:
        return "PASS";
    case Overall::Fail:
        return "FAIL";
    case Overall::Incomplete:
        break;
    }
    return "INCOMPLETE";
}

const SheetKindFacts& FactsOf(SheetKind kind)
{
    const auto index = static_cast<std::size_t>(kind);
    assert(index < SheetKinds.size() && SheetKinds[index].kind == kind);
    return SheetKinds[index];
}

std::string_view KindName(SheetKind kind)
{
    return FactsOf(kind).name;
}

std::optional<SheetKind> KindNamed(std::string_view name)
{
    for (const SheetKindFacts& facts : SheetKinds) {
        if (facts.name == name) {
            return facts.kind;
        }
    }
    return std::nullopt;
}

std::string_view SheetTitle(SheetKind kind)
{
    return FactsOf(kind).title;
}

std::string_view SectionTitle(Test test)
{
    return FactsOf(test).title;
}

const Section* FindSection(const Sheet& sheet, Test test)
{
    for (const Section& section : sheet.sections) {
        if (section.test == test) {
            return &section;
        }
    }
    return nullptr;
}

Section* FindSection(Sheet& sheet, Test test)
{
    return const_cast<Section*>(FindSection(std::as_const(sheet), test));
}

std::vector<const Row*> PointsFor(const Sheet& sheet, Test test)
{
    // Encoder rows exist only once readings name them; any scale-error altitude may.
    const Section* section = FindSection(sheet, test == Test::Encoder ? Test::Scale : test);
    std::vector<const Row*> rows;
    if (section == nullptr || (test == Test::Encoder && FindSection(sheet, test) == nullptr)) {
        return rows;
    }
    for (const Row& row : section->rows) {
        rows.push_back(&row);
    }
    return rows;
}

std::string PointUnit(const Sheet& sheet, Test test)
{
    if (test == Test::Baro) {
        return "inHg";
    }
    return test == Test::Airspeed ? sheet.airspeedUnitName : sheet.altitudeUnitName;
}

std::string PointText(double value)
{
    return core::NumberText(value);
}

} // namespace sheets
