#include "console/givemsg9.h"

// Placeholder until the help text lands: the title line and the form feed.
void GIVE_MESSAGE(Runtime& rt, TextChannel&, bool) {
  rt.output.writeln();
  rt.output.writeln("                     KESTRIX Ver. 1.91");
  rt.output.write('\f');
}
