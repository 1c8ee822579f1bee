// The language of the uninstaller's texts.
#pragma once

// Chooses the user's UI language as the uninstaller's own texts serve it (de-AT by de), else
// English, and mirrors its windows for a language written right to left. The uninstaller carries
// every language: it is shared by the products installed, whatever language each setup ran in.
void ChooseUninstallLanguage();
