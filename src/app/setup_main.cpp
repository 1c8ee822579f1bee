// The setup program's one application object: the framework's WinMain runs it.
#include "setup_app.h"

CSetupApp theApp;
