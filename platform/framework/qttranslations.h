#pragma once

// Qt's own texts (file dialogs, standard buttons) in Japanese, from Qt's
// translation catalogues. Installed once per process; true when the Japanese
// catalogue was found and is installed.
bool InstallQtTranslations();
