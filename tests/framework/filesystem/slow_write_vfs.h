// Test-only SQLite VFS that forwards to the default one but pauses in every
// write, so a kill lands between the page writes of one commit.
#pragma once

namespace framework::test {

// Registers the slow VFS as SQLite's default for this process.
void InstallSlowWriteVfs(int microsecondsPerWrite);

}  // namespace framework::test
