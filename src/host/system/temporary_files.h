#pragma once
// The temporary files that are being written, known in a form that a signal
// handler may use: when a second signal ends the run at once, they are
// removed before the process goes, so that only SIGKILL leaves one behind.
namespace vexil::host {

// Returns a slot number for forgetTemporaryFile, or -1 when all slots are
// taken (the file is then only removed on the normal paths).
int rememberTemporaryFile(int folder, const char* name);
void forgetTemporaryFile(int slot);

// Removes every remembered file. Async-signal-safe.
void removeTemporaryFiles();

}  // namespace vexil::host
