// Logs and other items a test puts into the Windows folder, the only place uninst.exe takes a log
// from.
#pragma once

#include <string>
#include <vector>

// Hands out paths in the Windows folder that no other test uses and removes whatever is at them
// (a file or a folder tree) when the object goes, on every way out of the test.
class WindowsFolderItems {
public:
    WindowsFolderItems() = default;
    ~WindowsFolderItems();
    WindowsFolderItems(const WindowsFolderItems&) = delete;
    WindowsFolderItems& operator=(const WindowsFolderItems&) = delete;

    // A new path directly in the Windows folder whose name ends in name ("sub\\"); nothing is
    // made there.
    std::string Path(const std::string& name);
    // A new path directly in the Windows folder named as the setup program names its logs
    // ("setup1234001.log", a number no run reaches); nothing is made there.
    std::string LogPath();

private:
    std::vector<std::string> m_paths;
};
