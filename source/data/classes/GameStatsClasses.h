// The game statistics records: how each statistic combines the values added to it, and the screens
// that count chosen statistics up after a chapter, with the numbers each shown value is computed from.
#pragma once

#include "data/DataClassRecord.h"
#include "engine/RandomRange.h"

#include <map>
#include <string>
#include <vector>

// How a statistic combines a value added to it.
enum class StatKind : int { Accumulate = 0, Max = 1, Min = 2, Replace = 3, Increment = 4 };

// "accumulate", "max", "min", "replace", "increment" in any case; any other text is the data error
// "UNRECOGIZED STAT TYPE".
StatKind parseStatType(const std::string& text);
// The value of a statistic of kind before anything is added.
float statStartValue(StatKind kind);
// The statistic's value once value is added to old.
float combineStat(StatKind kind, float old, float value);

// "gamestats": the statistics of a game or a chapter.
class GameStatsClass : public DataClassRecord {
public:
    static const RecordTable<GameStatsClass>& fields();

    // Statistic name, trimmed, case kept -> kind.
    std::map<std::string, StatKind> statKinds;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

enum class StatDisplayFormat : int { Percent = 0, Normal = 1, Time = 2 };

// A float operation of a statistics number; each kind has one shared instance.
class binaryfloatop {
public:
    virtual ~binaryfloatop() = default;
    virtual float operator()(float a, float b) const = 0;
    // As written in "operation".
    virtual const char* name() const = 0;
};

class floatadd : public binaryfloatop {
public:
    static const floatadd& instance();
    float operator()(float a, float b) const override { return a + b; }
    const char* name() const override { return "add"; }
};

class floatsubtract : public binaryfloatop {
public:
    static const floatsubtract& instance();
    float operator()(float a, float b) const override { return a - b; }
    const char* name() const override { return "subtract"; }
};

class floatmultiply : public binaryfloatop {
public:
    static const floatmultiply& instance();
    float operator()(float a, float b) const override { return a * b; }
    const char* name() const override { return "multiply"; }
};

// 0 when b is 0.
class floatdivide : public binaryfloatop {
public:
    static const floatdivide& instance();
    float operator()(float a, float b) const override { return b == 0.0f ? 0.0f : a / b; }
    const char* name() const override { return "divide"; }
};

// a / b * 100; 0 when b is 0.
class floatpercent : public binaryfloatop {
public:
    static const floatpercent& instance();
    float operator()(float a, float b) const override { return b == 0.0f ? 0.0f : a / b * 100.0f; }
    const char* name() const override { return "percent"; }
};

// The operation written exactly ("add", "subtract", "multiply", "divide", "percent"); any other
// text, the empty one included, adds.
const binaryfloatop& parseStatOperation(const std::string& text);

// A named value: the operation applied to the values of two operands.
struct StatNumberDesc {
    std::string operand1;
    std::string operand2;
    const binaryfloatop* operation = &floatadd::instance();
};

// One statistic counted up on a statistics screen.
struct DisplayStatDesc {
    DisplayStatDesc() { fields().reset(*this); }
    static const RecordTable<DisplayStatDesc>& fields();
    StatDisplayFormat displayFormat;
    std::string layoutAttach;
    std::string medalAttach;
    std::string medalScoreEvent;
    std::string failScoreEvent;
    float medalImageDelay;
    // An operand.
    std::string medalThreshold;
    float postCountDelay;
    float preCountDelay;
    float countSpeed;
    float countTime;
    float pointsPerScoreUnit;
    std::string tickSound;
    // Read with the record; the count ticks on whole-number changes, not on a timer.
    float soundTickTimer;
    engine::RandomRange tickPitchRange;
    // "__score" is the score value, "__display" the displayed value.
    std::map<std::string, StatNumberDesc> numbers;

    // Seconds the count of these targets lasts: the count time, else the display target at the count
    // speed; 0 (no count) when the whole part of either target is 0 or the speed is 0 or less.
    float countLength(float displayTarget, float scoreTarget) const;
};

// The values of the statistics a screen shows (the game's or a chapter's statistics).
class IStatValues {
public:
    virtual float getStatValue(const std::string& name) const = 0;

protected:
    ~IStatValues() = default;
};

// "gamestatsscreen": a screen that counts its display stats up one after another.
class GameStatsScreenClass : public DataClassRecord {
public:
    static const RecordTable<GameStatsScreenClass>& fields();
    std::string layout;
    std::string scoreAttach;
    std::string finalScoreEvent;
    std::vector<DisplayStatDesc> displayStats;

    // The number of that name in stat, made empty when absent.
    static StatNumberDesc& numberEntry(DisplayStatDesc& stat, const std::string& name);
    // An operand's value: empty is 0; a text that starts with a number other than 0 is that number;
    // else the stat's number of that name, else the statistic of that name. "0" is thus a name.
    // A number that depends on itself counts as 0; the loader refuses such stats.
    float evaluate(const std::string& operand, const DisplayStatDesc& stat, const IStatValues& stats) const;
    // The number's operation applied to its operands' values.
    float evaluateStatNumber(const StatNumberDesc& number, const DisplayStatDesc& stat, const IStatValues& stats) const;
    // The name of a number of stat that depends on itself through its operands, or empty.
    static std::string findNumberCycle(const DisplayStatDesc& stat);
    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// The text a value shows in format: percent "%d%%" of its floor, time as h:mm:ss, m:ss or s, normal
// its floor with grouped digits.
std::string formatStatValue(StatDisplayFormat format, float value);
