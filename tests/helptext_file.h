// The help text as written (help/helptext.txt), for comparing with what
// the program unpacks and writes.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

inline std::string writtenHelpText() {
  std::ifstream in(KESTRIX_HELP_TEXT, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
