@echo off
rem Registers kestra-nightly.bat with Task Scheduler: every night at 23:55, as the user who runs
rem this (add /RU SYSTEM, from an administrator's console, to run it with no one logged on).
rem Put kestra-nightly.bat where the line below says, or change the line. To remove the task:
rem   schtasks /Delete /TN "KESTRA nightly report"
schtasks /Create /TN "KESTRA nightly report" /SC DAILY /ST 23:55 /TR "C:\KESTRA\kestra-nightly.bat"
