// Reading the setup program's switches.
#include "command_line.h"

#include <string>

#include "framework/folder_path.h"
#include "install_log/log_format.h"

namespace {

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

// Whether word starts with the switch pszSwitch, in any letter case.
bool StartsWithSwitch(const std::string& word, const char* pszSwitch)
{
    size_t i = 0;
    for (; pszSwitch[i]; ++i) {
        if (i >= word.size())
            return false;
        char a = word[i];
        char b = pszSwitch[i];
        if (a >= 'a' && a <= 'z')
            a = static_cast<char>(a - 'a' + 'A');
        if (a != b)
            return false;
    }
    return true;
}

// Whether word is the switch pszSwitch, in any letter case.
bool IsSwitch(const std::string& word, const char* pszSwitch)
{
    return word.size() == std::char_traits<char>::length(pszSwitch) && StartsWithSwitch(word, pszSwitch);
}

// The rest of the line without blanks at its end.
std::string TrimEnd(const char* p)
{
    std::string rest(p);
    while (!rest.empty() && (IsBlank(rest.back()) || rest.back() == '\r' || rest.back() == '\n'))
        rest.pop_back();
    return rest;
}

}  // namespace

SetupOptions ParseCommandLine(const char* pszCommandLine)
{
    SetupOptions options;
    const char* p = pszCommandLine ? pszCommandLine : "";
    for (;;) {
        while (IsBlank(*p))
            ++p;
        if (!*p)
            break;
        // /D= ends the line: everything after it is the folder.
        if ((p[0] == '/') && (p[1] == 'D' || p[1] == 'd') && p[2] == '=') {
            options.strDestFolder = TrimEnd(p + 3);
            // A folder the installation log cannot record is refused, as is none.
            if ((options.strDestFolder.IsEmpty() || FindUnloggableCharacter(options.strDestFolder)) &&
                options.strBadArgument.IsEmpty())
                options.strBadArgument = "/D=" + options.strDestFolder;
            break;
        }
        std::string word;
        bool bQuoted = false;
        for (; *p && (bQuoted || !IsBlank(*p)); ++p) {
            if (*p == '"')
                bQuoted = !bQuoted;
            else
                word += *p;
        }
        // The run log is a plain file: a device, an object path or a stream is a bad word.
        if (StartsWithSwitch(word, "/LOG=") && IsPlainFilePath(word.substr(5))) {
            options.strRunLog = word.substr(5);
        } else if (StartsWithSwitch(word, "/LANG=") && word.size() > 6) {
            options.strLanguage = word.substr(6);
        } else if (word == "/S" || word == "/s") {
            options.bSilent = true;
        } else if (word == "/?") {
            options.bHelp = true;
        } else if (IsSwitch(word, "/VERIFY")) {
            options.bVerify = true;
        } else if (IsSwitch(word, "/REPAIR")) {
            options.bRepair = true;
        } else if (IsSwitch(word, "/CLOSEAPPLICATIONS")) {
            options.bCloseApplications = true;
        } else if ((IsSwitch(word, "/ALLUSERS") || IsSwitch(word, "/CURRENTUSER")) &&
                   options.scopeRequest == ScopeRequest::none) {
            // One of the two, once: a second is a bad word.
            options.scopeRequest = IsSwitch(word, "/ALLUSERS") ? ScopeRequest::allUsers : ScopeRequest::currentUser;
        } else if (IsSwitch(word, "/ELEVATED")) {
            options.bRelaunched = true;
        } else if (options.strBadArgument.IsEmpty()) {
            // Read on: a /S later on the line still keeps the run quiet.
            options.strBadArgument = word;
        }
    }
    return options;
}
