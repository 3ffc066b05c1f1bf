@ECHO OFF
REM ENVSPACE.BAT - refuses to go on when the DOS environment has less than
REM 100 bytes free, which the rest of a batch file would need for its
REM variables.
REM KESTRIX +E +ENV ends with the free space in bytes modulo 256: 100 to
REM 255 is enough.  Below 100 the space is either that small or 256 (512,
REM ...) bytes larger; two variables of 50 bytes each fit only in the
REM second case, so they tell the two apart.
KESTRIX +E +ENV
IF ERRORLEVEL 100 GOTO ENOUGH
SET KXPAD1=XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
SET KXPAD2=XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX
IF "%KXPAD2%"=="" GOTO SHORT
SET KXPAD1=
SET KXPAD2=
:ENOUGH
KESTRIX +ENV
ECHO %ENV% bytes of environment space free: going on.
SET ENV=
REM ... the rest of the batch file ...
GOTO END
:SHORT
SET KXPAD1=
KESTRIX +ENV
IF "%ENV%"=="" GOTO FULL
ECHO Only %ENV% bytes of environment space free; 100 are needed.
SET ENV=
GOTO ENLARGE
:FULL
ECHO The environment space is full.
:ENLARGE
ECHO Enlarge it with SHELL=C:\COMMAND.COM /E:1024 /P in CONFIG.SYS.
:END
