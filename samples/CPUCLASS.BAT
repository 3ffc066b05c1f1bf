@ECHO OFF
REM CPUCLASS.BAT - picks a setting by the class of the processor.
REM KESTRIX +E +CPU ends with 90 on an 80386 or later, 60 on an 80286,
REM 30 on an 80186 and 0 on an 8088 or 8086.  The setting goes into the
REM variable CPUOPT for the program that follows.
KESTRIX +E +CPU
IF ERRORLEVEL 90 GOTO I386
IF ERRORLEVEL 60 GOTO I286
IF ERRORLEVEL 30 GOTO I186
ECHO CPU class: 8088 or 8086; 8086 setting.
SET CPUOPT=/86
GOTO END
:I386
ECHO CPU class: 80386 or later; 32-bit setting.
SET CPUOPT=/386
GOTO END
:I286
ECHO CPU class: 80286; 16-bit setting.
SET CPUOPT=/286
GOTO END
:I186
ECHO CPU class: 80186; 186 setting.
SET CPUOPT=/186
:END
