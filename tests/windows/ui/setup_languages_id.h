// The resource of the dialog tests that holds the setup program's language pack.
#pragma once

#define IDR_SETUP_LANGUAGES 7001
