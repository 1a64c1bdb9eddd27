// What kestra-view needs of the host beyond standard C++: whether a standard stream is a terminal
// (a console on Windows), turning escape sequences on there, raw bytes on the standard streams,
// and a temporary file that goes away by itself. view_host_posix.cc and view_host_windows.cc
// hold the two sides.
#pragma once

#include <cstdio>
#include <string>

namespace kestra {

// True when fd (0, 1 or 2) is a terminal or console someone sits at.
bool IsInteractive(int fd);

// True when fd is a terminal that shows ANSI escape sequences (TERM=dumb says it does not). On
// Windows the console is switched to take them, and switched back when the program ends.
bool ShowsEscapes(int fd);

// kestra-view writes text in UTF-8. On Windows a console at fd is switched to show UTF-8 (its
// output code page 65001) and given back as it was found when the program ends, however it
// ends: at exit, on Ctrl-C, Ctrl-Break or the console closing, or by GiveConsoleBack. A POSIX
// terminal shows what its locale says: nothing is changed.
void ShowUtf8(int fd);

// Puts back the Windows console's output code page and mode (nothing on POSIX), before the
// program ends by a way that runs no exit handler.
void GiveConsoleBack();

// Standard input and output carry bytes as they are (no CR LF translation on Windows).
void UseBinaryStandardStreams();

// True when the file at input (standard input for "-") and the output (the file at outputPath,
// or standard output when outputPath is empty) are one file on a disk, by identity rather than
// name. False when either is missing or no file on a disk (a terminal, a pipe).
bool OutputIsInput(const std::string& input, const std::string& outputPath);

// A temporary file open for reading and writing, deleted when closed; nullptr with errno set when
// none can be made.
std::FILE* OpenTemporaryFile();

}  // namespace kestra
