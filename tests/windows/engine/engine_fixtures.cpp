// Fixtures of the engine tests: INI files read as bytes, shortcut files read through the shell.
#include "engine_fixtures.h"

#include <algorithm>
#include <stdexcept>
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include "engine/com_ptr.h"
#include "support/file_bytes.h"

ScriptedInstaller::ScriptedInstaller(const std::string& mainLines)
    : log(installer.AssignLogFile().str())
{
    WriteScript(mainLines);
}

ScriptedInstaller::~ScriptedInstaller()
{
    // The log of a run the test started too, when it got another.
    DeleteFileA(log.c_str());
    DeleteFileA(installer.m_strLogPath.c_str());
}

void ScriptedInstaller::WriteScript(const std::string& mainLines)
{
    installer.SetScript("[Setup]\r\n" + mainLines);
}

std::string Substitute(std::string text, const std::vector<std::pair<std::string, std::string>>& replacements)
{
    for (const auto& [from, to] : replacements) {
        for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
            text.replace(pos, from.size(), to);
    }
    return text;
}

std::vector<std::string> ReadIniLines(const std::string& path)
{
    std::vector<std::string> lines;
    if (!FileExists(path))
        return lines;
    std::string content = ReadFileBytes(path);
    std::string section;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (line.front() == '[' && line.back() == ']')
            section = line.substr(1, line.size() - 2);
        else
            lines.push_back(section + "|" + line);
    }
    return lines;
}

std::vector<std::string> SortedIniLines(const std::string& path)
{
    std::vector<std::string> lines = ReadIniLines(path);
    std::sort(lines.begin(), lines.end());
    return lines;
}

ShortcutContent ReadShortcut(const std::string& path)
{
    CComPtr<IShellLinkA> link;
    CComPtr<IPersistFile> persist;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.OutParam())) ||
        FAILED(link->QueryInterface(IID_IPersistFile, persist.OutParam())))
        throw std::runtime_error("no shell link object to read " + path);
    WCHAR wszPath[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wszPath, MAX_PATH);
    if (FAILED(persist->Load(wszPath, STGM_READ)))
        throw std::runtime_error("cannot load the shortcut " + path);

    char buffer[INFOTIPSIZE] = "";
    ShortcutContent content;
    link->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH);
    content.target = buffer;
    buffer[0] = '\0';
    link->GetArguments(buffer, sizeof buffer);
    content.arguments = buffer;
    buffer[0] = '\0';
    link->GetDescription(buffer, sizeof buffer);
    content.description = buffer;
    return content;
}
