@ECHO OFF
REM TRYOUT.BAT - a video ladder that can be tried out.  Run without a
REM parameter, KESTRIX +E detects the adapter.  TRYOUT n runs KESTRIX
REM EDEBUG/n instead, which ends with errorlevel n and detects nothing, so
REM each branch can be tried on any machine: TRYOUT 26 takes the way of a
REM CGA with a single-colour monitor, TRYOUT 22 that of a Hercules card.
REM EDEBUG also writes a report, which > NUL hides.  -RC leaves the text
REM mode out of the errorlevel, so that it is the adapter's code alone.
IF "%1"=="" KESTRIX +E -RC
IF NOT "%1"=="" KESTRIX EDEBUG/%1 > NUL
IF ERRORLEVEL 27 GOTO OTHER
IF ERRORLEVEL 26 GOTO CGABW
IF ERRORLEVEL 25 GOTO OTHER
IF ERRORLEVEL 22 GOTO HERC
IF ERRORLEVEL 13 GOTO OTHER
IF ERRORLEVEL 11 GOTO MCGA
IF ERRORLEVEL 10 GOTO OTHER
IF ERRORLEVEL 8 GOTO VGA
IF ERRORLEVEL 7 GOTO OTHER
IF ERRORLEVEL 5 GOTO EGA
IF ERRORLEVEL 4 GOTO OTHER
IF ERRORLEVEL 3 GOTO CGA
IF ERRORLEVEL 2 GOTO MDA
GOTO OTHER
:CGABW
ECHO CGA with a single-colour monitor.
GOTO END
:HERC
ECHO Hercules card.
GOTO END
:MCGA
ECHO MCGA.
GOTO END
:VGA
ECHO VGA.
GOTO END
:EGA
ECHO EGA.
GOTO END
:CGA
ECHO CGA with a colour monitor.
GOTO END
:MDA
ECHO Monochrome display adapter.
GOTO END
:OTHER
ECHO Another display.
:END
