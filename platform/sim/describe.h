// Reading a machine description: the checks every section shares. Each
// failure throws MachineError "PATH: what is wrong", PATH naming the value
// ("system.model", "video.ega.memory", "drives.A.media").
#pragma once

#include <cstddef>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>

namespace kestrix {

namespace describe {

using nlohmann::json;

[[noreturn]] void fail(const std::string& path, const std::string& what);

// `v` as JSON, cut to 40 characters for a message.
std::string show(const json& v);

// Fails unless `obj` is an object whose keys are all among `keys`.
void checkKeys(const json& obj, const std::string& path, std::initializer_list<const char*> keys);

// The section `key` of a description, an empty object when it is absent.
const json& section(const json& desc, const char* key);

// The boolean at `key` of `obj`, or `def` when it is absent.
bool flagAt(const json& obj, const char* key, const std::string& path, bool def);

// Numbers as a section writes them: JSON integers, or hex strings of up to
// `hexDigits` (at most 15) digits: "FCh" or "0xFC", with `bareHex` also "FC".
// `example` is the hex form the messages suggest. With hexDigits 0 only
// integers are taken.
struct Numbers {
  const char* example;
  size_t hexDigits;
  bool bareHex = false;

  // `v` within lo..hi.
  long get(const json& v, const std::string& path, long lo, long hi) const;
  // The value at `key` of `obj` (an object): required ("PATH: needs
  // "KEY""), or `def` when it is absent.
  long at(const json& obj, const char* key, const std::string& path, long lo, long hi) const;
  long at(const json& obj, const char* key, const std::string& path, long lo, long hi,
          long def) const;
};

}  // namespace describe

}  // namespace kestrix
