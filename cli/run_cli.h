#pragma once
// The command-line program's body: parses argv, then probes and converts, or
// prints what was asked. Also what a side-by-side batch's child runs.

namespace corvane::cli {

// Returns the program's exit status.
int run_cli(int argc, char** argv);

}  // namespace corvane::cli
