#include "engine/script/ScriptCommandTable.h"

namespace {

ScriptCommandTable BuildTable()
{
    ScriptCommandTable table;
    // The order of the calls is the order of the words within a row that two families share.
    RegisterStatementCommands(table); // waits, script stop, calls, layers, order, flow, signal
    RegisterWidgetCreationCommands(table); // widget creation and text widgets (row Create)
    RegisterMotionCommands(table);         // objects and buttons
    RegisterAppearanceCommands(table);     // objects
    RegisterStructureCommands(table);      // objects, buttons, "do" and the widget sub-commands
    RegisterQueryCommands(table);          // "analyze" of objects, buttons, images and fonts
    RegisterSoundCommands(table);          // sound, voice and music (row Sound)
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
