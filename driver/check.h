// The option parser: the command string from the arguments, the option
// flags with their rules, and the leftover word (variable name or the
// slash and number of the test mode).
#pragma once

#include "common/findings.h"
#include "common/pstring.h"
#include "driver/args.h"
#include "runtime/runtime.h"

namespace kestrix {

// Sets every flag of `o`, leaves the leftover word in `commandStrg`
// (COMMANDSTRG) and writes conflict messages of errorlevel mode to `con`.
void CHECK(const Args& args, Options& o, ST80& commandStrg, TextChannel& con);

}  // namespace kestrix
