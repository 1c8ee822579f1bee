// The signatures of a setup program and of the uninstaller it carries.
#pragma once

#include <string>
#include "setup_image.h"
#include "signature_report.h"

struct ProgramSignatures {
    SignatureReport setup;
    SignatureReport uninstaller;
};

// Reads both signatures (see ReadSignature for caFile). A program without a certificate table is
// unsigned without asking the signing tool, so unsigned setup programs need no tool installed.
// The uninstaller is read from its entry into a temporary file for the tool.
ProgramSignatures ReadProgramSignatures(SetupImage& image, const std::string& caFile);
