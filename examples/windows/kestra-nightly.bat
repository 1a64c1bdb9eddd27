@echo off
rem KESTRA's nightly run, for Task Scheduler (schedule-nightly.bat registers it). Runs kestra.exe
rem in the KESTRA directory, where KESTRA.DAT, KESTRA.EXC and KESTRA.ERR are, adds the line a
rem failed run prints to kestra-stderr.txt there (Task Scheduler keeps no output), and ends with
rem kestra's exit status (0: the report is written; 1: the run failed, see KESTRA.ERR), which
rem Task Scheduler shows as the Last Run Result. Set the two names below to yours.
setlocal
set KESTRA_DIRECTORY=C:\KESTRA
set KESTRA_PROGRAM=C:\KESTRA\kestra.exe

cd /d "%KESTRA_DIRECTORY%"
if errorlevel 1 exit /b 1
"%KESTRA_PROGRAM%" 2>> kestra-stderr.txt
exit /b %ERRORLEVEL%
