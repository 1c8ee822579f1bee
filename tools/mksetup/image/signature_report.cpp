// Reading osslsigncode verify's report line by line.
#include "signature_report.h"

#include <sstream>
#include "code_signing.h"
#include "tool_process.h"

namespace {

// The text after "label" on a line that holds it, trimmed; empty when the line does not.
std::string ValueAfter(const std::string& line, const std::string& label)
{
    // Only the first occurrence counts. For example, "  Subject: /CN=Acme\r" with label "Subject:"
    // gives "/CN=Acme", since a trailing \r from CRLF output is trimmed too.
    size_t at = line.find(label);
    if (at == std::string::npos)
        return "";
    std::string value = line.substr(at + label.size());
    value.erase(0, value.find_first_not_of(" \t"));
    value.erase(value.find_last_not_of(" \t\r") + 1);
    return value;
}

}  // namespace

SignatureReport ReadSignature(const std::string& path, const std::string& caFile)
{
    std::vector<std::string> args = {kSigningTool, "verify", "-in", path};
    // The same roots serve both the signer's chain and the timestamp authority's.
    if (!caFile.empty())
        args.insert(args.end(), {"-CAfile", caFile, "-TSA-CAfile", caFile});
    // The output is scanned whatever the exit code; the code matters only at the end.
    ToolOutput run = RunTool(args, kSigningTool);

    SignatureReport report;
    std::istringstream lines(run.text);
    std::string line, current;
    bool bInSigner = false;
    while (std::getline(lines, line)) {
        // This returns the default report: unsigned, with no problem, even on a nonzero exit.
        if (line.find("No signature found") != std::string::npos)
            return report;
        std::string value;
        if (!(value = ValueAfter(line, "Current message digest")).empty()) {
            report.bSigned = true;
            current = value.substr(value.find_first_not_of(": "));
        } else if (!(value = ValueAfter(line, "Calculated message digest")).empty()) {
            value = value.substr(value.find_first_not_of(": "));
            // The digests match when the calculated one begins with the current one and the line
            // does not say MISMATCH.
            report.bDigestMatches = value.compare(0, current.size(), current) == 0 &&
                                    value.find("MISMATCH") == std::string::npos;
        } else if (line.find("Signer's certificate:") != std::string::npos) {
            // Only the first Subject after this heading is taken, so subjects of other
            // certificates are ignored.
            bInSigner = true;
        } else if (bInSigner && !(value = ValueAfter(line, "Subject:")).empty()) {
            report.signer = value;
            bInSigner = false;
        } else if (!(value = ValueAfter(line, "Timestamp time:")).empty() && report.timestamp.empty()) {
            report.timestamp = value;
        } else if (line.rfind("Signature verification: ok", 0) == 0) {
            report.bTrusted = true;
        }
    }
    // A failing run is reported only when no signed digest was seen.
    if (!report.bSigned && run.nExitCode != 0)
        report.problem = kSigningTool + std::string(" cannot read it: ") + OutputTail(run.text);
    return report;
}

// Parts come in a fixed order: signer, then timestamp, then digest change, then trust.
std::string DescribeSignature(const SignatureReport& report)
{
    if (!report.bSigned)
        return "unsigned";
    std::string text = "signed by " + report.signer;
    text += report.timestamp.empty() ? ", not timestamped" : ", timestamped " + report.timestamp;
    if (!report.bDigestMatches)
        text += ", changed since it was signed";
    text += report.bTrusted ? ", trusted" : ", not trusted here";
    return text;
}
