// Signing a setup program and its uninstaller with the publisher's certificate, through
// osslsigncode: with a key file, or with a key held on a token or HSM reached through PKCS#11,
// and timestamped by RFC 3161 authorities.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The program that signs (Debian's package osslsigncode), looked up in PATH.
constexpr const char kSigningTool[] = "osslsigncode";

// Bytes a signature adds to a program besides the certificate itself: the signed digests, the
// signer's information and the table's alignment. The build keeps this room (plus the
// certificate file's size, plus kTimestampOverhead when timestamped) free in a setup program
// that must fit VolumeSize.
constexpr uint64_t kSignatureOverhead = 8192;
// A timestamp authority's countersignature: its certificate chain and the signed time.
constexpr uint64_t kTimestampOverhead = 8192;

// The scheme of an RFC 7512 URI that names an object on a PKCS#11 token.
constexpr const char kPkcs11UriScheme[] = "pkcs11:";

// How a build signs; nothing is signed while certPath is empty.
struct SigningOptions {
    std::string certPath;      // the publisher's certificate (PEM or DER)
    std::string keyPath;       // the private key file (PEM or DER, no password); empty with a token
    std::string pkcs11Module;  // the token's PKCS#11 module (a .so); empty with a key file
    std::string keyUri;        // the key on the token: pkcs11:token=...;object=...[;pin-source=...]
    std::vector<std::string> timestampUrls;  // RFC 3161 authorities (http or https), tried in order

    bool Enabled() const { return !certPath.empty(); }
};

// Checks that the options go together and that the files they name are there (InputError naming
// the option or the file otherwise), and returns the room a signature with them takes, at most.
uint64_t SignatureRoom(const SigningOptions& options);

// Writes outPath: inPath signed (Authenticode, SHA-256) as options say, with description (the
// product's title, or what the program is) in the signature. std::runtime_error naming what
// ("the setup program") with the tool's own message when it cannot be run or fails; a PIN given
// in the key's URI is left out of the message.
void SignProgram(const std::string& inPath, const std::string& outPath, const SigningOptions& options,
                 const std::string& description, const std::string& what);

// uri without its pin-value attribute: what may be shown in a message.
std::string UriWithoutPin(const std::string& uri);
