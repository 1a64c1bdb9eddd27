// One key from the Windows console.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "base/platform.h"
#include "view/key_wait.h"
#include "view/view_host.h"

namespace kestra {
namespace {

constexpr wchar_t kInterruptKey = 0x03;  // Ctrl-C

// Shift, Ctrl, Alt and the lock keys alone send nothing on a terminal, so they are no key here.
bool IsModifierOnly(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return true;
    default:
      return false;
  }
}

}  // namespace

void WaitForKey(const std::function<void()>& prompt) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD saved = 0;
  if (input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &saved)) {
    prompt();
    return;
  }
  // Ctrl-C is read as a key while waiting, so an interrupt cannot leave the console changed.
  const DWORD raw =
      saved & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT);
  if (!SetConsoleMode(input, raw)) {
    prompt();
    return;
  }
  // Keys typed before the pause are dropped: a key counts only once the prompt is shown.
  FlushConsoleInputBuffer(input);
  prompt();
  wchar_t key = 0;
  for (;;) {
    INPUT_RECORD record;
    DWORD got = 0;
    if (!ReadConsoleInputW(input, &record, 1, &got)) break;
    if (got != 1 || record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
    if (!event.bKeyDown || IsModifierOnly(event.wVirtualKeyCode)) continue;
    key = event.uChar.UnicodeChar;
    break;
  }
  SetConsoleMode(input, saved);
  if (key == kInterruptKey) {
    GiveConsoleBack();
    platform::EndAsStop(platform::kStopInterrupt);
  }
}

}  // namespace kestra
