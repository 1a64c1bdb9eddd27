// The Windows console's control events as the run's stop numbers. Windows only: the handler
// that platform_windows.cc registers with SetConsoleCtrlHandler takes its stop from here.
#pragma once

namespace kestra::platform {

// The kStop number of a console control event (CTRL_C_EVENT, CTRL_BREAK_EVENT,
// CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT); any other event is taken as the
// system ending the session.
int StopOfControlEvent(unsigned long event);

}  // namespace kestra::platform
