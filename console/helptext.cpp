#include "console/helptext.h"

namespace kestrix {

// Lines stay within 79 characters: an 80-character line would make the
// screen wrap and add an empty row below it.
const char kHelpText[] = R"HELP(
                     KESTRIX Ver. 1.91




KESTRIX is a utility for batch files.  It either creates DOS environment
variables and assigns strings to them, or sets a DOS errorlevel, to
describe the video adapter, the row and column mode, the type of system,
the type of CPU, the DOS version, the keyboard type, the types and sizes
of the disk drives A to D, and the free and total space of the DOS
environment.

A variable for the video adapter needs a variable name, which the user
gives on the command line.  The word DEBUG on the command line gives the
resulting statistics: a listing of the DOS environment and, with +E, the
errorlevel.  An errorlevel needs the parameter +E; without it, KESTRIX
creates variables.  A variable stays in the DOS environment after KESTRIX
has ended: it can be checked or deleted later with the DOS SET command, or
used in a batch file.  An errorlevel must be tested immediately after
KESTRIX runs, because the next program that ends sets a new one.

For example, KESTRIX VIDEO creates a variable named VIDEO that holds the
name of the video adapter (and the variables ROW and COL with the text
mode), so that a batch file can test it with a line such as:

IF %VIDEO% == CGACOLOR ECHO THIS SYSTEM IS USING CGA GRAPHICS


With +E, KESTRIX sets an errorlevel instead of creating variables; the
tables below give its values.  On a CGA with a colour display in 80-column
text mode, KESTRIX +E ends with errorlevel 3, which a batch file can test:

IF ERRORLEVEL 3 ECHO THIS SYSTEM IS USING CGA GRAPHICS

IF ERRORLEVEL n is true for every errorlevel of n or more, so this line
alone would also answer for every display with a higher value.  A batch
file would rather test the values from the highest down and choose by the
value, for example, which video driver file to load.  The documentation
file KESTRIxx.DOC shows how.

NOTE: The errorlevel option +E has special restrictions: an errorlevel
carries only one finding, so most options exclude each other with +E.
The restrictions are described in KESTRIxx.DOC.



Format:  (Using DOS variables)
         KESTRIX [Variable name] [-V] [-RC] [+RC] [+S] [+P] [+SYS]
                 [+CPU] [+VER] [+SV] [+KBD] [+ENV] [+TENV] [+DRVA]
                 [+DRVB] [+DRVC] [+DRVD] [DEBUG]

Format:  (Using errorlevels)
         KESTRIX [+E] [-V] [-RC] [+RC] [+P] [DEBUG]

     OR  KESTRIX [+E] [+SYS] [+CPU] [DEBUG]

     OR  KESTRIX [+E] [+VER] [DEBUG]

     OR  KESTRIX [+E] [+ENV] [DEBUG]

     OR  KESTRIX [+E] [+KBD] [DEBUG]

     OR  KESTRIX [+E] [+TENV] [DEBUG]

     OR  KESTRIX [+E] [+DRVA] [DEBUG]

     OR  KESTRIX [+E] [+DRVB] [DEBUG]

     OR  KESTRIX [+E] [+DRVC] [DEBUG]

     OR  KESTRIX [+E] [+DRVD] [DEBUG]

Format:  (For printout of this document)
         KESTRIX NP > PRN
         (Prints with no pause)



  Variable name :  The name, chosen by the user, of the DOS variable that
                   receives the video-adapter description.  It is used
                   unless -V is given.  With a video variable, the variables
                   ROW and COL are created too, unless -RC is given.

   -V :  Video-adapter detection is not used at all, and neither is row and
         column detection unless +RC is given.  The default is to use them.

  -RC :  Row and column detection is not used.  Usable when video detection
         is used.

  +RC :  Row and column detection is used.  Usable when video detection is
         not used (with -V, or when no variable name is given).

   +E :  An errorlevel is set instead of DOS variables (see the tables
         below).

   +S :  The video variable gets the shorter description shown in the table
         below.

   +P :  When a CGA adapter is found, the user is asked (answer M or S)
         whether a multi-colour or a single-colour monitor is attached.

 +SYS :  System detection is included.  Without +E, a variable SYS holds the
         system description.

 +CPU :  CPU detection is included.  Without +E, a variable CPU holds the
         CPU description.

 +VER :  DOS version detection is included.  Without +E, a variable _DOSVER
         holds the version.

  +SV :  With +VER, the DOS version goes into a shorter variable called VER
         instead of _DOSVER.

 +KBD :  Keyboard detection (83/84-key style, AT style, Enhanced style) is
         included.  Without +E, a variable KBD holds the keyboard type.

 +ENV :  Detection of the free environment space is included.  Without +E, a
         variable ENV holds the number of free bytes.

+TENV :  Detection of the total environment space is included.  Without +E,
         a variable TENV holds the total number of bytes.

+DRVA,
+DRVB,
+DRVC,
+DRVD :  Disk drive detection for drive A, B, C or D is included.  Without
         +E, the variables A, B, C and D hold each drive's type and size.



The different values that can be given to the DOS variables
or to DOS's errorlevel are as follows:


  Video-adapter variable   | ERRORLEVEL
   normal    |   with +S   |
------------------------------------------------------------------------------
 "NODISPLAY" |   "NONE"    |    1      - No display
  "MDAMONO"  |    "MDA"    |    2      - MDA with 5151 monochrome display
 "CGACOLOR"  |    "CGA"    |    3      - CGA with 5153/4 colour display
   "CGABW"   |   "CGAB"    |    26     - CGA with single-colour display
   "DCC3"    |     "3"     |    4      - Reserved
 "EGACOLOR"  |   "EGAC"    |    5      - EGA with 5153/4 colour display
  "EGAMONO"  |   "EGAM"    |    6      - EGA with 5151 monochrome display
 "PGCCOLOR"  |   "PGCC"    |    7      - PGC with 5175 colour display
  "VGAMONO"  |   "VGAM"    |    8      - VGA with analog monochrome display
 "VGACOLOR"  |   "VGAC"    |    9      - VGA with analog colour display
"DCC9-DCC10" |   "9-10"    |    10     - Reserved
 "MCGAMONO"  |   "MCGM"    |    11     - MCGA with analog monochrome display
 "MCGACOLOR" |   "MCGC"    |    12     - MCGA with analog colour display
    "NA"     |    "NA"     |    13     - Reserved
 "5151-5272" |   "5151"    |    14     - 5151 or 5272 with 3270 terminal,
                                         or 5151 or 5272 plus XGA graphics
                                         with 3270 terminal
   "3295"    |   "3295"    |    15     - 3295 with 3270 terminal
   "5279"    |   "5279"    |    16     - 3270 PC G
 "5379-C01"  |   "379C"    |    17     - 3270 PC GX
 "5379-M01"  |   "379M"    |    18     - 3270 PC GX
    "LCD"    |    "LCD"    |    19     - Laptop with plain LCD
  "CGA-LCD"  |   "CGAL"    |    20     - Laptop with CGA capability
 "MONO-LCD"  |   "MONL"    |    21     - Laptop with monochrome capability
  "HGCMONO"  |   "HGCM"    |    22     - Hercules plain
  "HGCPLUS"  |   "HGCP"    |    23     - Hercules Plus
"HERCINCOLOR"|   "HGCC"    |    24     - Hercules InColor
  "UNKNOWN"  |   "UNKN"    |    25     - Unknown display type,
                                         Not a 3270 PC

NOTE: This will also consider the PS/2 DCC function if applicable.


    Row&Col Variables      | ERRORLEVEL
------------------------------------------------------------------------------
        "25" & "80"        |  add 0    - 80 columns, or 25 rows of other than
                                         40 columns
        "25" & "40"        |  add 30   - 25 rows of 40 columns
   Any other combination   |  add 60   - Neither 25 rows nor 80 columns

NOTE: The errorlevels of the following detections cannot be tested
together with those of the video and row/column detection; KESTRIxx.DOC
tells which combinations are allowed.


     System Variable       | ERRORLEVEL
------------------------------------------------------------------------------
           "PC"            |    1      - Plain PC
           "XT"            |    2      - Plain XT
          "PC-JR"          |    3      - PC jr.
        "AT-6M-84"         |    4      - AT 6 MHz 1984
        "AT-6M-85"         |    5      - AT 6 MHz 1985
         "AT-8M+"          |    6      - AT 8 MHz and more, 286, 386 and higher
         "XT-286"          |    7      - XT with 80286,
                                         Compaq 386SX style
         "PS2-M50"         |    8      - PS/2 Model 50
         "PS2-M60"         |    9      - PS/2 Model 60
       "XT-256-640"        |    10     - XT with 256K-640K capacity
         "PS2-M30"         |    11     - PS/2 Model 30
         "PS2-M25"         |    12     - PS/2 Model 25
         "PC-CONV"         |    13     - PC Convertible
       "PS2-M70-16M"       |    14     - PS/2 Model 70 16 MHz
       "PS2-M80-16M"       |    15     - PS/2 Model 80 16 MHz
       "PS2-M80-20M"       |    16     - PS/2 Model 80 20 MHz
    <number>[-<number>]    |    17     - Unknown: the variable reports only
                                         the number or numbers found in the
                                         machine (model and submodel byte)


     CPU Variable          | ERRORLEVEL
------------------------------------------------------------------------------
         "8088_86"         |  add 0    - Intel 8088 or 8086
          "80186"          |  add 30   - Intel 80186
          "80286"          |  add 60   - Intel 80286
          "80386"          |  add 90   - Intel 80386 or higher
         <number>          | add 120   - Unknown: the number found


   DOS-Version Variable     | ERRORLEVEL
------------------------------------------------------------------------------
           "1.x"            |    1x     - DOS version 1
           "2.x"            |    2x     - DOS version 2
           "3.x"            |    3x     - DOS version 3
           "4.x"            |    4x     - DOS version 4

NOTE: In the errorlevel, x is the minor version divided by 10, without
remainder: DOS 3.30 gives 33, DOS 4.0 gives 40, and later versions follow
the same rule.  DOS-version errorlevels cannot be tested together with any
other detection.


  Keyboard Type Variable    | ERRORLEVEL
------------------------------------------------------------------------------
            "83"            |    1      - PC/XT 83/84-key keyboard
            "AT"            |    2      - AT style keyboard
           "ENH"            |    3      - Enhanced 101/102-key keyboard

NOTE: Keyboard-type errorlevels cannot be tested together with any
other detection.


           Free
Environment-Space Variable | ERRORLEVEL
------------------------------------------------------------------------------
         <number>          | <number>  - Number of free bytes in the DOS
                                         environment space

NOTE: Free-environment-space errorlevels cannot be tested together with any
other detection.  The errorlevel is the number modulo 256, since DOS keeps
errorlevels of 0 to 255 only.


          Total
Environment-Space Variable | ERRORLEVEL
------------------------------------------------------------------------------
         <number>          | <number>  - Total number of bytes of the DOS
                                         environment space

NOTE: Total-environment-space errorlevels cannot be tested together with any
other detection.  The errorlevel is the number modulo 256, since DOS keeps
errorlevels of 0 to 255 only.


   Disk drive variables     | ERRORLEVEL
------------------------------------------------------------------------------
          "525360"          |    1      - 5.25-inch, 360K
          "35720"           |    2      - 3.5-inch, 720K
          "52512"           |    3      - 5.25-inch, 1.2MB
          "35144"           |    4      - 3.5-inch, 1.44MB
           "Hxxx"           |   5 *     - Hard drive of xxx MB (rounded down
                                         to a multiple of 5)
           "N/A"            |    6      - No drive, or no disk in the drive

* NOTE: With errorlevels, no size is designated when hard drive
detected.

NOTE: Disk-drive errorlevels cannot be tested together with any other
detection, nor for more than one drive at a time.




DISCLAIMER: KESTRIX comes with no guarantee of any kind.  The author is not
liable for any damage to or loss of software or hardware.
)HELP";

const uint16_t kHelpTextSize = sizeof kHelpText - 1;

}  // namespace kestrix
