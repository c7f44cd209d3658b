#include "engine/script/ScriptCommandTable.h"

namespace {

ScriptCommandTable BuildTable()
{
    ScriptCommandTable table;
    // The order of the calls is the order of the words within a row that two families share.
    RegisterStatementCommands(table); // waits, script stop, calls, layers, order, flow, signal
    // The other families register here, in this order: text and widget creation, motion,
    // appearance, structure, queries, sound (see ScriptCommandTable.h).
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
