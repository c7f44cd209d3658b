#pragma once
// The one command table of the script interpreter. The executor tests a statement's word
// against the rows in their fixed order; each row holds its words in test order, and a row is
// only tried when its condition holds (RowApplies in AnimatorExecute.cpp). Each command family
// registers its words in its own file, through one Register function listed in
// ScriptCommandTable.cpp. A handler may decline a statement (NotHandled), which sends it on to
// the later words and rows.
#include <array>
#include <string>
#include <vector>

class Animator;
class ButtonWidget;
class DynamicWidget;
class WidgetContainer;
struct AnimationStatement;
struct AnimatorRequest;

enum class CommandResult {
    NotHandled, // the statement goes on to the next tests
    GoOn,       // the next statement runs
    Wait,       // the executor returns (a wait state is set, or the script halts here)
    Jumped,     // the command placed block and position itself; the executor does not advance
};

struct CommandContext {
    Animator& animator;
    AnimationStatement& statement;
    DynamicWidget* object = nullptr;    // the object branch's target
    AnimatorRequest* button = nullptr;  // the button branch's target
};

using CommandHandler = CommandResult (*)(CommandContext& context);
// The widget sub-commands on any target widget; a word they do not know does nothing.
using WidgetCommandHandler = void (*)(CommandContext& context, WidgetContainer* target);

enum class CommandRow {
    Waits,       // always
    ScriptStop,  // no "id"
    Create,      // always
    Calls,       // always
    Object,      // "id" names a script object; other words: widget sub-commands on it
    Button,      // no object, "button" names a script button; other words: sub-commands on it
    Untargeted,  // neither branch ("do", "analyze" of images and fonts)
    Layers,      // as Untargeted
    Order,       // as Untargeted
    Flow,        // as Untargeted
    Sound,       // as Untargeted
    Variables,   // as Untargeted, with a "name"; other words with a "name" are ignored
    Signal,      // as Untargeted, no "name", a listener
    Count,
};

struct ScriptCommand {
    std::wstring word;
    // When not empty the statement must have this attribute ("add" with "button", ...).
    std::wstring requiredAttribute;
    CommandHandler handler = nullptr;
};

class ScriptCommandTable {
public:
    std::array<std::vector<ScriptCommand>, static_cast<size_t>(CommandRow::Count)> rows;
    WidgetCommandHandler widgetCommands = nullptr;

    // The table with every family registered, built on first use.
    static const ScriptCommandTable& Get();

    void Add(CommandRow row, const std::wstring& word, CommandHandler handler,
             const std::wstring& requiredAttribute = std::wstring());
    const std::vector<ScriptCommand>& Row(CommandRow row) const { return rows[static_cast<size_t>(row)]; }
};

// The families, one file each.
void RegisterStatementCommands(ScriptCommandTable& table); // StatementCommands.cpp
void RegisterVariableCommands(ScriptCommandTable& table);  // VariableCommands.cpp
void RegisterWidgetCreationCommands(ScriptCommandTable& table); // WidgetCreationCommands.cpp
