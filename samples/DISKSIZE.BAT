@ECHO OFF
REM DISKSIZE.BAT - copies the disk set that fits the diskette in drive A:.
REM KESTRIX +E +DRVA ends with the code of drive A: 1 for 360 KB, 2 for
REM 720 KB, 3 for 1.2 MB, 4 for 1.44 MB, 6 when there is no diskette (or
REM no drive).  The sets are kept in the folders D360, D720, D1200 and
REM D1440 next to this batch file.
KESTRIX +E +DRVA
IF ERRORLEVEL 7 GOTO OTHER
IF ERRORLEVEL 6 GOTO NODISK
IF ERRORLEVEL 5 GOTO OTHER
IF ERRORLEVEL 4 GOTO D1440
IF ERRORLEVEL 3 GOTO D1200
IF ERRORLEVEL 2 GOTO D720
IF ERRORLEVEL 1 GOTO D360
GOTO OTHER
:D1440
SET DISKSET=D1440
GOTO COPY
:D1200
SET DISKSET=D1200
GOTO COPY
:D720
SET DISKSET=D720
GOTO COPY
:D360
SET DISKSET=D360
:COPY
ECHO Diskette in A: takes the set %DISKSET%.
IF EXIST %DISKSET%\NUL COPY %DISKSET%\*.* A:\ > NUL
SET DISKSET=
GOTO END
:NODISK
ECHO No diskette in A:.  Put one in and run DISKSIZE again.
GOTO END
:OTHER
ECHO A: holds no diskette of a size this batch file knows.
:END
