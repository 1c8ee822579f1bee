// CSetupArchive: the setup program's own file as a load or an install run reads it. The file is
// opened once and held for the object's life, denying others to write, rename or delete it:
// every read goes through this handle, so nobody can swap the bytes between two reads. Entries
// are read from before the trailer only, through the one extractor; the data archive is read
// where it lies or assembled from its first part and its continuation volumes.
#pragma once

#include "archive/archive_format.h"
#include "archive/extract_entry.h"
#include "framework/cstring.h"
#include "framework/file.h"
#include "run_report.h"
#include "script/ini_text.h"

class CSetupArchive {
public:
    // Failures, notes and the volume questions go to report, which must outlive the object.
    explicit CSetupArchive(CRunReport& report) : m_report(report) {}
    CSetupArchive(const CSetupArchive&) = delete;
    CSetupArchive& operator=(const CSetupArchive&) = delete;

    // The file must be the file of the running program (the setup program reads itself): a file
    // put in its place after the start is refused as damaged. Off by default (the archive is any
    // setup program's file).
    void SetRunningImage(bool bRunningImage) { m_bRunningImage = bRunningImage; }
    // Opens strPath and holds it; a later call for the same file reads the held file. Reads the
    // trailer (filled even when its magic is wrong); true when the file could be opened and the
    // magic is right. Why a file was refused is noted.
    bool Open(const CString& strPath, ArchiveTrailer* pTrailer);
    // The held file: its read errors are the run's (CRunReport::FailedOnFile).
    CFile& File() { return m_file; }
    // The file up to its trailer: where its entries may lie.
    ArchiveView Entries();
    // Every entry of the run is extracted through this one, with the same buffers and inflate state.
    EntryExtractor& Extractor() { return m_extractor; }

    // The data archive where it lies in the file, when it is the only part and stored: then it
    // need not be assembled. False for any other (or an unreadable header, which the file keeps).
    bool DataInPlace(const ArchiveTrailer& trailer, ArchiveView* pView);
    // Appends the data archive's parts to dest: the first from the held file, the others from the
    // continuation volumes, each asked for in the volume prompt (a silent run looks for them beside
    // the setup program and in the current folder). Each part is checked against the sums the
    // script records (setup programs without sums are taken as they are). False when the run
    // cannot go on; the report tells why.
    bool ExtractSpanned(const ArchiveTrailer& trailer, const IniText& script, CFile& dest);

private:
    // Finds volume nIndex (file strFileName) beside the setup program or in the current folder.
    bool FindVolume(int32_t nIndex, const CString& strFileName, CString* pstrPath);

    CRunReport& m_report;
    CFile m_file;
    // The bytes of m_file before its trailer: where its entries may lie.
    int64_t m_nLength = 0;
    bool m_bRunningImage = false;
    EntryExtractor m_extractor;
};
