#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The prompts of commands as the string table held them: "status prompt" or
// "status prompt\ntool tip" (CP932). A program installs its table before it
// builds its menus and bars; menu items and tool-bar buttons made afterwards
// show the prompt in the status bar while they are highlighted ("fly-by"
// help) and the tip (else the prompt) as their tool tip.
void SetCommandPrompts(const std::vector<std::pair<unsigned, std::string>>& prompts);
void AddCommandPrompts(const std::vector<std::pair<unsigned, std::string>>& prompts);
// Empty when the command has none.
std::string CommandPrompt(unsigned id);
std::string CommandToolTip(unsigned id);

class QAction;
class QWidget;
// Gives an action or a control of that command its prompt and tip.
void ApplyCommandPrompt(QAction* action, unsigned id);
void ApplyCommandPrompt(QWidget* control, unsigned id);
