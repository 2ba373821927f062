#pragma once

// Makes the engine open its own windows as dialogs: the load progress window
// and the data-file search dialog. Programs with windows call it once at start.
void InstallEngineDialogs();
