// Random sequences of set, get, free and list on random environment blocks,
// well formed or not, held in view whole, read through a window or copied
// as far as the operations read it. Checks that no byte outside the block changes, that a
// well-formed block stays well formed and agrees with a simple model of its
// strings, and that a block without its closing empty string is never
// changed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "environment/masterenv.h"
#include "tests/fuzz/text_platform.h"

namespace kestrix {

namespace {

#define CHECK(cond)                                                                 \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

// Standard output for the listing, captured; the block is reached through
// its own view, so a write to the machine's memory is a fault.
class NullPlatform final : public TextPlatform {
 public:
  void pokeb(uint16_t, uint16_t, uint8_t) override { std::abort(); }
  void readBlock(uint16_t, uint16_t, void*, uint16_t) override { std::abort(); }
  void writeBlock(uint16_t, uint16_t, const void*, uint16_t) override { std::abort(); }
};

// The block in a buffer reached as far memory is, through a moving window.
class WindowedBuffer final : public WindowBlock {
 public:
  WindowedBuffer(uint8_t* buf, uint16_t len) : WindowBlock(len), buf_(buf) {}

 protected:
  void farRead(uint16_t ofs, void* dst, uint16_t n) override { std::memcpy(dst, buf_ + ofs, n); }
  void farWrite(uint16_t ofs, const void* src, uint16_t n) override {
    std::memcpy(buf_ + ofs, src, n);
  }
  uint16_t farNonZeroEnd(uint16_t ofs, uint16_t n) override {
    while (n > 0 && buf_[ofs + n - 1] == 0) --n;
    return static_cast<uint16_t>(ofs + n);
  }

 private:
  uint8_t* buf_;
};

// The block as far memory for the program's copy of it; the copy is read
// and written back only through these.
class BlockPlatform final : public TextPlatform {
 public:
  explicit BlockPlatform(uint8_t* blk) : blk_(blk) {}
  void readBlock(uint16_t, uint16_t ofs, void* dst, uint16_t n) override {
    std::memcpy(dst, blk_ + ofs, n);
  }
  void writeBlock(uint16_t, uint16_t ofs, const void* src, uint16_t n) override {
    std::memcpy(blk_ + ofs, src, n);
  }
  uint16_t nonZeroEnd(uint16_t, uint16_t ofs, uint16_t n) override {
    while (n > 0 && blk_[ofs + n - 1] == 0) --n;
    return static_cast<uint16_t>(ofs + n);
  }

 private:
  uint8_t* blk_;
};

struct Input {
  const uint8_t* p;
  size_t n;
  uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  bool done() const { return n == 0; }
};

constexpr size_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xA5;

// The strings of a block up to its closing empty string; `closed` tells
// whether that string lies inside the block.
std::vector<std::string> parse(const uint8_t* b, size_t len, bool& closed) {
  std::vector<std::string> out;
  size_t i = 0;
  closed = false;
  while (i < len && b[i] != 0) {
    size_t start = i;
    while (i < len && b[i] != 0) ++i;
    out.emplace_back(reinterpret_cast<const char*>(b + start), i - start);
    if (i >= len) return out;
    ++i;
  }
  closed = i < len;
  return out;
}

// A name from a small alphabet, so that names meet; now and then a long one.
std::string name(Input& in) {
  static const char kChars[] = "ABab=P\0T";
  uint8_t k = in.byte();
  size_t len = k % 7;
  if (k >= 250) len = 250 + (k - 250);  // 250 to 255
  std::string s;
  for (size_t i = 0; i < len; ++i) s += kChars[in.byte() % 8];
  return s;
}

std::string value(Input& in) {
  uint8_t k = in.byte();
  size_t len = k < 200 ? k % 12 : k;
  bool raw = in.byte() % 16 == 0;  // any byte, zero included
  std::string s;
  for (size_t i = 0; i < len; ++i) {
    uint8_t c = in.byte();
    s += raw ? static_cast<char>(c) : static_cast<char>('a' + c % 26);
  }
  return s;
}

ST255 pstr(const std::string& s) { return ST255().assign(s.data(), unsigned(s.size())); }

std::string upper(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The model's view of a name: upper case, ending in "="; empty when the
// name cannot stand in a block.
bool modelName(const std::string& raw, std::string& out) {
  if (raw.empty() || raw.find('\0') != std::string::npos) return false;
  out = upper(raw);
  if (out.back() != '=') {
    if (out.size() == 255) return false;
    out += '=';
  }
  return true;
}

int find(const std::vector<std::string>& strings, const std::string& key) {
  for (size_t i = 0; i < strings.size(); ++i)
    if (strings[i].compare(0, key.size(), key) == 0) return int(i);
  return -1;
}

size_t used(const std::vector<std::string>& strings) {
  size_t u = 0;
  for (const auto& s : strings) u += s.size() + 1;
  return u;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  const size_t len = (size_t(in.byte()) << 8 | in.byte()) % 2049;
  std::vector<uint8_t> mem(len + 2 * kGuard, kGuardByte);
  uint8_t* blk = mem.data() + kGuard;

  // The block: strings from the input then the closing zero and leftovers,
  // or raw input bytes (which may hold no closing empty string at all).
  const uint8_t shapeByte = in.byte();
  const uint8_t shape = shapeByte % 4;
  // The block in view whole, through a window, or copied as far as it is read.
  const unsigned medium = (shapeByte >> 2) % 3;
  for (size_t i = 0; i < len; ++i) blk[i] = in.byte();
  if (shape == 0) {
    size_t at = 0;
    const unsigned count = in.byte() % 8;
    for (unsigned k = 0; k < count; ++k) {
      std::string s = name(in) + "=" + value(in);
      if (s.find('\0') != std::string::npos || at + s.size() + 2 > len) break;
      std::memcpy(blk + at, s.data(), s.size());
      at += s.size();
      blk[at++] = 0;
    }
    if (at < len) blk[at] = 0;
  } else if (shape == 1) {
    for (size_t i = 0; i < len; ++i)
      if (blk[i] == 0) blk[i] = 1;  // no zero byte anywhere
  }

  bool closed = false;
  std::vector<std::string> model = parse(blk, len, closed);
  const std::vector<uint8_t> original(blk, blk + len);

  NullPlatform pc;
  Console con(pc);
  TextChannel out(con);
  out.assignHandle(1);
  out.rewrite();

  BlockPlatform far(blk);
  std::vector<uint8_t> room(EnvCopy::kCapacity);
  EnvCopy copy(room.data(), EnvCopy::kCapacity);
  copy.load(far, 1, static_cast<uint16_t>(len));  // for the whole run, as the program does

  for (unsigned step = 0; step < 64 && !in.done(); ++step) {
    BufferBlock whole(blk, static_cast<uint16_t>(len));
    WindowedBuffer window(blk, static_cast<uint16_t>(len));
    EnvBlock& e = medium == 0   ? static_cast<EnvBlock&>(whole)
                  : medium == 1 ? static_cast<EnvBlock&>(window)
                                : copy;
    const uint8_t op = in.byte() % 4;
    if (op == 0) {
      const std::string n = name(in), v = value(in);
      const bool ok = blockops::blockSet(e, pstr(n), pstr(v));
      copy.writeBack();
      std::string key;
      bool expect = false;
      // Only the closing "=" may stand in a name that is set, after at
      // least one other character.
      if (closed && modelName(n, key) && key.size() >= 2 && key.find('=') == key.size() - 1 &&
          v.find('\0') == std::string::npos) {
        std::vector<std::string> next = model;
        const int at = find(next, key);
        if (at >= 0) next.erase(next.begin() + at);
        if (!v.empty()) next.push_back(key + v);
        expect = v.empty() || used(next) + 1 <= len;
        if (expect) model = next;
      }
      CHECK(ok == expect);
      if (ok) {
        // Behind the last string everything is zero.
        for (size_t i = used(model); i < len; ++i) CHECK(blk[i] == 0);
      }
    } else if (op == 1) {
      const std::string n = name(in);
      const ST255 got = blockops::blockGet(e, pstr(n));
      std::string key, want;
      if (modelName(n, key)) {
        const int at = find(model, key);
        if (at >= 0) want = model[at].substr(key.size(), 255);
      }
      CHECK(std::string(got.s, got.len) == want);
    } else if (op == 2) {
      const size_t u = used(model);
      const uint16_t f = blockops::blockFree(e);
      CHECK(f == (closed && u < len ? len - u - 1 : 0));
    } else {
      pc.out.clear();
      blockops::blockDump(e, out);
      std::string want = "\r\n";
      for (const auto& s : model) want += s + "\r\n";
      want += "Bytes free: " + std::to_string(blockops::blockFree(e)) + "\r\n";
      CHECK(pc.out == want);
    }

    for (size_t i = 0; i < kGuard; ++i) {
      CHECK(mem[i] == kGuardByte);
      CHECK(mem[kGuard + len + i] == kGuardByte);
    }
    bool nowClosed = false;
    const std::vector<std::string> now = parse(blk, len, nowClosed);
    CHECK(nowClosed == closed);
    CHECK(now == model);
    if (!closed && len > 0) CHECK(std::memcmp(blk, original.data(), len) == 0);
  }
  return 0;
}

}  // namespace kestrix
