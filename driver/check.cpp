#include "driver/check.h"

#include "console/miscutil.h"

namespace {

enum Flag : uint8_t {
  F_DEBUG,
  F_ERRLEVELDEBUG,
  F_VID,
  F_SYS,
  F_CPU,
  F_RC,
  F_ERRLEVEL,
  F_SHORT,
  F_PROMPT,
  F_VER,
  F_SHORT_VER,
  F_KBD,
  F_ENVSPACE,
  F_TOTAL_ENVSPACE,
  F_DRIVEA,
  F_DRIVEB,
  F_DRIVEC,
  F_DRIVED,
  F_FORCED_RC,
  F_COUNT
};

struct Assign {
  uint8_t flag;
  bool value;
};

struct Token {
  const char* text;
  Assign set[3];
  uint8_t count;
};

// In the order of the tests; a later row wins over an earlier one.
constexpr Token kTokens[] = {
    {"EDEBUG", {{F_ERRLEVELDEBUG, true}, {F_ERRLEVEL, true}, {F_DEBUG, true}}, 3},
    {"DEBUG", {{F_DEBUG, true}}, 1},
    {"-V", {{F_VID, false}, {F_RC, false}}, 2},
    {"+V", {{F_VID, true}, {F_RC, true}}, 2},
    {"+E", {{F_ERRLEVEL, true}}, 1},
    {"-E", {{F_ERRLEVEL, false}}, 1},
    {"+S", {{F_SHORT, true}}, 1},
    {"-S", {{F_SHORT, false}}, 1},
    {"+SYS", {{F_SYS, true}}, 1},
    {"-SYS", {{F_SYS, false}}, 1},
    {"+P", {{F_PROMPT, true}}, 1},
    {"-P", {{F_PROMPT, false}}, 1},
    {"+CPU", {{F_CPU, true}}, 1},
    {"-CPU", {{F_CPU, false}}, 1},
    {"+RC", {{F_RC, true}, {F_FORCED_RC, true}}, 2},
    {"-RC", {{F_RC, false}}, 1},
    {"+VER", {{F_VER, true}}, 1},
    {"-VER", {{F_VER, false}}, 1},
    {"+SV", {{F_SHORT_VER, true}}, 1},
    {"-SV", {{F_SHORT_VER, false}}, 1},
    {"+KBD", {{F_KBD, true}}, 1},
    {"-KBD", {{F_KBD, false}}, 1},
    {"+TENV", {{F_TOTAL_ENVSPACE, true}}, 1},
    {"-TENV", {{F_TOTAL_ENVSPACE, false}}, 1},
    {"+ENV", {{F_ENVSPACE, true}}, 1},
    {"-ENV", {{F_ENVSPACE, false}}, 1},
    {"+DRVA", {{F_DRIVEA, true}}, 1},
    {"-DRVA", {{F_DRIVEA, false}}, 1},
    {"+DRVB", {{F_DRIVEB, true}}, 1},
    {"-DRVB", {{F_DRIVEB, false}}, 1},
    {"+DRVC", {{F_DRIVEC, true}}, 1},
    {"-DRVC", {{F_DRIVEC, false}}, 1},
    {"+DRVD", {{F_DRIVED, true}}, 1},
    {"-DRVD", {{F_DRIVED, false}}, 1},
};

// The errorlevel rules: the first row whose option is set excludes every
// flag that follows it in the chain below.
constexpr uint8_t kChain[] = {F_DRIVEA,   F_DRIVEB, F_DRIVEC, F_DRIVED, F_TOTAL_ENVSPACE,
                              F_ENVSPACE, F_KBD,    F_VER,    F_SYS,    F_CPU,
                              F_VID,      F_RC,     F_PROMPT};

constexpr char kDriveMsg[] = "When using +E, no other options are allowed with +D.";

struct Rule {
  uint8_t chainPos;   // the option's place in kChain
  uint8_t firstExcl;  // excluded: kChain[firstExcl] to the end
  const char* msg;
};

constexpr Rule kRules[] = {
    {0, 1, kDriveMsg},
    {1, 2, kDriveMsg},
    {2, 3, kDriveMsg},
    {3, 4, kDriveMsg},
    {4, 5, "When using +E, no other options are allowed with +TENV."},
    {5, 6, "When using +E, no other options are allowed with +ENV."},
    {6, 7, "When using +E, no other options are allowed with +KBD."},
    {7, 8, "When using +E, no other options are allowed with +VER."},
    {8, 10, "When using +E, video-adapter/row/col detection is not allowed with +SYS or +CPU."},
};

// Position (0-based) of `tok` in `s` with a blank before it and, unless
// `blankBeforeOnly`, a blank after it; -1 when there is none.
int findToken(const ST80& s, const char* tok, bool blankBeforeOnly) {
  unsigned n = 0;
  while (tok[n] != 0) ++n;
  for (unsigned i = 1; i + n <= s.len; ++i) {
    if (s.s[i - 1] != ' ') continue;
    bool match = true;
    for (unsigned k = 0; k < n && match; ++k) match = s.s[i + k] == tok[k];
    if (!match) continue;
    if (blankBeforeOnly || (i + n < s.len && s.s[i + n] == ' ')) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

void CHECK(const Args& args, Options& o, ST80& COMMANDSTRG, TextChannel& con) {
  bool f[F_COUNT] = {};
  f[F_VID] = true;
  f[F_RC] = true;

  COMMANDSTRG = " ";
  unsigned count = args.count();
  for (unsigned i = 1; i <= count; ++i) {
    COMMANDSTRG.append(CAPS(args.word(i)));
    COMMANDSTRG.append(' ');
  }

  for (unsigned t = 0; t < sizeof kTokens / sizeof kTokens[0]; ++t) {
    const Token& tok = kTokens[t];
    int at = findToken(COMMANDSTRG, tok.text, t == 0);
    if (at < 0) continue;
    for (unsigned k = 0; k < tok.count; ++k) f[tok.set[k].flag] = tok.set[k].value;
    unsigned n = 0;
    while (tok.text[n] != 0) ++n;
    COMMANDSTRG.erase(static_cast<unsigned>(at), n);
  }

  for (unsigned i = COMMANDSTRG.len; i-- > 0;)
    if (COMMANDSTRG.s[i] == ' ') COMMANDSTRG.erase(i);

  bool others = f[F_SYS] || f[F_CPU] || f[F_VER] || f[F_KBD] || f[F_ENVSPACE] ||
                f[F_TOTAL_ENVSPACE] || f[F_DRIVEA] || f[F_DRIVEB] || f[F_DRIVEC] || f[F_DRIVED];
  if (f[F_VID] && COMMANDSTRG.empty() && (!f[F_ERRLEVEL] || others)) {
    f[F_VID] = false;
    if (!f[F_FORCED_RC]) f[F_RC] = false;
  }

  if (f[F_ERRLEVEL]) {
    for (const Rule& rule : kRules) {
      bool on = f[kChain[rule.chainPos]] || (rule.chainPos == 8 && f[F_CPU]);
      if (!on) continue;
      bool conflict = false;
      for (unsigned k = rule.firstExcl; k < sizeof kChain; ++k) conflict |= f[kChain[k]];
      if (conflict) {
        con.write("\r\n");
        con.write(rule.msg);
        con.write("\r\n");
        con.writeln();
      }
      for (unsigned k = rule.firstExcl; k < sizeof kChain; ++k) f[kChain[k]] = false;
      break;
    }
  }

  if (!f[F_VID]) f[F_PROMPT] = false;

  o.DEBUG = f[F_DEBUG];
  o.ERRLEVELDEBUG = f[F_ERRLEVELDEBUG];
  o.DO_VID = f[F_VID];
  o.DO_SYS = f[F_SYS];
  o.DO_CPU = f[F_CPU];
  o.DO_RC = f[F_RC];
  o.DO_ERRLEVEL = f[F_ERRLEVEL];
  o.DO_SHORT = f[F_SHORT];
  o.DO_PROMPT = f[F_PROMPT];
  o.DO_VER = f[F_VER];
  o.DO_SHORT_VER = f[F_SHORT_VER];
  o.DO_KBD = f[F_KBD];
  o.DO_ENVSPACE = f[F_ENVSPACE];
  o.DO_TOTAL_ENVSPACE = f[F_TOTAL_ENVSPACE];
  o.DO_DRIVEA = f[F_DRIVEA];
  o.DO_DRIVEB = f[F_DRIVEB];
  o.DO_DRIVEC = f[F_DRIVEC];
  o.DO_DRIVED = f[F_DRIVED];
}
