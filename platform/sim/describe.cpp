/*
 * Checks values of a machine description one at a time and throws a MachineError at the first bad
 * one, so nothing is collected or repaired. Callers pass the path of the object they read, and the
 * helpers join the key to it to name the value at fault. Both forms of at fetch a value and leave
 * its form and range to get, where numbers are converted.
 */
#include "platform/sim/describe.h"

#include "platform/sim/builder.h"

namespace kestrix {

namespace describe {

namespace {

std::string join(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}

}  // namespace

void fail(const std::string& path, const std::string& what) {
  throw MachineError(path + ": " + what);
}

std::string show(const json& v) {
  std::string s = v.dump();
  // Of a longer text 37 characters are kept, so that the three dots bring it back to 40.
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

void checkKeys(const json& obj, const std::string& path, std::initializer_list<const char*> keys) {
  if (!obj.is_object()) fail(path, "expected an object, got " + show(obj));
  for (const auto& item : obj.items()) {
    bool known = false;
    for (const char* k : keys) known = known || item.key() == k;
    if (!known) {
      std::string list;
      for (const char* k : keys) list += std::string(list.empty() ? "" : ", ") + k;
      fail(join(path, item.key()), "unknown key (known here: " + list + ")");
    }
  }
}

const json& section(const json& desc, const char* key) {
  // Static, because the caller gets a reference that has to outlive this call. A section that is
  // present comes back whatever its type, so the caller still checks that it is an object.
  static const json empty = json::object();
  auto it = desc.find(key);
  return it == desc.end() ? empty : *it;
}

bool flagAt(const json& obj, const char* key, const std::string& path, bool def) {
  auto it = obj.find(key);
  if (it == obj.end()) return def;
  if (!it->is_boolean()) fail(join(path, key), "expected true or false, got " + show(*it));
  return it->get<bool>();
}

long Numbers::get(const json& v, const std::string& path, long lo, long hi) const {
  long long n = 0;
  if (v.is_number_integer()) {
    n = v.get<long long>();
  } else if (v.is_string() && hexDigits > 0) {
    const std::string s = v.get<std::string>();
    std::string digits;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
      digits = s.substr(2);
    else if (s.size() > 1 && (s.back() == 'h' || s.back() == 'H'))
      digits = s.substr(0, s.size() - 1);
    else if (bareHex)
      digits = s;
    // With bareHex off, "FC" leaves digits empty and fails here, while "FCh" and "0xFC" both leave
    // "FC", which becomes 252. Up to 15 digits make 60 bits, which stoll can hold.
    if (digits.empty() || digits.size() > hexDigits ||
        digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      fail(path, std::string("expected a number or a hex string like \"") + example + "\", got " +
                     show(v));
    n = std::stoll(digits, nullptr, 16);
  } else {
    fail(path, "expected a number, got " + show(v));
  }
  if (n < lo || n > hi)
    fail(path, "out of range (" + std::to_string(lo) + "-" + std::to_string(hi) + "): " + show(v));
  return static_cast<long>(n);
}

long Numbers::at(const json& obj, const char* key, const std::string& path, long lo,
                 long hi) const {
  auto it = obj.find(key);
  if (it == obj.end()) fail(path, std::string("needs \"") + key + "\"");
  return get(*it, join(path, key), lo, hi);
}

long Numbers::at(const json& obj, const char* key, const std::string& path, long lo, long hi,
                 long def) const {
  auto it = obj.find(key);
  // The default is returned as it is, without the lo..hi check.
  return it == obj.end() ? def : get(*it, join(path, key), lo, hi);
}

}  // namespace describe

}  // namespace kestrix
