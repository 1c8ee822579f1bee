// mksetup verify: every entry a setup program and its script point to can be extracted.
#include <cstdio>
#include "archive/content_crc.h"
#include "builder_limits.h"
#include "command_line.h"
#include "errors.h"
#include "file_bytes.h"
#include "image/build_sums.h"
#include "image/entry_check.h"
#include "image/program_signatures.h"
#include "image/setup_image.h"
#include "json_writer.h"
#include "script/script_layout.h"

static const char kVerifyHelp[] =
    "usage: mksetup verify [-q] [--json] [--ca FILE] setup.exe\n"
    "\n"
    "Checks that every offset of the trailer and of the script's file entries leads to a valid\n"
    "entry that inflates to its declared size, and that all volumes are there and complete.\n"
    "Where the script records checksums, also that each file's content (CRC=, SHA256=), each part\n"
    "of the data archive (Volume1CRC=, Volume2CRC=, ..., Volume2SHA256=, ...), the uninstall\n"
    "program (UninstallSHA256=) and the build's identity (BuildId=) match: a volume of another\n"
    "build is named as such. A signed setup program whose certificate table holds anything but\n"
    "its one signature, or whose entries reach into the table, is refused.\n"
    "\n"
    "The signatures of the setup program and of the uninstaller it carries are reported (signer,\n"
    "timestamp, whether the certificates lead to a trusted root), read through osslsigncode; a\n"
    "signature that no longer matches its program's bytes is a problem.\n"
    "\n"
    "  -q, --quiet   print only the problems\n"
    "  --json        print the result as one JSON object: ok, the counts of files and parts, the\n"
    "                problems and both signatures (see the README for an example)\n"
    "  --ca FILE     the roots (PEM) the signers' and timestamp authorities' certificates must lead\n"
    "                to; both programs must then be signed and trusted (default: the system's\n"
    "                roots, and trust is only reported)\n"
    "\n"
    "Exit codes: 0 all good, 1 problems found (each is printed), 2 not a setup program.\n";

namespace {

// Checks every file entry, and the content's CRC-32 where the entry records one. True when
// every entry records a sum and all of them match.
bool CheckFileSums(ByteSource& data, const std::vector<ScriptFileEntry>& entries, std::vector<std::string>* pProblems)
{
    // This turns false on any problem, missing CRC or mismatch. CheckPartSums checks BuildId only
    // while it stays true.
    bool bAllMatch = true;
    // The files of solid blocks in entry order: each block is decoded once.
    SolidSpanWalker solid;
    for (const ScriptFileEntry& e : entries) {
        std::string what = e.section + " " + e.destination;
        // An entry without a valid Offset cannot be read, so it is reported and skipped.
        if (!e.bOffsetValid) {
            pProblems->push_back(what + ": no valid Offset");
            bAllMatch = false;
            continue;
        }
        uint32_t nFound = 0, nExpected = 0;
        Sha256Digest found, expected;
        EntryCheck check;
        // A solid file is checked as a span within its decoded block. The SHA-256 is computed only
        // when the script records one.
        if (e.bSolid)
            check.problem = solid.SpanCrc(data, e.nOffset, e.nSolidPos, e.nSolidSize, &nFound,
                                          e.bHasSha256 ? &found : nullptr);
        else
            check = CheckEntryCrc(data, e.nOffset, &nFound, e.bHasSha256 ? &found : nullptr);
        if (!check.problem.empty()) {
            pProblems->push_back(what + ": " + check.problem);
            bAllMatch = false;
        } else if (!e.bHasCrc) {
            bAllMatch = false;
        } else if (!ParseCrc32(e.crcText.c_str(), &nExpected)) {
            pProblems->push_back(what + ": " + kKeyContentCrc + "=" + e.crcText + " is not 8 hex digits");
            bAllMatch = false;
        } else if (nFound != nExpected) {
            pProblems->push_back(what + ": its content's CRC-32 is " + CrcText(nFound) + ", the setup script records " +
                                 CrcText(nExpected) + " (damaged)");
            bAllMatch = false;
        }
        // The SHA-256 is compared whatever the CRC outcome, as long as the content was read.
        if (check.problem.empty() && e.bHasSha256) {
            if (!ParseSha256(e.sha256Text.c_str(), &expected)) {
                pProblems->push_back(what + ": " + kKeyContentSha256 + "=" + e.sha256Text + " is not 64 hex digits");
                bAllMatch = false;
            } else if (found != expected) {
                pProblems->push_back(what + ": its content's SHA-256 is " + Sha256Text(found) +
                                     ", the setup script records " + Sha256Text(expected) + " (changed or damaged)");
                bAllMatch = false;
            }
        }
    }
    return bAllMatch;
}

// Checks each part's CRC-32 against Volume1CRC, Volume2CRC, ... and, when every sum matched,
// BuildId against them. A setup program with a BuildId must record every part's sum.
void CheckPartSums(SetupImage& image, const IniDocument& script, bool bFileSumsMatch, std::vector<std::string>* pProblems)
{
    const IniSection* main = script.Find(kSectionMain);
    // Without the main section, neither the part sums nor BuildId are checked.
    if (!main)
        return;
    const IniValue* buildId = main->Find(kKeyBuildId);
    std::vector<uint32_t> partCrcs;
    std::vector<uint64_t> partSizes;
    // Starting false when there is no BuildId means the BuildId comparison below can run only when
    // BuildId exists.
    bool bAllMatch = bFileSumsMatch && buildId;
    for (int n = 1; n <= image.Trailer().nSpannedParts; ++n) {
        // Part 1 lies inside the setup program, and part n of 2 or more is Volumes()[n-2], so part
        // 2 is the first volume.
        std::string what = n == 1 ? std::string("data archive, part 1") : image.Volumes().at(size_t(n - 2)).path;
        char key[32];
        std::snprintf(key, sizeof key, kKeyVolumeCrcFormat, n);
        const IniValue* recorded = main->Find(key);
        uint32_t nExpected = 0, nFound = 0;
        uint64_t nSize = 0;
        std::string problem;
        char digestKey[32];
        std::snprintf(digestKey, sizeof digestKey, kKeyVolumeSha256Format, n);
        // Only parts 2 and up are compared by SHA-256.
        const IniValue* recordedDigest = n >= 2 ? main->Find(digestKey) : nullptr;
        Sha256Digest found, expected;
        // A digest that does not parse is reported and then dropped, so it is never compared.
        if (recordedDigest && !ParseSha256(recordedDigest->value.c_str(), &expected)) {
            pProblems->push_back(std::string("setup script: ") + digestKey + "=" + recordedDigest->value +
                                 " is not 64 hex digits");
            recordedDigest = nullptr;
            bAllMatch = false;
        }
        if (recordedDigest && image.PartCrc(n, &nFound, &nSize, &problem, &found) && found != expected) {
            pProblems->push_back(what + ": its SHA-256 is " + Sha256Text(found) + ", the setup script records " +
                                 Sha256Text(expected) + " (changed, damaged, or a volume of another build)");
            bAllMatch = false;
        }
        // A missing VolumeNCRC is a problem only when BuildId exists; without BuildId it just
        // disables the BuildId check.
        if (!recorded) {
            if (buildId)
                pProblems->push_back(std::string("setup script: no ") + key + " for " + what);
            bAllMatch = false;
        } else if (!ParseCrc32(recorded->value.c_str(), &nExpected)) {
            pProblems->push_back(std::string("setup script: ") + key + "=" + recorded->value + " is not 8 hex digits");
            bAllMatch = false;
        } else if (!image.PartCrc(n, &nFound, &nSize, &problem)) {
            bAllMatch = false;  // reported with the entries and volumes
        } else if (nFound != nExpected) {
            pProblems->push_back(what + ": its CRC-32 is " + CrcText(nFound) + ", the setup script records " +
                                 CrcText(nExpected) + (n == 1 ? " (damaged)" : " (damaged, or a volume of another build)"));
            bAllMatch = false;
        }
        // Every part pushes one item, so partCrcs[n-1] belongs to part n. These values are used
        // only when bAllMatch held, which rules out failed parts.
        partCrcs.push_back(nFound);
        partSizes.push_back(nSize);
    }
    // BuildId must be exactly kBuildIdLength hex digits in either case. A malformed one is
    // reported even when the sums did not match.
    if (buildId && (buildId->value.size() != size_t(kBuildIdLength) ||
                    buildId->value.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)) {
        pProblems->push_back(std::string("setup script: ") + kKeyBuildId + "=" + buildId->value + " is not " +
                             std::to_string(kBuildIdLength) + " hex digits");
    } else if (bAllMatch) {
        std::vector<uint32_t> fileCrcs;
        // The file entries are parsed again here, in script order, and that order feeds
        // BuildIdText.
        for (const ScriptFileEntry& e : ScriptFileEntries(script)) {
            uint32_t nCrc = 0;
            ParseCrc32(e.crcText.c_str(), &nCrc);
            fileCrcs.push_back(nCrc);
        }
        std::string expected = BuildIdText(partCrcs, partSizes, fileCrcs);
        // The comparison ignores case, matching the format check above, which accepts both cases.
        if (!EqualsNoCase(buildId->value, expected))
            pProblems->push_back(std::string("setup script: ") + kKeyBuildId + "=" + buildId->value +
                                 " does not match the sums it records (" + expected + ")");
    }
}

// Checks the uninstall program's content against UninstallSHA256, where the script records it.
void CheckUninstallerDigest(SetupImage& image, const IniDocument& script, std::vector<std::string>* pProblems)
{
    const IniSection* main = script.Find(kSectionMain);
    const IniValue* recorded = main ? main->Find(kKeyUninstallSha256) : nullptr;
    if (!recorded)
        return;
    Sha256Digest expected, found;
    uint32_t nCrc = 0;
    if (!ParseSha256(recorded->value.c_str(), &expected)) {
        pProblems->push_back(std::string("setup script: ") + kKeyUninstallSha256 + "=" + recorded->value +
                             " is not 64 hex digits");
    } else if (CheckEntryCrc(image.File(), image.Trailer().nUninstallOffset, &nCrc, &found).problem.empty() &&
               found != expected) {
        pProblems->push_back("uninstall program: its SHA-256 is " + Sha256Text(found) + ", the setup script records " +
                             Sha256Text(expected) + " (changed or damaged)");
    }
}

// A signature's problems: one that no longer covers its program, and, when roots were given, a
// program that is unsigned or whose certificates do not lead to them.
void CheckSignature(const SignatureReport& report, const std::string& what, bool bMustBeTrusted,
                    std::vector<std::string>* pProblems)
{
    // At most one problem is reported per signature, in this order: unreadable, mismatch,
    // unsigned, untrusted. Without --ca, an unsigned or untrusted program is not a problem.
    if (!report.problem.empty())
        pProblems->push_back(what + ": its signature cannot be read: " + report.problem);
    else if (report.bSigned && !report.bDigestMatches)
        pProblems->push_back(what + ": its signature does not match its bytes (changed after signing)");
    else if (bMustBeTrusted && !report.bSigned)
        pProblems->push_back(what + ": unsigned");
    else if (bMustBeTrusted && !report.bTrusted)
        pProblems->push_back(what + ": signed by " + report.signer + ", whose certificates do not lead to the roots of --ca");
}

void WriteSignature(JsonWriter& json, const SignatureReport& report)
{
    // Signer, digestMatches, timestamp and trusted are written only for a signed program; an empty
    // timestamp is written as null.
    json.BeginObject().Key("signed").Bool(report.bSigned);
    if (report.bSigned) {
        json.Key("signer").String(report.signer).Key("digestMatches").Bool(report.bDigestMatches);
        json.Key("timestamp");
        report.timestamp.empty() ? json.Null() : json.String(report.timestamp);
        json.Key("trusted").Bool(report.bTrusted);
    }
    json.EndObject();
}

}  // namespace

int RunVerifyCommand(const std::vector<std::string>& args)
{
    std::string path;
    std::string caFile;
    bool bQuiet = false, bJson = false;
    ArgReader reader(args);
    while (!reader.Done()) {
        const std::string& arg = reader.Next();
        if (IsHelp(arg)) {
            std::fputs(kVerifyHelp, stdout);
            return kExitOk;
        }
        if (arg == "-q" || arg == "--quiet")
            bQuiet = true;
        else if (arg == "--json")
            bJson = true;
        else if (arg == "--ca")
            caFile = reader.ValueOf(arg);
        else if (path.empty() && !arg.empty() && arg[0] != '-')
            path = arg;
        else
            UnknownArgument("verify", arg);
    }
    if (path.empty())
        throw InputError("verify: no setup program given (see mksetup verify --help)");
    try {
        // The --ca file is checked before the image is opened, and any InputError is prefixed with
        // "--ca:".
        if (!caFile.empty())
            RegularFileSize(caFile);
    } catch (const InputError& e) {
        throw InputError(std::string("--ca: ") + e.what());
    }

    SetupImage image(path);
    const ArchiveTrailer& t = image.Trailer();
    std::vector<std::string> problems;
    auto check = [&](ByteSource& source, int64_t nOffset, const std::string& what) {
        // This passes true where list passes false.
        std::string problem = CheckEntry(source, nOffset, true).problem;
        if (!problem.empty())
            problems.push_back(what + ": " + problem);
    };
    check(image.File(), t.nScriptOffset, "setup script");
    check(image.File(), t.nIntroOffset, "intro");
    check(image.File(), t.nUninstallOffset, "uninstall program");
    check(image.File(), t.nSpannedOffset, "data archive, part 1");
    for (const VolumeInfo& v : image.Volumes())
        if (!v.problem.empty())
            problems.push_back(v.path + ": " + v.problem);

    // nFiles stays 0 when the data archive cannot be opened.
    size_t nFiles = 0;
    std::string script;
    try {
        // If the read fails, script stays empty and parsing proceeds on empty text.
        script = ReadEntryContent(image.File(), t.nScriptOffset, kMaxScriptReadBytes);
    } catch (const std::runtime_error&) {
        // already reported by the entry check
    }
    std::string why;
    // The data archive is opened only when nothing has failed so far; if it then fails, its reason
    // becomes a problem.
    ByteSource* data = problems.empty() ? image.DataArchive(&why) : nullptr;
    if (problems.empty() && !data)
        problems.push_back(why);
    try {
        IniDocument parsed = ParseIniText(script, "setup script");
        bool bFileSumsMatch = false;
        if (data) {
            std::vector<ScriptFileEntry> entries = ScriptFileEntries(parsed);
            nFiles = entries.size();
            bFileSumsMatch = CheckFileSums(*data, entries, &problems);
        }
        // Also without the whole data archive: each part that is there is checked on its own.
        CheckPartSums(image, parsed, bFileSumsMatch, &problems);
        CheckUninstallerDigest(image, parsed, &problems);
    } catch (const InputError& e) {
        problems.push_back(e.what());
    }

    // Without --ca, the system's roots are used and trust is only reported.
    ProgramSignatures signatures = ReadProgramSignatures(image, caFile);
    CheckSignature(signatures.setup, "setup program", !caFile.empty(), &problems);
    CheckSignature(signatures.uninstaller, "uninstall program", !caFile.empty(), &problems);

    // This counts part 1 plus each volume, so two volumes give 3 parts.
    const size_t nParts = image.Volumes().size() + 1;
    // The JSON form ignores -q, but returns the same exit codes as the text form.
    if (bJson) {
        JsonWriter json;
        json.BeginObject().Key("file").String(path).Key("ok").Bool(problems.empty());
        json.Key("files").Number(int64_t(nFiles)).Key("parts").Number(int64_t(nParts)).Key("problems").BeginArray();
        for (const std::string& p : problems)
            json.String(p);
        json.EndArray().Key("signatures").BeginObject();
        WriteSignature(json.Key("setupProgram"), signatures.setup);
        WriteSignature(json.Key("uninstallProgram"), signatures.uninstaller);
        json.EndObject().EndObject();
        std::fputs(json.Text().c_str(), stdout);
        return problems.empty() ? kExitOk : kExitFailure;
    }
    // Each problem line starts with the path. The signatures are described only on success and not
    // with -q.
    for (const std::string& p : problems)
        std::printf("%s: %s\n", path.c_str(), p.c_str());
    if (!problems.empty()) {
        std::printf("%s: %zu problem%s\n", path.c_str(), problems.size(), problems.size() == 1 ? "" : "s");
        return kExitFailure;
    }
    if (!bQuiet) {
        std::printf("%s: OK (%zu files, %zu part%s)\n", path.c_str(), nFiles, nParts, nParts == 1 ? "" : "s");
        std::printf("%s: setup program %s\n", path.c_str(), DescribeSignature(signatures.setup).c_str());
        std::printf("%s: uninstall program %s\n", path.c_str(), DescribeSignature(signatures.uninstaller).c_str());
    }
    return kExitOk;
}
