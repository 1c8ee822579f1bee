// The signing tool's command line for a key file or a PKCS#11 key, and its checks.
#include "code_signing.h"

#include <stdexcept>
#include "errors.h"
#include "file_bytes.h"
#include "tool_process.h"

namespace {

uint64_t SizeOf(const std::string& path, const std::string& what)
{
    try {
        // An error is passed on prefixed with what the file is for, for example "signing key:
        // cannot read PATH: cause".
        return RegularFileSize(path);
    } catch (const InputError& e) {
        throw InputError(what + ": " + e.what());
    }
}

bool StartsWith(const std::string& text, const char* prefix)
{
    // A text shorter than the prefix compares unequal.
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// What signs, for messages: the key file, or the key's URI (without a PIN) on the module.
std::string SignerText(const SigningOptions& options)
{
    if (options.pkcs11Module.empty())
        return options.certPath + " and " + options.keyPath;
    return options.certPath + " and the key " + UriWithoutPin(options.keyUri) + " of " + options.pkcs11Module;
}

}  // namespace

std::string UriWithoutPin(const std::string& uri)
{
    // The URI is split at each ';', '?' or '&'. Each attribute is kept with the separator after
    // it, except a pin-value attribute, which is dropped together with its separator. Example:
    // "pkcs11:token=t;pin-value=1;object=k" becomes "pkcs11:token=t;object=k".
    std::string shown;
    size_t start = 0;
    // Using <= lets a URI that ends in a separator yield one last empty attribute before the loop
    // breaks.
    while (start <= uri.size()) {
        size_t end = uri.find_first_of(";?&", start);
        std::string attribute = uri.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!StartsWith(attribute, "pin-value="))
            shown += attribute + (end == std::string::npos ? "" : std::string(1, uri[end]));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // If the pin-value was last, the separator before it is left at the end and is removed here.
    if (!shown.empty() && (shown.back() == ';' || shown.back() == '?' || shown.back() == '&'))
        shown.pop_back();
    return shown;
}

uint64_t SignatureRoom(const SigningOptions& options)
{
    // Either token option alone selects the token path, which then requires both options plus a
    // certificate.
    const bool bToken = !options.pkcs11Module.empty() || !options.keyUri.empty();
    if (bToken && !options.keyPath.empty())
        throw InputError("--sign and --sign-pkcs11 exclude each other: the key is a file or on a token");
    if (bToken && options.pkcs11Module.empty())
        throw InputError("--key-uri needs --sign-pkcs11 MODULE: the PKCS#11 module that reaches the token");
    if (bToken && options.keyUri.empty())
        throw InputError("--sign-pkcs11 needs --key-uri pkcs11:...: the key on the token");
    if (bToken && !StartsWith(options.keyUri, kPkcs11UriScheme))
        throw InputError("--key-uri " + UriWithoutPin(options.keyUri) +
                         " is not a PKCS#11 URI (pkcs11:token=...;object=...)");
    if (bToken && options.certPath.empty())
        throw InputError("--sign-pkcs11 needs --cert CERT: the certificate of the key on the token");
    // A timestamp without a signature is refused rather than ignored.
    if (!options.Enabled() && !options.timestampUrls.empty())
        throw InputError("--timestamp needs a signature: give --sign or --sign-pkcs11");
    if (!options.Enabled())
        return 0;
    for (const std::string& url : options.timestampUrls)
        if (!StartsWith(url, "http://") && !StartsWith(url, "https://"))
            throw InputError("--timestamp " + url + " is not an http:// or https:// URL");

    // The room is the certificate's size plus a fixed overhead. The key file or module is only
    // checked to exist, and its size is not counted.
    uint64_t nRoom = SizeOf(options.certPath, "signing certificate") + kSignatureOverhead;
    if (bToken)
        SizeOf(options.pkcs11Module, "PKCS#11 module");
    else
        SizeOf(options.keyPath, "signing key");
    // Only one timestamp overhead is added, however many authorities are listed.
    if (!options.timestampUrls.empty())
        nRoom += kTimestampOverhead;
    return nRoom;
}

void SignProgram(const std::string& inPath, const std::string& outPath, const SigningOptions& options,
                 const std::string& description, const std::string& what)
{
    // The key argument is the key file in file mode and the URI in token mode. Each authority
    // becomes its own -ts pair, and the input and output come last.
    std::vector<std::string> args = {kSigningTool, "sign"};
    if (!options.pkcs11Module.empty())
        args.insert(args.end(), {"-pkcs11module", options.pkcs11Module});
    args.insert(args.end(), {"-certs", options.certPath, "-key",
                             options.pkcs11Module.empty() ? options.keyPath : options.keyUri, "-h", "sha256", "-n",
                             description});
    for (const std::string& url : options.timestampUrls)
        args.insert(args.end(), {"-ts", url});
    args.insert(args.end(), {"-in", inPath, "-out", outPath});

    ToolOutput run = RunTool(args, kSigningTool);
    // Only a nonzero exit code counts as failure; the tool's output is then used for the message.
    if (run.nExitCode == 0)
        return;
    std::string message = OutputTail(run.text);
    // The tool may repeat the key's URI, PIN and all.
    if (!options.keyUri.empty())
        for (size_t at; (at = message.find(options.keyUri)) != std::string::npos;)
            message.replace(at, options.keyUri.size(), UriWithoutPin(options.keyUri));
    // The message names the signer through SignerText, which also shows the URI without its PIN.
    throw std::runtime_error("signing " + what + " with " + SignerText(options) + " failed: " + message);
}
