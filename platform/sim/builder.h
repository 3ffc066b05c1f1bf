// Lays out a consistent simulated PC from a machine description (JSON):
// interrupt vectors, BIOS data area, ROM model byte, the memory control
// block chain, the command interpreter's PSP and environment block, the
// program's own PSP; then each group of services installs its answers.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "platform/sim/machine.h"

namespace kestrix {

// A description that cannot be used; what() names the problem.
struct MachineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Builds `m` from `desc`. Throws MachineError on a bad description.
void buildMachine(SimMachine& m, const nlohmann::json& desc);

// The description named `nameOrPath`: a file path, or the name of a file in
// the machine library (platform/sim/machines/NAME.json). Throws MachineError
// naming the file and the problem.
nlohmann::json loadMachine(const std::string& nameOrPath);

// The built-in default machine.
nlohmann::json defaultMachine();

// Answers of each group of services, each in its own file. They read their
// own section of the description and install services, ports and memory.
void installVideo(SimMachine& m, const nlohmann::json& desc);  // video.cpp
void installDisks(SimMachine& m, const nlohmann::json& desc);  // disks.cpp

}  // namespace kestrix
