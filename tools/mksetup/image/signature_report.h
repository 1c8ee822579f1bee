// What a program's Authenticode signature says, as osslsigncode verify reads it: whether there is
// one, whether it still covers the program's bytes, who signed, when it was timestamped, and
// whether the certificates lead to a trusted root.
#pragma once

#include <string>

struct SignatureReport {
    bool bSigned = false;
    bool bDigestMatches = false;      // the signed digest is the program's own: unchanged since signing
    bool bTrusted = false;            // the signer's chain and any timestamp's verified to a root
    std::string signer;               // the signer certificate's subject ("/CN=Acme")
    std::string timestamp;            // the RFC 3161 or Authenticode time ("Dec 14 10:32:42 2026 GMT"); empty: none
    std::string problem;              // why the tool could not read the program; empty when it could
};

// Reads the signature of the program at path. caFile, when not empty, holds the roots that the
// signer's and the timestamp authority's chains must lead to; otherwise the system's are used.
// std::runtime_error only when the tool cannot be started.
SignatureReport ReadSignature(const std::string& path, const std::string& caFile);

// One line about a report: "signed by /CN=Acme, timestamped Dec 14 ..., trusted" or "unsigned".
std::string DescribeSignature(const SignatureReport& report);
