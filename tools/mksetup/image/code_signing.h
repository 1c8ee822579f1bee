// Signing a setup program with the publisher's certificate and key, through osslsigncode.
#pragma once

#include <cstdint>
#include <string>

// The program that signs (Debian's package osslsigncode), looked up in PATH.
constexpr const char kSigningTool[] = "osslsigncode";

// Bytes a signature adds to a setup program besides the certificate itself: the signed
// digests, the signer's information and the table's alignment. The build keeps this room
// (plus the certificate file's size) free in a setup program that must fit VolumeSize.
constexpr uint64_t kSignatureOverhead = 8192;

// Checks that the certificate and the key are there (InputError naming them otherwise) and
// returns the room a signature with them takes in the setup program, at most.
uint64_t SignatureRoom(const std::string& certPath, const std::string& keyPath);

// Writes outPath: inPath signed (Authenticode, SHA-256) with the certificate certPath (PEM or
// DER) and the private key keyPath (PEM or DER, not protected by a password), the description
// being the product's title. std::runtime_error with the tool's own message when it cannot be
// run or fails.
void SignSetupProgram(const std::string& inPath, const std::string& outPath, const std::string& certPath,
                      const std::string& keyPath, const std::string& description);
