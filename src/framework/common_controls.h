// The common controls (the progress bar's class, themed buttons), loaded when the first window
// or message box is about to appear rather than at start: a silent run shows none, and without
// them it needs no desktop (under Wine, loading them starts the desktop process and waits for it).
#pragma once

// Loads the common controls library once (the version the manifest names) and registers the
// classes the dialog templates use. Call before creating any window or message box; cheap after
// the first call. Never fails: without the library, creating a progress bar fails as it would.
void AfxInitCommonControls();
