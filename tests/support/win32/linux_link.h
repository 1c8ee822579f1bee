// Symbolic links made on the Linux side of Wine, the only links Wine reports as reparse points.
//
// What Wine 8 offers, as measured: CreateSymbolicLinkA returns TRUE but creates nothing;
// FSCTL_SET_REPARSE_POINT (a junction) fails with ERROR_NOT_SUPPORTED; a Linux symbolic link to a
// folder is reported by GetFileAttributes and FindFirstFile as FILE_ATTRIBUTE_DIRECTORY |
// FILE_ATTRIBUTE_REPARSE_POINT, and DeleteFile and RemoveDirectory through it reach its target;
// a Linux symbolic link to a file looks like a plain file (no reparse flag) and DeleteFile on it
// deletes the target. So the tests link folders, and files only where they look at what a handle
// opened through the link reaches.
#pragma once

#include <string>

// A Linux symbolic link at a Windows path to a folder or file, for the object's lifetime. Wine starts
// Linux programs from CreateProcess, so /bin/ln makes it and /bin/rm removes it; Wine gives no
// handle to such a process, so the link is awaited on disk.
class LinuxLink {
public:
    // Links link (a Windows path, without a final backslash) to target (a Windows path).
    LinuxLink(const std::string& link, const std::string& target);
    // Removes the link itself; its target stays.
    ~LinuxLink();
    LinuxLink(const LinuxLink&) = delete;
    LinuxLink& operator=(const LinuxLink&) = delete;

private:
    std::string m_link;
};
