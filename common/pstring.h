// Length-prefixed strings of a fixed capacity: the text type of the whole
// program. Assigning or appending beyond the capacity keeps what fits.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace kestrix {

// The characters of `text` before its zero byte, for tables built at
// compile time.
constexpr unsigned textLength(const char* text) {
  unsigned n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// `c` with the letters a to z made upper case; nothing else changes.
constexpr char upcased(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

template <unsigned N>
struct PStr {
  static_assert(N >= 1 && N <= 255, "length must fit in one byte");
  static constexpr unsigned kMax = N;

  uint8_t len = 0;
  char s[N];  // only the first `len` bytes hold text

  constexpr PStr() = default;
  // Copies move the text only, not the whole capacity.
  constexpr PStr(const PStr& o) { assign(o.s, o.len); }
  constexpr PStr& operator=(const PStr& o) { return assign(o.s, o.len); }
  constexpr PStr(const char* text) { assign(text); }  // NOLINT: implicit by design
  // Straight into the text, with no copy made first.
  constexpr PStr& operator=(const char* text) { return assign(text); }
  template <unsigned M>
  constexpr PStr(const PStr<M>& o) {  // NOLINT: cut-on-assign between sizes
    assign(o.s, o.len);
  }

  constexpr unsigned size() const { return len; }
  constexpr bool empty() const { return len == 0; }
  constexpr char operator[](unsigned i) const { return s[i]; }
  constexpr char& operator[](unsigned i) { return s[i]; }
  constexpr const char* data() const { return s; }
  constexpr void clear() { len = 0; }

  constexpr PStr& assign(const char* p, unsigned n) {
    if (n > N) n = N;
    // A move, so that assign from a part of the own text stays correct; one
    // string instruction in KESTRIX.COM.
    if (__builtin_is_constant_evaluated())
      for (unsigned i = 0; i < n; ++i) s[i] = p[i];
    else
      __builtin_memmove(s, p, n);
    len = static_cast<uint8_t>(n);
    return *this;
  }
  constexpr PStr& assign(const char* text) {
    unsigned n = 0;
    while (text[n] != 0 && n < N) ++n;
    return assign(text, n);
  }
  constexpr PStr& append(const char* p, unsigned n) {
    if (n > N - len) n = N - len;
    if (__builtin_is_constant_evaluated())
      for (unsigned i = 0; i < n; ++i) s[len + i] = p[i];
    else
      __builtin_memmove(s + len, p, n);
    len = static_cast<uint8_t>(len + n);
    return *this;
  }
  constexpr PStr& append(const char* text) {
    for (unsigned i = 0; text[i] != 0 && len < N; ++i) s[len++] = text[i];
    return *this;
  }
  constexpr PStr& append(char c) {
    if (len < N) s[len++] = c;
    return *this;
  }
  template <unsigned M>
  constexpr PStr& append(const PStr<M>& o) {
    return append(o.s, o.len);
  }
  // Removes `count` characters starting at 0-based `pos` (clamped).
  constexpr void erase(unsigned pos, unsigned count = 1) {
    if (pos >= len) return;
    if (count > len - pos) count = len - pos;
    if (__builtin_is_constant_evaluated())
      for (unsigned i = pos; i + count < len; ++i) s[i] = s[i + count];
    else
      __builtin_memmove(s + pos, s + pos + count, len - pos - count);
    len = static_cast<uint8_t>(len - count);
  }
  // Makes the letters a to z upper case; nothing else changes.
  constexpr void upcase() {
    for (unsigned i = 0; i < len; ++i) s[i] = upcased(s[i]);
  }
  constexpr bool equals(const char* text) const {
    unsigned i = 0;
    for (; i < len; ++i)
      if (text[i] == 0 || text[i] != s[i]) return false;
    return text[i] == 0;
  }
  template <unsigned M>
  constexpr bool operator==(const PStr<M>& o) const {
    if (len != o.len) return false;
    for (unsigned i = 0; i < len; ++i)
      if (s[i] != o.s[i]) return false;
    return true;
  }
};

using ST20 = PStr<20>;
using ST80 = PStr<80>;
using ST127 = PStr<127>;
using ST255 = PStr<255>;

// The letters a to z made upper case; nothing else changes.
inline ST255 CAPS(const ST255& strg) {
  ST255 r = strg;
  r.upcase();
  return r;
}

}  // namespace kestrix
