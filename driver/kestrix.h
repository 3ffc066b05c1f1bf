// The program's whole course, from start-up to the exit code. The entry
// point stays outside the project namespace: the platform calls it.
#pragma once

#include "platform/platform.h"

[[noreturn]] void kestrixMain(kestrix::Platform& pc);
