/*
 * Holds one process-wide table from command id to text and splits each text at its first newline
 * into status prompt and tool tip. Setting replaces the table, adding merges into it, and the
 * Apply functions copy the current strings, so later table changes don't reach widgets already set
 * up.
 */
#include "platform/framework/commandprompts.h"

#include <QAction>
#include <QWidget>
#include <map>

#include "platform/text/cp932.h"

namespace {

std::map<unsigned, std::string>& Table()
{
    static std::map<unsigned, std::string> table;
    return table;
}

}  // namespace

void SetCommandPrompts(const std::vector<std::pair<unsigned, std::string>>& prompts)
{
    Table().clear();
    AddCommandPrompts(prompts);
}

void AddCommandPrompts(const std::vector<std::pair<unsigned, std::string>>& prompts)
{
    // A repeated id takes the newer text.
    for (const auto& [id, text] : prompts)
        Table()[id] = text;
}

std::string CommandPrompt(unsigned id)
{
    const auto it = Table().find(id);
    if (it == Table().end())
        return {};
    // Without a newline, find gives npos and substr returns the whole text. A byte search works
    // because no CP932 trail byte equals a newline.
    return it->second.substr(0, it->second.find('\n'));
}

std::string CommandToolTip(unsigned id)
{
    const auto it = Table().find(id);
    if (it == Table().end())
        return {};
    const size_t newline = it->second.find('\n');
    // "Save file\nSave" gives "Save"; "Save file" alone serves as its own tip.
    return newline == std::string::npos ? it->second : it->second.substr(newline + 1);
}

void ApplyCommandPrompt(QAction* action, unsigned id)
{
    if (!action)
        return;
    const std::string prompt = CommandPrompt(id);
    // Without a prompt, the action keeps the tips it has.
    if (prompt.empty())
        return;
    action->setStatusTip(Cp932ToQString(prompt));
    action->setToolTip(Cp932ToQString(CommandToolTip(id)));
}

void ApplyCommandPrompt(QWidget* control, unsigned id)
{
    if (!control)
        return;
    const std::string prompt = CommandPrompt(id);
    if (prompt.empty())
        return;
    control->setStatusTip(Cp932ToQString(prompt));
    control->setToolTip(Cp932ToQString(CommandToolTip(id)));
}
