// The option parser on any command tail of up to 127 bytes, against a model
// of its own written from the manual's rules: the same flags, the same
// leftover word and the same conflict message, or none.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "driver/args.h"
#include "driver/check.h"
#include "tests/fuzz/tail_words.h"
#include "tests/fuzz/text_platform.h"

namespace kestrix {

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

// What the model expects.
struct Expected {
  std::map<std::string, bool> flags;
  std::string left;
  std::string message;  // the conflict message's line; empty for none
};

Expected model(const std::string& tail) {
  // The command string: a blank, each word upper case and followed by a
  // blank, cut at 80 characters. Words part at every code of 32 or less.
  std::string cmd = " ";
  std::string word;
  auto flushWord = [&] {
    if (!word.empty()) cmd += word + " ";
    word.clear();
  };
  for (char c : tail) {
    if (static_cast<unsigned char>(c) <= 32) {
      flushWord();
    } else {
      word += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    }
  }
  flushWord();
  cmd = cmd.substr(0, 80);

  // EDEBUG counts where a blank stands before it, also at the start of a
  // longer word; the rest of that word stays.
  std::map<std::string, bool> given;
  const size_t e = cmd.find(" EDEBUG");
  if (e != std::string::npos && e + 7 <= cmd.size()) {
    cmd.erase(e + 1, 6);
    given["EDEBUG"] = true;
  }
  // Every other option is a whole word with a blank after it, recognised
  // once; the pieces not taken are the leftover word, run together.
  static const char* const kOptions[] = {
      "DEBUG", "-V",    "+V",    "+E",    "-E",    "+S",   "-S",   "+SYS",  "-SYS",
      "+P",    "-P",    "+CPU",  "-CPU",  "+RC",   "-RC",  "+VER", "-VER",  "+SV",
      "-SV",   "+KBD",  "-KBD",  "+TENV", "-TENV", "+ENV", "-ENV", "+DRVA", "-DRVA",
      "+DRVB", "-DRVB", "+DRVC", "-DRVC", "+DRVD", "-DRVD"};
  Expected x;
  size_t i = 0;
  while (i < cmd.size()) {
    if (cmd[i] == ' ') {
      ++i;
      continue;
    }
    const size_t end = cmd.find(' ', i);
    const std::string piece = cmd.substr(i, end == std::string::npos ? std::string::npos : end - i);
    bool option = false;
    if (end != std::string::npos && !given.count(piece))
      for (const char* o : kOptions) option = option || piece == o;
    if (option)
      given[piece] = true;
    else
      x.left += piece;
    i = end == std::string::npos ? cmd.size() : end;
  }

  // Of an option and its opposite the minus form wins, except that +V beats
  // -V; the RC options beat what +V and -V say of RC; -E beats EDEBUG.
  auto has = [&](const char* w) { return given.count(w) != 0; };
  auto pair = [&](const char* plus, const char* minus, bool byDefault) {
    return has(minus) ? false : has(plus) ? true : byDefault;
  };
  auto& f = x.flags;
  f["DEBUG"] = has("DEBUG") || has("EDEBUG");
  f["ERRLEVELDEBUG"] = has("EDEBUG");
  f["VID"] = has("+V") ? true : has("-V") ? false : true;
  f["RC"] = has("-RC") ? false : has("+RC") ? true : f["VID"];
  f["ERRLEVEL"] = has("-E") ? false : has("+E") || has("EDEBUG");
  f["SHORT"] = pair("+S", "-S", false);
  f["SYS"] = pair("+SYS", "-SYS", false);
  f["PROMPT"] = pair("+P", "-P", false);
  f["CPU"] = pair("+CPU", "-CPU", false);
  f["VER"] = pair("+VER", "-VER", false);
  f["SHORT_VER"] = pair("+SV", "-SV", false);
  f["KBD"] = pair("+KBD", "-KBD", false);
  f["TOTAL_ENVSPACE"] = pair("+TENV", "-TENV", false);
  f["ENVSPACE"] = pair("+ENV", "-ENV", false);
  for (const char* d : {"A", "B", "C", "D"})
    f[std::string("DRIVE") + d] =
        pair(("+DRV" + std::string(d)).c_str(), ("-DRV" + std::string(d)).c_str(), false);

  // Without a name there is no video variable, unless +E asks for the video
  // code alone; then ROW and COL go too, unless +RC keeps them.
  const bool others = f["SYS"] || f["CPU"] || f["VER"] || f["KBD"] || f["ENVSPACE"] ||
                      f["TOTAL_ENVSPACE"] || f["DRIVEA"] || f["DRIVEB"] || f["DRIVEC"] ||
                      f["DRIVED"];
  if (f["VID"] && x.left.empty() && (!f["ERRLEVEL"] || others)) {
    f["VID"] = false;
    if (!has("+RC")) f["RC"] = false;
  }
  // With +E one group of findings: the first that is asked for, in this
  // order, keeps the errorlevel; the later ones go, with a message.
  if (f["ERRLEVEL"]) {
    const std::vector<std::vector<std::string>> groups = {
        {"DRIVEA"},   {"DRIVEB"}, {"DRIVEC"}, {"DRIVED"},     {"TOTAL_ENVSPACE"},
        {"ENVSPACE"}, {"KBD"},    {"VER"},    {"SYS", "CPU"}, {"VID", "RC", "PROMPT"}};
    const char* const kMessages[] = {"+D",   "+D",   "+D",   "+D",   "+TENV",
                                     "+ENV", "+KBD", "+VER", nullptr};
    for (size_t g = 0; g + 1 < groups.size(); ++g) {
      bool on = false;
      for (const auto& n : groups[g]) on = on || f[n];
      if (!on) continue;
      bool dropped = false;
      for (size_t later = g + 1; later < groups.size(); ++later)
        for (const auto& n : groups[later]) {
          dropped = dropped || f[n];
          f[n] = false;
        }
      if (dropped)
        x.message = kMessages[g] != nullptr
                        ? std::string("When using +E, no other options are allowed with ") +
                              kMessages[g] + "."
                        : "When using +E, video-adapter/row/col detection is not allowed with "
                          "+SYS or +CPU.";
      break;
    }
  }
  if (!f["VID"]) f["PROMPT"] = false;
  return x;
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

  const Expected x = model(tail);
  require(std::string(left.s, left.len) == x.left);
  const std::map<std::string, bool> got = {{"DEBUG", o.DO_DEBUG},
                                           {"ERRLEVELDEBUG", o.ERRLEVELDEBUG},
                                           {"VID", o.DO_VID},
                                           {"RC", o.DO_RC},
                                           {"ERRLEVEL", o.DO_ERRLEVEL},
                                           {"SHORT", o.DO_SHORT},
                                           {"SYS", o.DO_SYS},
                                           {"PROMPT", o.DO_PROMPT},
                                           {"CPU", o.DO_CPU},
                                           {"VER", o.DO_VER},
                                           {"SHORT_VER", o.DO_SHORT_VER},
                                           {"KBD", o.DO_KBD},
                                           {"TOTAL_ENVSPACE", o.DO_TOTAL_ENVSPACE},
                                           {"ENVSPACE", o.DO_ENVSPACE},
                                           {"DRIVEA", o.DO_DRIVE[0]},
                                           {"DRIVEB", o.DO_DRIVE[1]},
                                           {"DRIVEC", o.DO_DRIVE[2]},
                                           {"DRIVED", o.DO_DRIVE[3]}};
  require(got == x.flags);
  // A message is one line between line ends, followed by an empty line (a
  // line as wide as the screen wraps: one line end more on the console).
  std::vector<std::string> lines;
  for (size_t at = 0; at < pc.console.size();) {
    size_t end = pc.console.find("\r\n", at);
    if (end == std::string::npos) end = pc.console.size();
    if (end > at) lines.push_back(pc.console.substr(at, end - at));
    at = end + 2;
  }
  require(lines ==
          (x.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{x.message}));
  if (!x.message.empty()) {
    require(pc.console.rfind("\r\n", 0) == 0);
    require(pc.console.compare(pc.console.size() - 4, 4, "\r\n\r\n") == 0);
  }
  return 0;
}

}  // namespace kestrix
