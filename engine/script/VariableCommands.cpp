// The variable commands: every statement with a "name" whose word is one of these stores its
// result in the variable of that name (taken as written). Where an operand is absent the
// variable itself is read, or its name when it does not exist.
#include "engine/GameApp.h"
#include "engine/content/ContentTables.h"
#include "engine/script/Animator.h"
#include "engine/script/ScriptCommandTable.h"
#include "engine/script/ScriptValues.h"
#include "framework/Random.h"
#include "framework/SafeFormat.h"

#include <climits>
#include <cmath>
#include <utility>

namespace {

using R = CommandResult;

// Does arithmetic, comparison, text and lookup work on script variables. RegisterVariableCommands
// ties the script words to handlers; a handler reads its operands through the Animator, computes,
// and writes the result back under the statement's name. Arithmetic, Unary, Compare and
// StringCompare hold the shared reading and storing, and their callers supply just the operation
// as a lambda. Operands are read before the result is stored, so the target variable may be an
// operand too. Truth values are stored as the integers 1 and 0.
constexpr double kPi = 3.14159265358979323846;

// The lookup uses at(), so a handler may run only for a statement that has a "name". The reference
// points into the statement and no substitution is applied to it.
const std::wstring& Name(const CommandContext& c) { return c.statement.attributes.at(L"name"); }

// The named variable's value, or the name itself when there is no such variable.
std::wstring Own(const CommandContext& c) { return c.animator.Substitute(Name(c)); }

// For a variable that does not exist the text converted here is its name, so a variable called "5"
// that was never set reads as 5.
float OwnFloat(const CommandContext& c) { return ScriptTextToFloat(Own(c)); }

// "value2", else "value".
float SecondFloat(const Animator& a) { return a.HasAttribute(L"value2") ? a.GetFloat(L"value2") : a.GetFloat(L"value"); }

void StoreFloat(CommandContext& c, float value) { c.animator.SetVariableFloat(Name(c), value); }
void StoreInt(CommandContext& c, int32_t value) { c.animator.SetVariableInt(Name(c), value); }
void StoreBool(CommandContext& c, bool value) { StoreInt(c, value ? 1 : 0); }

// With value1 absent the command updates in place: a variable holding 10 and value="5" under "add"
// becomes 15. With value1="3" and value2="4" the old content plays no part and 7 is stored.
template <typename Op>
R Arithmetic(CommandContext& c, Op op)
{
    const Animator& a = c.animator;
    const float value1 = a.GetFloatOr(L"value1", OwnFloat(c));
    StoreFloat(c, op(value1, SecondFloat(a)));
    return R::GoOn;
}

R Undefine(CommandContext& c)
{
    // Erasing a name that is not there does nothing. Afterwards Own gives the name itself for this
    // variable, not an empty text.
    c.animator.variables.erase(Name(c));
    return R::GoOn;
}

R Add(CommandContext& c) { return Arithmetic(c, [](float x, float y) { return x + y; }); }
R Subtract(CommandContext& c) { return Arithmetic(c, [](float x, float y) { return x - y; }); }
R Multiply(CommandContext& c) { return Arithmetic(c, [](float x, float y) { return x * y; }); }
R Divide(CommandContext& c) { return Arithmetic(c, [](float x, float y) { return x / y; }); }

// Works on whole numbers, unlike the other arithmetic commands. The sign follows the first
// operand, as C++ remainders do: -7 mod 3 stores -1, not 2.
R Mod(CommandContext& c)
{
    const Animator& a = c.animator;
    const int32_t value1 = a.GetIntOr(L"value1", ScriptTextToInt(Own(c)));
    const int32_t value2 = a.HasAttribute(L"value2") ? a.GetInt(L"value2") : a.GetInt(L"value");
    // No remainder by 0, and INT_MIN % -1 overflows: both give 0.
    StoreInt(c, value2 == 0 || value2 == -1 ? 0 : value1 % value2);
    return R::GoOn;
}

R Int(CommandContext& c)
{
    // Without "value" the variable's own text is converted, which turns a stored fraction into a
    // whole number in place.
    StoreInt(c, c.animator.GetIntOr(L"value", ScriptTextToInt(Own(c))));
    return R::GoOn;
}

// Same in-place rule as Arithmetic but with one operand, read from "value" and not "value1".
template <typename Op>
R Unary(CommandContext& c, Op op)
{
    StoreFloat(c, op(c.animator.GetFloatOr(L"value", OwnFloat(c))));
    return R::GoOn;
}

R Sqrt(CommandContext& c) { return Unary(c, [](float v) { return std::sqrt(v); }); }
R Abs(CommandContext& c) { return Unary(c, [](float v) { return std::fabs(v); }); }
R Sin(CommandContext& c)
{
    // Scripts give angles in degrees. The conversion and the sine are done in double and narrowed
    // once at the end; 30 gives 0.5.
    return Unary(c, [](float v) { return static_cast<float>(std::sin(static_cast<double>(v) * kPi / 180.0)); });
}
R Cos(CommandContext& c)
{
    return Unary(c, [](float v) { return static_cast<float>(std::cos(static_cast<double>(v) * kPi / 180.0)); });
}

// Two forms: the length of the vector x, y, or the distance between the points x1, y1 and x2, y2.
// The presence of "x" alone picks the form, so a statement with just "y" is read as the two-point
// one. x=3 and y=4 store 5.
R Dist(CommandContext& c)
{
    const Animator& a = c.animator;
    float dx, dy;
    if (a.HasAttribute(L"x")) {
        dx = a.GetFloat(L"x");
        dy = a.GetFloat(L"y");
    } else {
        dx = a.GetFloat(L"x1") - a.GetFloat(L"x2");
        dy = a.GetFloat(L"y1") - a.GetFloat(L"y2");
    }
    StoreFloat(c, std::sqrt(dx * dx + dy * dy));
    return R::GoOn;
}

R Clamp(CommandContext& c)
{
    const Animator& a = c.animator;
    // The value to limit comes from the variable itself; this command has no "value" operand.
    float value = OwnFloat(c);
    // An absent bound is replaced by one of very large size, so giving just "min" or just "max"
    // limits one side.
    const float high = a.GetFloatOr(L"max", 10000000000.0f);
    const float low = a.GetFloatOr(L"min", -10000000000.0f);
    if (value > high)
        value = high;
    // Tested after the upper bound, so "min" wins when the bounds cross: 5 with max 3 and min 4
    // first becomes 3, then 4.
    if (value < low)
        value = low;
    StoreFloat(c, value);
    return R::GoOn;
}

R Atan(CommandContext& c)
{
    const Animator& a = c.animator;
    // atan2 takes y first and uses both signs to find the quadrant, so the result runs from -180
    // to 180 degrees: y=1, x=1 gives 45 and y=1, x=-1 gives 135. Both zero give 0 and no division
    // error.
    const double angle = std::atan2(static_cast<double>(a.GetFloat(L"y")), static_cast<double>(a.GetFloat(L"x")));
    StoreFloat(c, static_cast<float>(angle * 180.0 / kPi));
    return R::GoOn;
}

R Rand(CommandContext& c)
{
    const Animator& a = c.animator;
    const float low = a.GetFloat(L"min");
    const float high = a.GetFloat(L"max");
    // Equal bounds need no draw, so the shared generator does not advance here.
    if (high == low) {
        StoreFloat(c, low);
        return R::GoOn;
    }
    const double r = static_cast<double>(gRandom.Next()) / 2147483647.0;
    // Interpolates between the bounds: a draw of 0 gives "min" and one of 2147483647 gives "max".
    // Reversed bounds need no swap, since the difference is then negative and the result still
    // lies between them.
    StoreFloat(c, static_cast<float>(low + r * (high - low)));
    return R::GoOn;
}

R RandInt(CommandContext& c)
{
    const Animator& a = c.animator;
    int32_t low = a.GetInt(L"min");
    int32_t high = a.GetInt(L"max");
    // Bounds given the wrong way round would give values outside both.
    if (high < low)
        std::swap(low, high);
    if (high == low) {
        StoreInt(c, low);
        return R::GoOn;
    }
    // Computed in 64 bits because the span of two 32-bit bounds can exceed 32 bits, for example
    // from -2000000000 to 2000000000.
    const int64_t range = static_cast<int64_t>(high) - low;
    // The remainder is smaller than the range, so "max" itself is not drawn: with min 1 and max 6
    // a draw of 9 gives 1 + 9 % 5 = 5. Only equal bounds store "max".
    StoreInt(c, static_cast<int32_t>(low + static_cast<int64_t>(gRandom.Next()) % range));
    return R::GoOn;
}

// Both operands come from value1 and value2. There is no fallback to the variable or to "value" as
// in Arithmetic; the named variable just receives the answer.
template <typename Op>
R Compare(CommandContext& c, Op op)
{
    const Animator& a = c.animator;
    StoreBool(c, op(a.GetFloat(L"value1"), a.GetFloat(L"value2")));
    return R::GoOn;
}

R EqualTo(CommandContext& c) { return Compare(c, [](float x, float y) { return x == y; }); }
R NotEqualTo(CommandContext& c) { return Compare(c, [](float x, float y) { return x != y; }); }
R LessThan(CommandContext& c) { return Compare(c, [](float x, float y) { return x < y; }); }
R LessOrEqual(CommandContext& c) { return Compare(c, [](float x, float y) { return x <= y; }); }
R GreaterThan(CommandContext& c) { return Compare(c, [](float x, float y) { return x > y; }); }
R GreaterOrEqual(CommandContext& c) { return Compare(c, [](float x, float y) { return x >= y; }); }

bool FirstFlag(const CommandContext& c)
{
    const Animator& a = c.animator;
    // Without value1 the variable's own truth is the left operand, so a flag can be updated in
    // place.
    return a.HasAttribute(L"value1") ? a.GetBool(L"value1") : a.IsTrue(Name(c));
}

bool SecondFlag(const Animator& a) { return a.HasAttribute(L"value2") ? a.GetBool(L"value2") : a.GetBool(L"value"); }

R And(CommandContext& c)
{
    // The second operand is not read when the first is false; Or likewise skips it when the first
    // is true.
    StoreBool(c, FirstFlag(c) && SecondFlag(c.animator));
    return R::GoOn;
}

R Or(CommandContext& c)
{
    StoreBool(c, FirstFlag(c) || SecondFlag(c.animator));
    return R::GoOn;
}

R Xor(CommandContext& c)
{
    StoreBool(c, FirstFlag(c) != SecondFlag(c.animator));
    return R::GoOn;
}

R Not(CommandContext& c)
{
    const Animator& a = c.animator;
    StoreBool(c, !(a.HasAttribute(L"value") ? a.GetBool(L"value") : a.IsTrue(Name(c))));
    return R::GoOn;
}

// Compares UTF-16 code units, not numbers or dictionary order: "10" sorts before "9", "Z" before
// "a", and a text before any longer text it begins. Only the sign of the order, or its being zero,
// may be used by the operation.
template <typename Op>
R StringCompare(CommandContext& c, Op op)
{
    const Animator& a = c.animator;
    const int order = ToUtf16Units(a.GetText(L"value1")).compare(ToUtf16Units(a.GetText(L"value2")));
    StoreBool(c, op(order));
    return R::GoOn;
}

R StrEqualTo(CommandContext& c) { return StringCompare(c, [](int o) { return o == 0; }); }
R StrNotEqualTo(CommandContext& c) { return StringCompare(c, [](int o) { return o != 0; }); }
R StrLessThan(CommandContext& c) { return StringCompare(c, [](int o) { return o < 0; }); }
R StrLessOrEqual(CommandContext& c) { return StringCompare(c, [](int o) { return o <= 0; }); }
R StrGreaterThan(CommandContext& c) { return StringCompare(c, [](int o) { return o > 0; }); }
R StrGreaterOrEqual(CommandContext& c) { return StringCompare(c, [](int o) { return o >= 0; }); }

R Append(CommandContext& c)
{
    const Animator& a = c.animator;
    const std::wstring first = a.GetTextOr(L"value1", Own(c));
    const std::wstring second = a.HasAttribute(L"value2") ? a.GetText(L"value2") : a.GetText(L"value");
    // No longer than a variable holds, so a text appended to itself does not build twice that.
    const size_t room = first.size() < static_cast<size_t>(Animator::kMaxVariableLength)
                            ? static_cast<size_t>(Animator::kMaxVariableLength) - first.size()
                            : 0;
    // One character more than the room is let through, so the joined text can exceed
    // kMaxVariableLength by one before SetVariable receives it. With 3 places left, up to 4
    // characters of the second text are passed.
    c.animator.SetVariable(Name(c), first + second.substr(0, room + 1));
    return R::GoOn;
}

R Substring(CommandContext& c)
{
    const Animator& a = c.animator;
    const std::u16string units = ToUtf16Units(a.GetText(L"value"));
    const int64_t size = static_cast<int64_t>(units.size());
    // Offsets before the start or past the end are clamped to the text.
    int64_t offset = a.GetInt(L"offset");
    offset = offset < 0 ? 0 : (offset > size ? size : offset);
    // An absent or negative length means up to the end. For "abcdef" with offset 4 and length 5,
    // only 2 units remain, so the length becomes 2 and the result is "ef".
    int64_t length = a.GetIntOr(L"length", -1);
    if (length < 0 || length > size - offset)
        length = size - offset;
    c.animator.SetVariable(Name(c), FromUtf16Units(units.substr(static_cast<size_t>(offset), static_cast<size_t>(length))));
    return R::GoOn;
}

R Strlen(CommandContext& c)
{
    // Counts UTF-16 units, the same measure Substring uses for its offsets, so a character outside
    // the basic plane counts as two.
    const size_t length = ToUtf16Units(c.animator.GetText(L"value")).size();
    StoreInt(c, length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length));
    return R::GoOn;
}

R Format(CommandContext& c)
{
    const Animator& a = c.animator;
    const std::wstring pattern = a.GetTextOr(L"template", Own(c));
    std::wstring result;
    // One argument at most reaches the pattern: "int" goes before "float", and "float" before
    // "string". With none of them the result stays empty, and that empty text is stored.
    if (a.HasAttribute(L"int"))
        result = SafeFormat(pattern, {FormatArg(a.GetInt(L"int"))});
    else if (a.HasAttribute(L"float"))
        result = SafeFormat(pattern, {FormatArg(static_cast<double>(a.GetFloat(L"float")))});
    else if (a.HasAttribute(L"string"))
        result = SafeFormat(pattern, {FormatArg(a.GetText(L"string"))});
    c.animator.SetVariable(Name(c), result);
    return R::GoOn;
}

// The first attribute present, in the order of the tests, decides the source; with none of them
// the variable is left as it was.
R Lookup(CommandContext& c)
{
    Animator& a = c.animator;
    const std::wstring& name = Name(c);
    if (a.HasAttribute(L"int")) {
        a.SetVariableInt(name, gIntConstants[a.GetText(L"int")]);
    } else if (a.HasAttribute(L"float")) {
        a.SetVariableFloat(name, gRealConstants[a.GetText(L"float")]);
    } else if (a.HasAttribute(L"string")) {
        a.SetVariable(name, gLocalizedTexts[a.GetText(L"string")]);
    } else if (a.HasAttribute(L"var")) {
        // Copied before storing, because SetVariable changes the same collection the text is read
        // from.
        const std::wstring value = a.variables[a.GetText(L"var")];
        a.SetVariable(name, value);
    } else if (a.HasAttribute(L"int-ptr")) {
        // Scripts read host integers by published name, never by address.
        auto it = a.publishedIntegers.find(a.GetText(L"int-ptr"));
        // An unpublished name or a null pointer stores 0. The integer is read now, so later
        // changes in the host do not reach the variable.
        a.SetVariableInt(name, it != a.publishedIntegers.end() && it->second ? *it->second : 0);
    } else if (a.HasAttribute(L"sysvalue")) {
        a.SetVariable(name, gGameApp ? gGameApp->GetSystemValue(a.GetText(L"sysvalue")) : std::wstring());
    }
    return R::GoOn;
}

} // namespace

// The word "add" is also registered by the widget commands under CommandRow::Create. The row given
// here is what marks this one as arithmetic.
void RegisterVariableCommands(ScriptCommandTable& table)
{
    const std::pair<const wchar_t*, CommandHandler> words[] = {
        {L"undefine", Undefine},
        {L"add", Add},
        {L"subtract", Subtract},
        {L"multiply", Multiply},
        {L"divide", Divide},
        {L"mod", Mod},
        {L"int", Int},
        {L"sqrt", Sqrt},
        {L"dist", Dist},
        {L"abs", Abs},
        {L"clamp", Clamp},
        {L"sin", Sin},
        {L"cos", Cos},
        {L"atan", Atan},
        {L"rand", Rand},
        {L"randint", RandInt},
        {L"equal-to", EqualTo},
        {L"not-equal-to", NotEqualTo},
        {L"less-than", LessThan},
        {L"less-than-or-equal-to", LessOrEqual},
        {L"greater-than", GreaterThan},
        {L"greater-than-or-equal-to", GreaterOrEqual},
        {L"and", And},
        {L"or", Or},
        {L"xor", Xor},
        {L"not", Not},
        {L"str-equal-to", StrEqualTo},
        {L"str-not-equal-to", StrNotEqualTo},
        {L"str-less-than", StrLessThan},
        {L"str-less-than-or-equal-to", StrLessOrEqual},
        {L"str-greater-than", StrGreaterThan},
        {L"str-greater-than-or-equal-to", StrGreaterOrEqual},
        {L"append", Append},
        {L"substring", Substring},
        {L"strlen", Strlen},
        {L"format", Format},
        {L"lookup", Lookup},
    };
    for (const auto& [word, handler] : words)
        table.Add(CommandRow::Variables, word, handler);
}
