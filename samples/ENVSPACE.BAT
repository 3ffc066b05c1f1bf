@ECHO OFF
REM ENVSPACE.BAT - refuses to go on when the DOS environment has less than
REM 100 bytes free, which the rest of a batch file would need for its
REM variables.
REM KESTRIX +E +ENV ends with the free space in bytes modulo 256: 100 to
REM 255 is enough.  Below 100 the space is either that small or 256 (512,
REM ...) bytes larger; two variables of 50 bytes each fit only in the
REM second case, so they tell the two apart.  An ENV left from an earlier
REM run is deleted first: KESTRIX would count the space with it in place.
REM A SET that does not fit makes the command interpreter say so: "Not
REM enough environment space left." in DOSBox (whose 0.74 says it also
REM when a full environment is to lose a variable it does not hold), "Out
REM of environment space" in others.  >NUL hides the message where the
REM interpreter writes it to standard output, as DOSBox's does; others may
REM still show it.  >NUL follows the value without a blank, which some
REM interpreters would keep in the value.
REM The figure shown is the variable ENV of KESTRIX +ENV, which counts the
REM space left with ENV itself in place: its string and zero byte (ENV=93
REM takes 7 bytes) are no longer free, so 100 free bytes show as 93.  SET
REM ENV= gives them back.  Where not even ENV fits, KESTRIX says so as
REM well; > NUL hides that, since the batch file says it in its own words.
SET ENV=>NUL
KESTRIX +E +ENV
IF ERRORLEVEL 100 GOTO ENOUGH
SET KXPAD1=XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX>NUL
SET KXPAD2=XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX>NUL
IF "%KXPAD2%"=="" GOTO SHORT
SET KXPAD1=
SET KXPAD2=
:ENOUGH
KESTRIX +ENV
ECHO %ENV% bytes of environment space free with ENV=%ENV% set: going on.
SET ENV=
REM ... the rest of the batch file ...
GOTO END
:SHORT
SET KXPAD1=>NUL
KESTRIX +ENV > NUL
IF "%ENV%"=="" GOTO FULL
ECHO Only %ENV% bytes of environment free with ENV=%ENV% set; 100 are needed.
SET ENV=
GOTO ENLARGE
:FULL
ECHO The environment space is full.
:ENLARGE
ECHO Enlarge it with SHELL=C:\COMMAND.COM /E:1024 /P in CONFIG.SYS.
:END
