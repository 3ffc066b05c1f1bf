// kestrix-helppack: packs the help text for the program at build time.
//
//   kestrix-helppack HELPTEXT.TXT OUT.cpp [WINDOW_BITS]
//
// The text is LZ77-compressed over a window of the last 2^WINDOW_BITS
// characters (default 12), with an optimal parse, and the result coded with
// two canonical Huffman codes: one for literals (0..127) and match lengths
// (128 + length - kMinMatch), one for the bit length class of a distance
// (class k: a distance in [2^k, 2^(k+1)), followed by k raw bits), their
// codes at most kLitBits and kDistBits long, so that the reader finds every
// symbol by one table look-up. Bits are stored most significant first.
// Lines end in CR LF in the packed text. help/helptext.cpp unpacks it.
//
// The text must be 7-bit printable ASCII, each line at most 79 characters
// (80 would make the screen wrap) and ended by '\n'. The tool checks that,
// and that its output unpacks to the text again.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <queue>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kMinMatch = 3;
constexpr int kMaxMatch = kMinMatch + 127;  // length symbols 128..255
constexpr int kMaxBits = 15;                // the counts the format holds per code
// The longest codes the reader looks up in one step, for the literal/length
// code and the distance code: no code is longer.
constexpr int kLitBits = 8;
constexpr int kDistBits = 8;
constexpr int kLitSymbols = 256;
constexpr int kDistSymbols = 16;

[[noreturn]] void fail(const std::string& why) {
  std::cerr << "kestrix-helppack: " << why << "\n";
  std::exit(1);
}

int distClass(int d) {
  int k = 0;
  while ((d >> (k + 1)) != 0) ++k;
  return k;
}

// Huffman code lengths for `freq` (0 for unused symbols), at most maxBits.
std::vector<int> huffmanLengths(std::vector<long> freq, int maxBits) {
  const int n = static_cast<int>(freq.size());
  for (;;) {
    std::vector<int> parent(2 * n, -1);
    using Node = std::pair<long, int>;
    std::priority_queue<Node, std::vector<Node>, std::greater<Node>> q;
    for (int i = 0; i < n; ++i)
      if (freq[i] > 0) q.push({freq[i], i});
    std::vector<int> len(n, 0);
    if (q.size() == 1) {
      len[q.top().second] = 1;
      return len;
    }
    int next = n;
    while (q.size() > 1) {
      Node a = q.top();
      q.pop();
      Node b = q.top();
      q.pop();
      parent[a.second] = parent[b.second] = next;
      q.push({a.first + b.first, next++});
    }
    int maxLen = 0;
    for (int i = 0; i < n; ++i) {
      if (freq[i] == 0) continue;
      for (int p = parent[i]; p != -1; p = parent[p]) ++len[i];
      maxLen = std::max(maxLen, len[i]);
    }
    if (maxLen <= maxBits) return len;
    for (long& f : freq)
      if (f > 0) f = (f + 1) / 2;  // flatten and try again
  }
}

// A canonical code: per length the number of symbols, the symbols ordered
// by (length, value), and each symbol's code.
struct Code {
  std::vector<int> len;
  std::vector<uint8_t> count;    // [1..kMaxBits]
  std::vector<uint8_t> symbols;  // in code order
  std::vector<uint32_t> code;
};

Code canonical(const std::vector<int>& len) {
  Code c;
  c.len = len;
  c.count.assign(kMaxBits + 1, 0);
  c.code.assign(len.size(), 0);
  uint32_t next = 0;
  for (int l = 1; l <= kMaxBits; ++l) {
    for (size_t s = 0; s < len.size(); ++s) {
      if (len[s] != l) continue;
      c.symbols.push_back(static_cast<uint8_t>(s));
      if (++c.count[l] == 0) fail("too many codes of one length");
      c.code[s] = next++;
    }
    next <<= 1;
  }
  return c;
}

struct Token {
  int len;   // 1: literal
  int dist;  // for a match
  uint8_t ch;
};

// The cheapest parse under the given costs (in bits) per symbol.
std::vector<Token> parse(const std::string& t, int window, const std::vector<double>& litCost,
                         const std::vector<double>& distCost) {
  const int n = static_cast<int>(t.size());
  std::vector<double> best(n + 1, 0);
  std::vector<Token> choice(n);
  for (int i = n - 1; i >= 0; --i) {
    best[i] = litCost[static_cast<uint8_t>(t[i])] + best[i + 1];
    choice[i] = {1, 0, static_cast<uint8_t>(t[i])};
    // For each length, the nearest distance that gives it.
    int longest = kMinMatch - 1;
    for (int d = 1; d <= std::min(i, window - 1); ++d) {
      int l = 0;
      while (i + l < n && l < kMaxMatch && t[i + l] == t[i + l - d]) ++l;
      for (int m = longest + 1; m <= l; ++m) {
        double c =
            litCost[128 + m - kMinMatch] + distCost[distClass(d)] + distClass(d) + best[i + m];
        if (c < best[i]) {
          best[i] = c;
          choice[i] = {m, d, 0};
        }
      }
      longest = std::max(longest, l);
    }
  }
  std::vector<Token> out;
  for (int i = 0; i < n; i += choice[i].len) out.push_back(choice[i]);
  return out;
}

struct Packed {
  Code lit, dist;
  std::vector<uint8_t> bits;
  size_t bitCount = 0;
};

Packed pack(const std::string& t, int window) {
  std::vector<double> litCost(kLitSymbols, 8), distCost(kDistSymbols, 4);
  for (int s = 128; s < kLitSymbols; ++s) litCost[s] = 7;
  Packed best;
  for (int round = 0; round < 8; ++round) {
    std::vector<Token> tokens = parse(t, window, litCost, distCost);
    std::vector<long> lf(kLitSymbols, 0), df(kDistSymbols, 0);
    for (const Token& k : tokens) {
      if (k.len == 1) {
        ++lf[k.ch];
      } else {
        ++lf[128 + k.len - kMinMatch];
        ++df[distClass(k.dist)];
      }
    }
    if (std::all_of(df.begin(), df.end(), [](long f) { return f == 0; })) df[0] = 1;
    Packed p;
    p.lit = canonical(huffmanLengths(lf, kLitBits));
    p.dist = canonical(huffmanLengths(df, kDistBits));
    auto put = [&p](uint32_t v, int nbits) {
      for (int b = nbits - 1; b >= 0; --b) {
        if (p.bitCount % 8 == 0) p.bits.push_back(0);
        if ((v >> b) & 1) p.bits.back() |= static_cast<uint8_t>(0x80 >> (p.bitCount % 8));
        ++p.bitCount;
      }
    };
    for (const Token& k : tokens) {
      if (k.len == 1) {
        put(p.lit.code[k.ch], p.lit.len[k.ch]);
      } else {
        int s = 128 + k.len - kMinMatch, c = distClass(k.dist);
        put(p.lit.code[s], p.lit.len[s]);
        put(p.dist.code[c], p.dist.len[c]);
        put(static_cast<uint32_t>(k.dist - (1 << c)), c);
      }
    }
    if (round == 0 || p.bits.size() < best.bits.size()) best = p;
    // Costs for the next round; an unused symbol gets a long code.
    for (int s = 0; s < kLitSymbols; ++s) litCost[s] = p.lit.len[s] ? p.lit.len[s] : 16;
    for (int s = 0; s < kDistSymbols; ++s) distCost[s] = p.dist.len[s] ? p.dist.len[s] : 16;
  }
  return best;
}

// Unpacks as the program does, to check the packed form.
std::string unpack(const Packed& p, size_t size, int window) {
  size_t pos = 0;
  auto bit = [&]() -> int {
    if (pos >= p.bitCount) fail("internal error: the packed text ends early");
    int b = (p.bits[pos / 8] >> (7 - pos % 8)) & 1;
    ++pos;
    return b;
  };
  auto decode = [&](const Code& c) {
    int code = 0, first = 0, index = 0;
    for (int l = 1; l <= kMaxBits; ++l) {
      code |= bit();
      int n = c.count[l];
      if (code - n < first) return static_cast<int>(c.symbols[index + code - first]);
      index += n;
      first = (first + n) << 1;
      code <<= 1;
    }
    fail("internal error: no such code");
  };
  std::string out;
  while (out.size() < size) {
    int s = decode(p.lit);
    if (s < 128) {
      out += static_cast<char>(s);
      continue;
    }
    int k = decode(p.dist), d = 1 << k;
    for (int b = k - 1; b >= 0; --b) d += bit() << b;
    if (d >= window || static_cast<size_t>(d) > out.size()) fail("internal error: bad distance");
    for (int m = s - 128 + kMinMatch; m > 0; --m) out += out[out.size() - d];
  }
  return out;
}

void writeArray(std::ostream& o, const char* name, const std::vector<uint8_t>& v) {
  o << "const uint8_t " << name << "[] = {";
  for (size_t i = 0; i < v.size(); ++i) o << (i % 16 ? " " : "\n   ") << int(v[i]) << ",";
  o << "\n};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) fail("usage: kestrix-helppack HELPTEXT.TXT OUT.cpp [WINDOW_BITS]");
  const int windowBits = argc == 4 ? std::atoi(argv[3]) : 12;
  if (windowBits < 4 || windowBits > 14) fail("WINDOW_BITS must be 4 to 14");
  const int window = 1 << windowBits;

  std::ifstream in(argv[1], std::ios::binary);
  if (!in) fail(std::string("cannot read ") + argv[1]);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  if (text.empty() || text.back() != '\n') fail("the text must end with a line end");
  if (text.size() > 60000) fail("the text is too long");
  size_t lineNo = 1, col = 0;
  for (char c : text) {
    if (c == '\n') {
      ++lineNo;
      col = 0;
      continue;
    }
    if (c < ' ' || c > '~')
      fail("line " + std::to_string(lineNo) + ": only printable ASCII characters");
    if (++col > 79) fail("line " + std::to_string(lineNo) + ": longer than 79 characters");
  }

  // Packed with DOS line ends, so that the program can write runs of lines
  // as they stand.
  std::string dosText;
  for (char c : text) {
    if (c == '\n') dosText += '\r';
    dosText += c;
  }
  const Packed p = pack(dosText, window);
  if (unpack(p, dosText.size(), window) != dosText)
    fail("internal error: the text does not unpack");

  std::ostringstream o;
  o << "// Generated by kestrix-helppack from help/helptext.txt: do not edit.\n"
    << "#include \"help/helptext.h\"\n\n"
    << "namespace kestrix {\n\n"
    << "static_assert(kHelpWindow == " << window << ", \"packed for another window\");\n"
    << "static_assert(kHelpLitBits == " << kLitBits << " && kHelpDistBits == " << kDistBits
    << ", \"packed for other code lengths\");\n"
    << "static_assert(" << dosText.size()
    << " <= kHelpTextMax, \"the text outgrows its buffer\");\n"
    << "const uint16_t kHelpTextSize = " << dosText.size() << ";\n";
  // The reader counts the coded text's bits in 16 bits, and codes per
  // length in a byte.
  const size_t tableBytes = 2 * kMaxBits + p.lit.symbols.size() + p.dist.symbols.size();
  if (p.bits.size() * 8 > 65535) fail("the packed text is too long");
  std::vector<uint8_t> litCode(p.lit.count.begin() + 1, p.lit.count.end());
  litCode.insert(litCode.end(), p.lit.symbols.begin(), p.lit.symbols.end());
  std::vector<uint8_t> distCode(p.dist.count.begin() + 1, p.dist.count.end());
  distCode.insert(distCode.end(), p.dist.symbols.begin(), p.dist.symbols.end());
  std::vector<uint8_t> bits = p.bits;
  bits.insert(bits.end(), 2, 0);  // the reader reads up to two bytes ahead
  writeArray(o, "kHelpLitCode", litCode);
  writeArray(o, "kHelpDistCode", distCode);
  writeArray(o, "kHelpBits", bits);
  o << "\n}  // namespace kestrix\n";
  std::ofstream out(argv[2], std::ios::binary);
  out << o.str();
  if (!out.flush()) fail(std::string("cannot write ") + argv[2]);
  std::cout << "help text: " << dosText.size() << " characters packed into "
            << tableBytes + bits.size() << " bytes (" << tableBytes << " of code tables), window "
            << window << "\n";
  return 0;
}
