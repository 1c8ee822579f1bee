// The argument reader.
#include "command_line.h"

#include "errors.h"

std::string ArgReader::ValueOf(const std::string& option)
{
    if (Done())
        throw InputError(option + " needs a value");
    // Takes the next argument whatever it is, so "-o -q" writes to a file named -q instead of
    // failing.
    return Next();
}

void UnknownArgument(const std::string& command, const std::string& arg)
{
    throw InputError(command + ": unexpected argument '" + arg + "' (see mksetup " + command + " --help)");
}

bool IsHelp(const std::string& arg)
{
    return arg == "--help" || arg == "-h";
}
