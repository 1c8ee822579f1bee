// Files written whole before they replace their targets (framework/replace_file.h), and the
// system's description of an error that keeps one from being written
// (framework/system_error_text.h).
#pragma once

#include "framework/replace_file.h"
#include "framework/system_error_text.h"
