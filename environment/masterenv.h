// The environment module: locating the master environment (the resident
// command interpreter's environment block) and reading, setting, deleting
// and listing its variables.
//
// A block is a run of NAME=value strings, each ended by a zero byte, closed
// by an empty string (one more zero byte); the bytes behind it are free.
// A block whose closing empty string does not lie inside it is treated as
// full and is never changed: its strings can be read and listed, nothing is
// set, replaced or deleted in it.
#pragma once

#include <stdint.h>

#include "common/pstring.h"
#include "environment/envblock.h"
#include "environment/envcopy.h"
#include "runtime/runtime.h"

namespace kestrix {

struct ENVREC {
  uint16_t ENVSEG = 0;  // 0: no block
  uint16_t ENVLEN = 0;  // size in bytes
  // Bytes at the block's end that this run has set to zero; the block
  // operations keep it, so that only the first change clears all the free
  // space.
  mutable uint16_t zeroTail = 0;
  // Where MASTERENV copies the block, when it fits; the operations below
  // then work on the copy and write back what they change before they
  // return. Null: every operation works on the block where it stands.
  EnvCopy* copy = nullptr;
};

// Largest block the module handles: 2048 paragraphs.
inline constexpr uint16_t kEnvMaxParas = 2048;

void CLEARENVREC(ENVREC& env);

// Finds the master environment, and copies it into env.copy when there is
// one and the block fits; leaves `env` all zero when there is none.
// First through the segment of interrupt vector 2Eh (the interpreter's PSP),
// then, when that fails, through the parent chain of the program's own PSP.
// A block larger than kEnvMaxParas paragraphs is not accepted.
void MASTERENV(Platform& pc, ENVREC& env);

uint16_t ENVFREE(Platform& pc, const ENVREC& env);
ST255 GETENVSTR(Platform& pc, const ENVREC& env, const ST255& search);
bool SETENVSTR(Platform& pc, const ENVREC& env, const ST255& search, const ST255& value);
void DUMPENV(Platform& pc, const ENVREC& env, TextChannel& out);

// The block operations on any view of a block. The public operations above
// apply them to the block at ENVSEG:0000 of ENVLEN bytes.
namespace blockops {

inline constexpr uint16_t kNotFound = 0xFFFF;

// Moves `ofs` to the zero byte that ends its string (or to the block's end).
void SKIPASCIIZ(EnvBlock& e, uint16_t& ofs);
// Offset of the closing empty string; the block's size when it has none
// inside it; 0 for no block.
uint16_t ENVNEXT(EnvBlock* e);
// Offset of the first string named `search`, or kNotFound. `search` is made
// upper case and given its "=". A name of 255 characters without "=", or one
// holding a zero byte, is never found.
uint16_t SEARCHENV(EnvBlock& e, ST255& search);
// Copies the text from ofs to the next zero byte (at most 255 characters,
// never past the block's end) into `str`; `ofs` stops on the first byte not
// copied.
void GETASCIIZ(EnvBlock& e, uint16_t& ofs, ST255& str);

uint16_t blockFree(EnvBlock& e);
ST255 blockGet(EnvBlock& e, ST255 search);
// false when the string does not fit, the name is empty or unusable (a
// zero byte, or an "=" before its end), the value holds a zero byte, or the
// block has no closing empty string.
bool blockSet(EnvBlock& e, const ST255& name, const ST255& value);
void blockDump(EnvBlock& e, TextChannel& out);

}  // namespace blockops

}  // namespace kestrix
