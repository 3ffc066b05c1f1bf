@ECHO OFF
REM VIDEODRV.BAT - picks the display driver that fits the video adapter.
REM KESTRIX puts the adapter's name into the variable VIDEO (-RC: no ROW
REM and COL); the IF lines choose a driver file by it.  Put the driver
REM files (VGA.DRV, EGA.DRV, ...) next to this batch file, or change the
REM names to those of your program.
KESTRIX VIDEO -RC
IF "%VIDEO%"=="" GOTO NOVAR
SET DRIVER=
IF "%VIDEO%"=="VGACOLOR" SET DRIVER=VGA.DRV
IF "%VIDEO%"=="VGAMONO" SET DRIVER=VGA.DRV
IF "%VIDEO%"=="MCGACOLOR" SET DRIVER=MCGA.DRV
IF "%VIDEO%"=="MCGAMONO" SET DRIVER=MCGA.DRV
IF "%VIDEO%"=="EGACOLOR" SET DRIVER=EGA.DRV
IF "%VIDEO%"=="EGAMONO" SET DRIVER=EGAMONO.DRV
IF "%VIDEO%"=="CGACOLOR" SET DRIVER=CGA.DRV
IF "%VIDEO%"=="HGCMONO" SET DRIVER=HERC.DRV
IF "%VIDEO%"=="HGCPLUS" SET DRIVER=HERC.DRV
IF "%VIDEO%"=="HERCINCOLOR" SET DRIVER=HERC.DRV
IF "%VIDEO%"=="MDAMONO" SET DRIVER=TEXT.DRV
IF "%DRIVER%"=="" SET DRIVER=TEXT.DRV
ECHO Video adapter %VIDEO%: display driver %DRIVER%
IF EXIST %DRIVER% COPY %DRIVER% DISPLAY.DRV > NUL
SET DRIVER=
SET VIDEO=
GOTO END
:NOVAR
ECHO The environment has no room for the variable VIDEO.
:END
