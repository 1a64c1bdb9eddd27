// Runs a program on this console and says the console's output code page before and after:
// console_code_page_check PROGRAM [ARGUMENT...] (Windows; scripts/ci-windows runs it under Wine
// in tmux). Prints "code page before: N", then what the program shows, then "exit status: S"
// and "code page after: N". Ctrl-C and Ctrl-Break end the program, not this check.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

BOOL WINAPI KeepRunning(DWORD /*event*/) { return TRUE; }

// argv[from] onwards as one command line, each argument quoted.
std::string CommandLine(int argc, char** argv, int from) {
  std::string line;
  for (int i = from; i < argc; ++i) {
    if (!line.empty()) line += ' ';
    line.append(1, '"').append(argv[i]).append(1, '"');
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: console_code_page_check PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  SetConsoleCtrlHandler(KeepRunning, TRUE);
  std::printf("code page before: %u\n", GetConsoleOutputCP());
  std::fflush(stdout);
  std::string line = CommandLine(argc, argv, 1);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::fprintf(stderr, "console_code_page_check: cannot run %s (error %lu)\n", argv[1],
                 GetLastError());
    return 2;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::printf("\nexit status: %lu\ncode page after: %u\n", status, GetConsoleOutputCP());
  return 0;
}
