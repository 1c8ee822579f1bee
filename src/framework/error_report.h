// How an exception that reaches the top of a window procedure or of start-up is told to the user.
#pragma once

#include "cstring.h"

// Describes the exception being handled; call it inside a catch block. A framework exception
// gives its own sentence (which names the file and the cause), a standard exception its
// what(), anything else a general sentence.
CString AfxDescribeCurrentException();
// Shows that description in a message box captioned with the application name. Never throws.
void AfxReportCurrentException();
