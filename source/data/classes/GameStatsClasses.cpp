// Stat kinds and operations, the value of a statistics operand, and the tables of the statistics
// records.
#include "data/classes/GameStatsClasses.h"

#include "data/RecordTable.h"
#include "engine/ErrorReport.h"
#include "engine/Text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

namespace {

// The order of these names matches the StatKind values 0 to 4, so a kind's value indexes its name
// both when parsing and when writing.
const char* const kStatKindNames[] = {"accumulate", "max", "min", "replace", "increment"};

// The names of the numbers whose evaluation is under way.
using EvaluationPath = std::set<std::string>;

// The number an operand names, when it names one of the stat's numbers rather than a value.
const StatNumberDesc* namedNumber(const std::string& operand, const DisplayStatDesc& stat) {
    // A text that starts with a number other than 0 is a literal and never names a number. Text
    // that parses as 0, such as "0" or "abc", is looked up in the stat's numbers.
    if (operand.empty() || engine::parseLeadingFloat(operand) != 0.0f) {
        return nullptr;
    }
    const auto number = stat.numbers.find(operand);
    return number != stat.numbers.end() ? &number->second : nullptr;
}

float evaluateOperand(const std::string& operand, const DisplayStatDesc& stat, const IStatValues& stats,
                      EvaluationPath& path);

// Both operands share one path, and each restores it before returning. The order in which C++
// evaluates the two arguments therefore does not change the result.
float evaluateNumber(const StatNumberDesc& number, const DisplayStatDesc& stat, const IStatValues& stats,
                     EvaluationPath& path) {
    return (*number.operation)(evaluateOperand(number.operand1, stat, stats, path),
                               evaluateOperand(number.operand2, stat, stats, path));
}

// The checks run in a fixed order: empty, then a nonzero literal, then a number of the stat, then
// a statistic. For example, "12" gives 12.0, and "__score" gives that number's value. A name that
// is neither a literal nor a number is passed to getStatValue.
float evaluateOperand(const std::string& operand, const DisplayStatDesc& stat, const IStatValues& stats,
                      EvaluationPath& path) {
    if (operand.empty()) {
        return 0.0f;
    }
    const float literal = engine::parseLeadingFloat(operand);
    if (literal != 0.0f) {
        return literal;
    }
    if (const StatNumberDesc* const number = namedNumber(operand, stat)) {
        // The name is already on the path, so this number is being evaluated inside its own
        // evaluation. It counts as 0, which ends the recursion instead of looping.
        if (!path.insert(operand).second) {
            return 0.0f;
        }
        const float value = evaluateNumber(*number, stat, stats, path);
        // The name is removed once its value is known. A number used twice, as in "a add a", is
        // then evaluated both times instead of the second use counting as a cycle.
        path.erase(operand);
        return value;
    }
    return stats.getStatValue(operand);
}

// True when name, or a number it depends on, depends on a number of path.
bool dependsOnPath(const std::string& name, const DisplayStatDesc& stat, EvaluationPath& path) {
    // Literals and statistics have no operands, so they end the search.
    const StatNumberDesc* const number = namedNumber(name, stat);
    if (!number) {
        return false;
    }
    if (!path.insert(name).second) {
        return true;
    }
    const bool cycle = dependsOnPath(number->operand1, stat, path) || dependsOnPath(number->operand2, stat, path);
    // The name leaves the path after its operands are searched. A number reached by two routes is
    // only a cycle when it repeats on one route.
    path.erase(name);
    return cycle;
}

// Floors the value and clamps it to the int range so that the cast is defined. NaN gives 0. For
// example, -2.5 gives -3, and 1e20 gives INT_MAX.
int clampedFloor(float value) {
    const double whole = std::floor(static_cast<double>(value));
    if (std::isnan(whole)) {
        return 0;
    }
    return static_cast<int>(std::clamp(whole, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

} // namespace

StatKind parseStatType(const std::string& text) {
    // Matching ignores case, because the text is lower-cased before it is compared with the
    // lower-case names.
    const std::string lower = engine::toLowerCopy(text);
    for (int kind = 0; kind < 5; ++kind) {
        if (lower == kStatKindNames[kind]) {
            return static_cast<StatKind>(kind);
        }
    }
    raiseDataError("UNRECOGIZED STAT TYPE");
}

float statStartValue(StatKind kind) {
    // A minimum starts high, so the first added value below 100000 becomes the minimum.
    return kind == StatKind::Min ? 100000.0f : 0.0f;
}

float combineStat(StatKind kind, float old, float value) {
    switch (kind) {
    case StatKind::Accumulate:
        return old + value;
    case StatKind::Max:
        return std::max(old, value);
    case StatKind::Min:
        return std::min(old, value);
    case StatKind::Replace:
        return value;
    // Increment counts additions and ignores the value added.
    case StatKind::Increment:
        return old + 1.0f;
    }
    // Reached only for a value outside the enum.
    return old;
}

void writeStatKinds(FieldWriter& out, const GameStatsClass& stats) {
    out.beginGroup("statKinds");
    for (const auto& [stat, kind] : stats.statKinds) {
        // Each statistic is written as its quoted name with the name of its kind.
        out.field(FieldWriter::quote(stat).c_str(), kStatKindNames[static_cast<int>(kind)]);
    }
    out.endGroup();
}

const RecordTable<GameStatsClass>& GameStatsClass::fields() {
    // The statistic kinds are filled by the loader's "stat" elements, so the table holds only the
    // writer.
    static const RecordTable<GameStatsClass> table{
        custom<&writeStatKinds>(),
    };
    return table;
}

const floatadd& floatadd::instance() {
    // Each operation kind has one function-local static instance. Every StatNumberDesc of that
    // kind points to the same object.
    static const floatadd op;
    return op;
}

const floatsubtract& floatsubtract::instance() {
    static const floatsubtract op;
    return op;
}

const floatmultiply& floatmultiply::instance() {
    static const floatmultiply op;
    return op;
}

const floatdivide& floatdivide::instance() {
    static const floatdivide op;
    return op;
}

const floatpercent& floatpercent::instance() {
    static const floatpercent op;
    return op;
}

const binaryfloatop& parseStatOperation(const std::string& text) {
    // Add is not in this list because it is the fallback. The match is exact and case-sensitive,
    // so "Add" or "ADD" also fall through to add.
    for (const binaryfloatop* op :
         std::initializer_list<const binaryfloatop*>{&floatsubtract::instance(), &floatmultiply::instance(),
                                                     &floatdivide::instance(), &floatpercent::instance()}) {
        if (text == op->name()) {
            return *op;
        }
    }
    return floatadd::instance();
}

float DisplayStatDesc::countLength(float displayTarget, float scoreTarget) const {
    // Each target's absolute value is floored. For example, a display target of 0.7 floors to 0,
    // so there is no count.
    if (clampedFloor(std::fabs(displayTarget)) == 0 || clampedFloor(std::fabs(scoreTarget)) == 0) {
        return 0.0f;
    }
    if (countTime > 0.0f) {
        return countTime;
    }
    // A display target of 50 at countSpeed 10 with no count time lasts 5 seconds.
    return countSpeed > 0.0f ? displayTarget / countSpeed : 0.0f;
}

StatNumberDesc& GameStatsScreenClass::numberEntry(DisplayStatDesc& stat, const std::string& name) {
    // A missing name is inserted default-constructed, with empty operands and add, so later writes
    // fill a new entry.
    return stat.numbers[name];
}

float GameStatsScreenClass::evaluate(const std::string& operand, const DisplayStatDesc& stat,
                                     const IStatValues& stats) const {
    // Each call starts with an empty path, so evaluations never share cycle state.
    EvaluationPath path;
    return evaluateOperand(operand, stat, stats, path);
}

float GameStatsScreenClass::evaluateStatNumber(const StatNumberDesc& number, const DisplayStatDesc& stat,
                                               const IStatValues& stats) const {
    EvaluationPath path;
    return evaluateNumber(number, stat, stats, path);
}

std::string GameStatsScreenClass::findNumberCycle(const DisplayStatDesc& stat) {
    // Each number is searched from a fresh path. The first name in map order that lies on a cycle
    // is returned.
    for (const auto& [name, number] : stat.numbers) {
        EvaluationPath path;
        if (dependsOnPath(name, stat, path)) {
            return name;
        }
    }
    return "";
}

namespace {

// Indexed by StatDisplayFormat: Percent 0, Normal 1, Time 2.
const char* const kFormatNames[] = {"percent", "normal", "time"};

// "percent", "time", anything else normal.
StatDisplayFormat parseDisplayFormat(const std::string& text) {
    // The match is case-sensitive, so "Time" reads as normal.
    return text == "time" ? StatDisplayFormat::Time
                          : (text == "percent" ? StatDisplayFormat::Percent : StatDisplayFormat::Normal);
}

std::string displayFormatName(const StatDisplayFormat& format) {
    return kFormatNames[static_cast<int>(format)];
}

void writeNumbers(FieldWriter& out, const DisplayStatDesc& stat) {
    out.beginGroup("numbers");
    for (const auto& [name, number] : stat.numbers) {
        // Each number is written as a line of the form "name" = "operand1" operation "operand2".
        out.line(FieldWriter::quote(name) + " = " + FieldWriter::quote(number.operand1) + " " +
                 number.operation->name() + " " + FieldWriter::quote(number.operand2));
    }
    out.endGroup();
}

} // namespace

const RecordTable<DisplayStatDesc>& DisplayStatDesc::fields() {
    using R = DisplayStatDesc;
    // Each entry maps a lower-case attribute to a member. The defaults are a "normal" format, a
    // count speed of 1, and a pitch range of 1 to 1. The constructor resets a new stat to these
    // values.
    static const RecordTable<R> table{
        parsed<&R::displayFormat, &parseDisplayFormat, &displayFormatName>("displayformat", "displayFormat", "normal"),
        field<&R::layoutAttach>("layoutattach", "layoutAttach"),
        field<&R::medalAttach>("medalattach", "medalAttach"),
        field<&R::medalScoreEvent>("medalscoreevent", "medalScoreEvent"),
        field<&R::failScoreEvent>("failscoreevent", "failScoreEvent"),
        field<&R::medalImageDelay>("medalimgdelay", "medalImageDelay"),
        field<&R::medalThreshold>("medalthreshold", "medalThreshold"),
        field<&R::postCountDelay>("postcountdelay", "postCountDelay"),
        field<&R::preCountDelay>("precountdelay", "preCountDelay"),
        field<&R::countSpeed>("countspeed", "countSpeed", 1.0f),
        field<&R::countTime>("counttime", "countTime"),
        field<&R::pointsPerScoreUnit>("pointsperscoreunit", "pointsPerScoreUnit"),
        field<&R::tickSound>("ticksound", "tickSound"),
        field<&R::soundTickTimer>("soundticktimer", "soundTickTimer"),
        field<&R::tickPitchRange>("soundpitchrange", "tickPitchRange", 1.0f, 1.0f),
        custom<&writeNumbers>(),
    };
    return table;
}

const RecordTable<GameStatsScreenClass>& GameStatsScreenClass::fields() {
    using R = GameStatsScreenClass;
    static const RecordTable<R> table{
        field<&R::layout>("layout", "layout"),
        field<&R::scoreAttach>("scoreattach", "scoreAttach"),
        field<&R::finalScoreEvent>("finalscoreevent", "finalScoreEvent"),
        group<&R::displayStats>("displayStats", "displayStat"),
    };
    return table;
}

std::string formatStatValue(StatDisplayFormat format, float value) {
    std::string text;
    switch (format) {
    case StatDisplayFormat::Percent:
        // 87.9 shows as "87%".
        engine::formatTo(text, "%d%%", clampedFloor(value));
        break;
    case StatDisplayFormat::Time:
        // Minutes always: a count that rolls up from 0:00 keeps one form past the first minute.
        engine::formatTime(clampedFloor(value), text, true);
        break;
    case StatDisplayFormat::Normal:
        // 1234.6 floors to 1234 before its digits are grouped.
        engine::formatNumber(text, std::to_string(clampedFloor(value)));
        break;
    }
    return text;
}
