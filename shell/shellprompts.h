#pragma once

// Installs PlennaSys's status prompts and tool tips of its commands
// (platform/framework/commandprompts.h); the frame calls it before it builds
// its menus and bars.
void InstallShellPrompts();
