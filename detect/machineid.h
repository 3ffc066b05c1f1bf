// Machine identification: the detection's start-up with the processor
// test, the model and submodel bytes, and for the detection report the PC
// model, the processor class, the DOS version and the keyboard type. Each of
// the report's steps fills its report string always and changes ERRLEVEL
// only under its own option.
#pragma once

#include <stdint.h>

#include "common/findings.h"
#include "detect/display.h"

namespace kestrix {

// Texts packed for the report strings: Count offset bytes, then each text as
// its length byte and its characters (the layout of an ST20), a text that
// comes twice stored once; text i lies at offset bytes[i] from the start.
// Built at compile time from a list of C strings, of which nothing else
// reaches the program.
template <unsigned Count, unsigned Size>
struct PackedTexts {
  static_assert(Count + Size <= 256, "offsets are bytes");
  uint8_t bytes[Count + Size];
};

// The first of texts[0] to texts[i] that reads as texts[i] does.
constexpr unsigned firstAlike(const char* const* texts, unsigned i) {
  for (unsigned k = 0;; ++k) {
    unsigned n = 0;
    while (texts[k][n] == texts[i][n] && texts[i][n] != 0) ++n;
    if (texts[k][n] == texts[i][n]) return k;
  }
}

template <unsigned Count>
constexpr unsigned packedSize(const char* const (&texts)[Count]) {
  unsigned size = 0;
  for (unsigned i = 0; i < Count; ++i)
    if (firstAlike(texts, i) == i) size += textLength(texts[i]) + 1;
  return size;
}

template <unsigned Count, unsigned Size>
constexpr PackedTexts<Count, Size> packTexts(const char* const (&texts)[Count]) {
  PackedTexts<Count, Size> p{};
  unsigned at = Count;
  for (unsigned i = 0; i < Count; ++i) {
    const unsigned k = firstAlike(texts, i);
    if (k < i) {
      p.bytes[i] = p.bytes[k];
      continue;
    }
    p.bytes[i] = static_cast<uint8_t>(at);
    const unsigned n = textLength(texts[i]);
    p.bytes[at] = static_cast<uint8_t>(n);
    for (unsigned j = 0; j < n; ++j) p.bytes[at + 1 + j] = static_cast<uint8_t>(texts[i][j]);
    at += n + 1;
  }
  return p;
}

// `s` becomes text i of the packed `texts`.
void setText(ST20& s, const uint8_t* texts, uint16_t i);

// Start-up of the detection: SUBMODELID 0, FIRSTQINIT, QINIT, the processor
// test.
void initQwik(Platform& pc, Qwik& q);

// Model and submodel bytes from the BIOS configuration table (INT 15h C0h),
// asked only when the model byte is FCh or below.
void GETSUBMODELID(Platform& pc, Qwik& q);

// What the report's steps work on: GET's results and inputs.
struct GetContext {
  Platform& pc;
  Qwik& q;
  const Options& o;
  Report& rep;
  uint16_t& errLevel;  // ERRLEVEL
};

// SYSTYPE from the model and submodel bytes; +SYS sets ERRLEVEL.
void GET_SYSTEM_VAR(GetContext& c);
// CPUTYPE from the processor class; +CPU adds to ERRLEVEL.
void GET_CPU_VAR(GetContext& c);
// DOSVER as major.minor; +E with +VER sets ERRLEVEL.
void GET_DOS_VER(GetContext& c);
// KBDTYPE from the BIOS keyboard flags at 0040:0096; +KBD sets ERRLEVEL.
void GET_KBD_TYPE(GetContext& c);

}  // namespace kestrix
