// The program's texts in the user's language. English lives in the program's resources; another
// language comes as a language pack: UTF-8 text with a section per language tag ("[de]",
// "[pt-BR]"), and in it "id=text" for string-table entries and "dialog.control=text" for a
// dialog's controls ("dialog.0": its caption). In a text, \n is a line break, \t a tab and \\ a
// backslash. Whatever the chosen language lacks stays English.
#pragma once

#include <string>
#include <vector>
#include "cstring.h"

// The language tags a pack holds, in its order.
std::vector<std::string> PackLanguages(const std::string& strPack);
// Which of the available tags serves strWanted: the same tag (letter case aside), else the first
// of the same language ("de-AT" takes "de", "pt-PT" takes "pt-BR"); empty when none does.
std::string MatchLanguage(const std::vector<std::string>& available, const std::string& strWanted);
// The user's UI language as a tag ("de-DE"); empty when the system names none.
std::string UserLanguageTag();

// Makes the texts of language strTag in strPack the program's; an empty tag or one the pack
// lacks keeps English. True when a translation is in use.
bool UseTranslation(const std::string& strPack, const std::string& strTag);
// The tag in use; empty for English.
const std::string& TranslationTag();
// The translated string nId; false when there is none (the resource's English holds).
bool FindTranslatedString(UINT nId, CString* pstrText);
// Puts the translated caption and control texts of dialog nTemplate into hDlg; in a mirrored
// dialog its edit boxes, which hold paths, stay laid out left to right.
void TranslateDialog(HWND hDlg, UINT nTemplate);
// The language in use is written right to left: its windows are mirrored.
bool IsRightToLeftLanguage();
// The character set whose fonts cover the language's script (HANGEUL_CHARSET for ko, ...), for a
// dialog font that shows it whatever the system's own language; DEFAULT_CHARSET for English and
// the languages of the Latin script that every dialog font covers.
BYTE ScriptCharset();
// MB_RTLREADING | MB_RIGHT while the language is written right to left, else 0.
UINT MessageBoxReadingFlags();
