// The option parser on any command tail of up to 127 bytes: it always ends,
// the leftover word is at most 80 characters without blanks, and the flags
// obey the parser's rules: no prompt without video, and in errorlevel mode
// one group of findings at the most, with a message whenever one was dropped.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <string>

#include "driver/args.h"
#include "driver/check.h"
#include "tests/fuzz/tail_words.h"
#include "tests/fuzz/text_platform.h"

namespace kestrix {

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string tail = tailFrom(data, size < 127 ? size : 127);
  Args args = Args::fromTail(tail.data(), static_cast<unsigned>(tail.size()));
  TextPlatform pc;
  Console screen(pc);
  TextChannel con(screen);
  con.assignConsole();
  con.rewrite();
  Options o;
  ST80 left;
  CHECK(args, o, left, con);

  require(left.len <= 80);
  for (unsigned i = 0; i < left.len; ++i) require(left.s[i] != ' ');
  require(o.DO_VID || !o.DO_PROMPT);
  if (o.ERRLEVELDEBUG) require(o.DO_DEBUG);
  if (!o.DO_ERRLEVEL) return 0;

  // clang-format off
  const bool groups[] = {o.DO_DRIVE[0], o.DO_DRIVE[1], o.DO_DRIVE[2], o.DO_DRIVE[3],
                         o.DO_TOTAL_ENVSPACE,
                         o.DO_ENVSPACE,
                         o.DO_KBD,
                         o.DO_VER,
                         o.DO_SYS || o.DO_CPU,
                         o.DO_VID || o.DO_RC || o.DO_PROMPT};
  // clang-format on
  int on = 0;
  for (bool g : groups) on += g;
  require(on <= 1);
  // A message is one line between line ends, followed by an empty line.
  if (!pc.console.empty()) {
    require(pc.console.rfind("\r\nWhen using +E, ", 0) == 0);
    require(pc.console.size() > 4 && pc.console.compare(pc.console.size() - 4, 4, "\r\n\r\n") == 0);
  }
  return 0;
}

}  // namespace kestrix
