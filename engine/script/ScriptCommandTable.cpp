#include "engine/script/ScriptCommandTable.h"

namespace {

ScriptCommandTable BuildTable()
{
    ScriptCommandTable table;
    // The order of the calls is the order of the words within a row that two families share.
    RegisterStatementCommands(table); // waits, script stop, calls, layers, order, flow, signal
    RegisterWidgetCreationCommands(table); // widget creation and text widgets (row Create)
    // Still to come, each in its own family file:
    //   object motion, appearance and structure (row Object, Button and the widget
    //   sub-commands), queries and "do" (rows Object, Button, Untargeted),
    //   sound, voice and music (row Sound).
    RegisterVariableCommands(table);
    return table;
}

} // namespace

const ScriptCommandTable& ScriptCommandTable::Get()
{
    static const ScriptCommandTable table = BuildTable();
    return table;
}

void ScriptCommandTable::Add(CommandRow row, const std::wstring& word, CommandHandler handler,
                             const std::wstring& requiredAttribute)
{
    rows[static_cast<size_t>(row)].push_back(ScriptCommand{word, requiredAttribute, handler});
}
