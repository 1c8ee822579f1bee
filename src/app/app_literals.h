// Fixed texts of the application shell.
#pragma once

// Caption of every message box and the backdrop's text until the setup title is known.
constexpr const char kAppName[] = "Setup";
// The one-line introductory text writes a line break as the two characters \n.
constexpr const char kIntroSearch[] = "\\n";
constexpr const char kIntroReplacement[] = "\r\n";
// The backdrop's title font.
constexpr const char kTitleFontFace[] = "Times New Roman";
