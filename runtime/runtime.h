// The run time of the program: the screen and the keyboard, the standard
// output channel OUTPUT, the console layer's start-up, key reads with the
// Ctrl-Break rule, and the run-time error report. Built on the platform
// interface, so it is the same code on DOS and on the simulated machine.
#pragma once

#include "common/pstring.h"
#include "platform/platform.h"
#include "runtime/console.h"

namespace kestrix {

// Run-time error numbers, reported on the screen and used as exit code.
enum RunError : uint8_t {
  kErrDiskWrite = 101,  // a write to a DOS handle failed or was cut short
  kErrNotOpen = 103     // write to or close of a channel that is not open
};

// Writes the one-line run-time error report on the screen and ends the
// program with `code` as exit code.
[[noreturn]] void runtimeError(Console& con, uint8_t code);

// An output text channel bound either to the console device (the screen, which
// redirection does not reach) or to a DOS handle (which follows redirection).
// Console text is shown at the end of every write call; text for a DOS handle
// is buffered and written out at every line end, when the buffer is full, on
// flush() and on close. Every open, write and close is checked.
class TextChannel {
 public:
  explicit TextChannel(Console& con) : con_(con) {}

  void assignConsole();
  void assignHandle(uint8_t handle);
  void rewrite();  // opens it; a DOS handle must be open in DOS
  void close();    // writes out what is buffered; the DOS handle stays open

  void write(const char* p, unsigned n);
  void write(const char* text);
  void write(char c) { write(&c, 1); }
  template <unsigned N>
  void write(const PStr<N>& s) {
    write(s.s, s.len);
  }
  void writeUnsigned(uint32_t v);
  void writeln();                  // a line end, CR LF
  void writeln(const char* text);  // the text and a line end
  template <typename T>
  void writeln(const T& t) {
    write(t);
    writeln();
  }

  // Writes out the buffer of an output channel; a failure is a run-time error.
  void flush();
  // Writes out the buffer, ignoring errors (the run time's exit steps).
  void flushQuietly();

 private:
  bool flushBuffer();                    // false on a failed write
  bool send(const char* p, unsigned n);  // to the DOS handle at once; false on a failed write

  Console& con_;
  bool console_ = true;
  uint8_t handle_ = 1;
  bool open_ = false;
  uint8_t used_ = 0;
  char buf_[128];
};

class Runtime {
 public:
  explicit Runtime(Platform& pc) : pc(pc), console(pc), keyboard(pc), output(console) {}

  // Console layer start-up: a video mode other than 0 to 3 and 7 clears
  // bit 0 of 0040:0087 and switches to mode 3; OUTPUT is bound to the
  // screen and opened.
  void start();

  // One key from the keyboard (0 then scan code for an extended key), after
  // OUTPUT is written out.
  // Ctrl-Break empties the keyboard buffer, writes ^C and a line end on the
  // screen and ends the program with exit code 255.
  int readKey();

  // Ends the program: OUTPUT is written out (errors ignored), then the
  // platform terminates with `code`.
  [[noreturn]] void halt(uint8_t code);

  Platform& pc;
  Console console;
  Keyboard keyboard;
  TextChannel output;
};

// true: OUTPUT bound to DOS standard output and opened, so that it follows
// redirection. false: OUTPUT closed.
void REDIRECTION(Runtime& rt, bool open);

}  // namespace kestrix
