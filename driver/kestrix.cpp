// The program's whole course, from start-up to the exit code (kestrixMain).
#include "detect/display.h"
#include "detect/machineid.h"
#include "detect/report.h"
#include "driver/args.h"
#include "driver/check.h"
#include "driver/errtest.h"
#include "environment/envspace.h"
#include "environment/masterenv.h"
#include "help/help.h"
#include "help/helptext.h"
#include "platform/platform.h"
#include "runtime/memory.h"

namespace kestrix {
namespace {

const char kNoSpace[] = "\r\nInsufficient environment space for ";
// Never a count of free bytes: a block has at most 32 KB.
constexpr uint16_t kNothingStored = 0xFFFF;
const char kBadName[] = "Name holding \"=\" not allowed for video-type DOS variable.";

// The workspace: room for the master environment's copy or the unpacked
// help, which never share a run. It is used only as far as the program's
// block reaches below the stack; the least block holds the whole help.
constexpr uint16_t kScratch = EnvCopy::kCapacity > kHelpTextMax ? EnvCopy::kCapacity : kHelpTextMax;
KX_WORKSPACE uint8_t scratch[kScratch];

// The program's globals, alive for the whole run.
struct Program {
  // `room`: the bytes of the workspace in the program's block.
  Program(Platform& pc, uint16_t room) : rt(pc), con(rt.console), masterCopy(scratch, room) {
    env.copy = &masterCopy;
  }

  Runtime rt;
  Qwik qwik;
  TextChannel con;
  Options o;
  Report rep;
  ST80 commandStrg;
  uint16_t errLevel = 0;
  EnvCopy masterCopy;
  ENVREC env;
  bool noPause = false;
  // The free bytes the run's last store stored as ENV, while it is the last
  // store of all; else kNothingStored.
  uint16_t envStored = kNothingStored;

  [[noreturn]] void run();
  void writeVariables();
  bool setVar(const char* name, const ST20& value, const char* what);
  bool store(const ST255& name, const ST20& value, const char* what);
  void storeEnvSpace(unsigned passes);
  void debugReport();
};

// Stores one variable; a refusal gets its message after an empty line,
// `what` naming the variable ("row": "... for row DOS variable."), unless
// it is null. The texts are copied into the 255-character strings of the
// environment module here only, not at every call.
bool Program::store(const ST255& name, const ST20& value, const char* what) {
  envStored = kNothingStored;
  if (SETENVSTR(rt.pc, env, name, value)) return true;
  if (what == nullptr) return false;
  rt.output.write(kNoSpace);
  rt.output.write(what);
  rt.output.writeln(" DOS variable.");
  return false;
}

[[gnu::noinline]] bool Program::setVar(const char* name, const ST20& value, const char* what) {
  return store(name, value, what);
}

// Measures the free space and stores it as ENV, `passes` times; only the
// last store's result decides whether its message is written. A measure
// that gives what the last store of the run stored is not stored again: ENV
// is then the last string, the free space behind it cleared, and the store
// would change no byte.
void Program::storeEnvSpace(unsigned passes) {
  for (unsigned i = 1; i <= passes; ++i) {
    const uint16_t free = GET_ENV_SPACE(rt.pc, env, o, rep.ENVSPACE, errLevel);
    if (free == envStored) continue;
    const bool done = setVar("ENV", rep.ENVSPACE, i < passes ? nullptr : "Environment-space-free");
    envStored = done ? free : kNothingStored;
  }
}

// A name holding "=" could never be read back: DOS splits a string at its
// first "=". Such a name is refused with a message, not stored.
bool holdsEquals(const ST255& name) { return __builtin_memchr(name.s, '=', name.len) != nullptr; }

void Program::writeVariables() {
  if (env.ENVSEG == 0) {
    rt.output.writeln("Can't find master environment.");
    return;
  }
  if (o.DO_VID) {
    // The name of the video type's variable: the leftover word, cut at 20.
    ST255 vidVariable;
    vidVariable.assign(commandStrg.s, commandStrg.len > ST20::kMax ? ST20::kMax : commandStrg.len);
    if (holdsEquals(vidVariable)) {
      rt.output.writeln();
      rt.output.writeln(kBadName);
    } else {
      store(vidVariable, rep.VIDEOTYPE, "video-type");
    }
  }
  if (o.DO_RC) {
    setVar("ROW", rep.ROWSTR, "row");
    setVar("COL", rep.COLSTR, "column");
  }
  if (o.DO_SYS) setVar("SYS", rep.SYSTYPE, "system-type");
  if (o.DO_CPU) setVar("CPU", rep.CPUTYPE, "CPU-type");
  if (o.DO_VER) {
    if (o.DO_SHORT_VER)
      setVar("VER", rep.DOSVER, "shortened DOS-version");
    else
      setVar("_DOSVER", rep.DOSVER, "DOS-version");
  }
  if (o.DO_KBD) setVar("KBD", rep.KBDTYPE, "keyboard-type");
  if (o.DO_TOTAL_ENVSPACE) {
    GET_TOTAL_ENV_SPACE(env, rep.TOTALENVSPACE, errLevel);
    setVar("TENV", rep.TOTALENVSPACE, "Total-environment-space");
  }
  if (o.DO_ENVSPACE) storeEnvSpace(3);
  for (unsigned d = 0; d < 4; ++d) {
    if (!o.DO_DRIVE[d]) continue;
    char name[2] = {static_cast<char>('A' + d), 0};
    char what[] = "?-drive";
    what[0] = name[0];
    setVar(name, rep.DRVDESC[d], what);
  }
}

void Program::debugReport() {
  TextChannel& out = rt.output;
  out.write("\r\nDOS ENVIRONMENT REPORT\r\n______________________\r\n");
  MASTERENV(rt.pc, env);
  if (env.ENVSEG != 0) DUMPENV(rt.pc, env, out);
  if (o.DO_ERRLEVEL) {
    out.write("Errorlevel: ");
    out.writeUnsigned(errLevel);
    out.writeln();
  }
  // The DOS status word: nothing in the program sets it.
  out.write("\r\nDoserror: 0\r\n");
}

void Program::run() {
  // Start-up order: the run time and console layer, the display detection,
  // then the console utilities (which detect the display once more).
  rt.start();
  initQwik(rt.pc, qwik);
  QINIT(rt.pc, qwik);  // the console utilities' start-up repeats the detection

  REDIRECTION(rt, true);
  con.assignConsole();
  con.rewrite();

  Args args = Args::fromPsp(rt.pc);
  noPause = args.firstWordIs("NP");
  CHECK(args, o, commandStrg, con);

  if (args.empty() || noPause) {
    GIVE_MESSAGE(rt, con, noPause, reinterpret_cast<char*>(scratch));
  } else {
    if (o.ERRLEVELDEBUG)
      GETERRLEVELPARAMS(commandStrg, errLevel);
    else
      GET(rt, qwik, o, rep, errLevel);
    MASTERENV(rt.pc, env);

    if (o.DO_ERRLEVEL) {
      if (o.DO_ENVSPACE) GET_ENV_SPACE(rt.pc, env, o, rep.ENVSPACE, errLevel);
      if (o.DO_TOTAL_ENVSPACE) GET_TOTAL_ENV_SPACE(env, rep.TOTALENVSPACE, errLevel);
    } else if (!o.ERRLEVELDEBUG) {
      // The test mode with -E has no findings to publish.
      writeVariables();
    }

    // An ENV variable, new or from an earlier run, states the free space
    // with itself in place.
    if (!GETENVSTR(rt.pc, env, "ENV").empty()) storeEnvSpace(2);

    if (o.DO_DEBUG) debugReport();
  }

  con.close();
  REDIRECTION(rt, false);
  rt.halt(o.DO_ERRLEVEL ? static_cast<uint8_t>(errLevel) : 0);
}

}  // namespace
}  // namespace kestrix

// The entry point the platform calls.
void kestrixMain(kestrix::Platform& pc) {
  const uint16_t paras = kestrix::blockParas(pc);
  kestrix::requireLeastMemory(pc, paras);
  kestrix::Program program(pc, kestrix::workspaceRoom(paras, kestrix::kScratch));
  program.run();
}
