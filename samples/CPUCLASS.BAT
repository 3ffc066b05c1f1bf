@ECHO OFF
REM CPUCLASS.BAT - picks a setting by the class of the processor.
REM KESTRIX +E +CPU ends with 90 on an 80386 or later.  On an older
REM processor KESTRIX does not run: it says so and ends with 255, which is
REM therefore tested first.  The setting goes into the variable CPUOPT for
REM the program that follows (here: a switch for 32-bit code or not).
KESTRIX +E +CPU
IF ERRORLEVEL 255 GOTO OLDER
IF ERRORLEVEL 90 GOTO I386
IF ERRORLEVEL 60 GOTO I286
GOTO OLDER
:I386
ECHO CPU class: 80386 or later; 32-bit setting.
SET CPUOPT=/386
GOTO END
:I286
ECHO CPU class: 80286; 16-bit setting.
SET CPUOPT=/286
GOTO END
:OLDER
ECHO CPU class: older than the 80386; 8086 setting.
SET CPUOPT=/86
:END
