// The program's whole course, from start-up to the exit code.
#pragma once

#include "platform/platform.h"

[[noreturn]] void kestrixMain(Platform& pc);
