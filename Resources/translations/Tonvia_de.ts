<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="de_DE">
  <context>
    <name>CBlueTabBar</name>
    <message>
      <source>Input/Output</source>
      <translation>Ein-/Ausgabe</translation>
    </message>
    <message>
      <source>Note Editor</source>
      <translation>Noteneditor</translation>
    </message>
    <message>
      <source>Tools</source>
      <translation>Werkzeuge</translation>
    </message>
    <message>
      <source>Playback</source>
      <translation>Wiedergabe</translation>
    </message>
    <message>
      <source>Image Editor</source>
      <translation>Bildeditor</translation>
    </message>
    <message>
      <source>Print Preview</source>
      <translation>Druckvorschau</translation>
    </message>
  </context>
  <context>
    <name>CLanguageSettingsDlg</name>
    <message>
      <source>Language Settings</source>
      <translation>Spracheinstellungen</translation>
    </message>
    <message>
      <source>Choose language</source>
      <translation>Sprache wählen</translation>
    </message>
  </context>
  <context>
    <name>CThresholdDlg</name>
    <message>
      <source>Thresholding</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Grey level</source>
      <translation type="unfinished" />
    </message>
  </context>
  <context>
    <name>CTonvia4App</name>
    <message>
      <source>Horizontal</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Vertical</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>View TIFF and ZUZ</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>View TIFF only</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>View ZUZ only</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Let notation programs find Tonvia 64</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Joint Stereo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>192 kbit/s (Common, high quality)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>224 kbit/s (High quality)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>256 kbit/s (Highest)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>OK quality, really fast</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Good quality, fast</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Near-best quality, not too slow</source>
      <translation type="unfinished" />
    </message>
  </context>
  <context>
    <name>QObject</name>
    <message>
      <source>Ctrl+Q</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+B</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+M</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+L</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+G</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+Shift+I</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+N</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+O</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+S</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+Shift+T</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+P</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+A</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+Z</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Alt+Backspace</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+X</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Shift+Del</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+C</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+Ins</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+V</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Shift+Ins</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+Y</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+R</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Del</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Backspace</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+U</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+T</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Shift+Z</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+I</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+9</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Shift+S</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Shift+V</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Shift+R</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+Shift+F5</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+F</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>3</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>4</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>5</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>6</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>7</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>8</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>9</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>A</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>B</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>C</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>D</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>F</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>G</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>H</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>I</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>L</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>O</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>P</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>S</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>T</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>U</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>V</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>X</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Y</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Z</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Shift+A</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl+3</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Shift+1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Shift+2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Shift+3</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Shift+4</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Shift+5</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Shift+6</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>&lt;</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>&gt;</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>F1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>F2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>F3</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>F4</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>F5</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>F6</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>F7</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>F8</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>F9</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>F10</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>F11</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>F12</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Shift+T</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Shift+L</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Shift+H</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ready</source>
      <translation>Bereit</translation>
    </message>
    <message>
      <source>&amp;About </source>
      <translation>&amp;Über </translation>
    </message>
    <message>
      <source>NULL</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Software\Halvorn</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Settings
ImageDocument
0</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Settings
ZUZView
0</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Settings
ImageView
0</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Brush &amp; Line width
Width</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Settings
Scanner
0</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Part 00 / 00</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Page 00 / 00</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Settings
AutoSaveFile
%sAutoSave.ZUZ</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Application version:	%s<byte value="xd" />
Instance version:	%s<byte value="xd" />
Total running time:	%d:%02d:%02d<byte value="xd" />
Recognitions:	%d<byte value="xd" />
MIDI conversions:	%d<byte value="xd" />
Compiled on:	%s</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Add files to associate</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Document %1 has been modified since last saving.
Reload ?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>This will close all %1 document windows.
Do you want to continue ?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>This will close the rest of %1 windows.
Do you want to continue ?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Do not display this dialog box in the future</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Settings
Warnings
0</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Unknown chunk ('%1') or file is corrupted.
Continue reading ...?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Unknown chunk ('%1') has been saved</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Incorrect file format</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Incorrect file version</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>%s ended abnormally.
Would you like to retrieve your latest job?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Backup copy created</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The page size is too small for settings you selected. You must change some of them. You can:

	- enlarge page size
	- change margins
	- remove title and composer
	- change number of system on page
	- change number of staves per system
	- change system spaces
	- change staves spaces and/or sizes</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>%1 not implemented.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Recognition failed or canceled</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Are you sure you want to delete current part?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>System Type in Part</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>New Part Settings</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Last part cannot be deleted.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Last system cannot be deleted.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>No visible staves in systems.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>You have selected an option that may result in some loss of note data.
Do you want to create a new document with these changes?
(Original document will remain unchanged).</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Corvina</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Times New Roman Bold Italic</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Arial</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Times New Roman Bold</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Times New Roman Italic</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Arial Bold</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Settings
Lines
25</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Previous session Undo Files has been detected and removed</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Navigator</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Main</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>ZUZ</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Image</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Associated Image</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Can't paste. Incompatible systems.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>You are about to refresh MIDI data based on current ZUZ display. 
Changes recently made in MIDI view will be lost if 'Refresh and Continue' is selected. 
Choose 'Save MIDI' to save the changes you made to a separate MIDI file. 
Choose 'Keep MIDI' to temporarily keep changes made in MIDI view. 
NOTE: You must select 'Refresh and Continue' if you want to continue editing in ZUZ.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Settings
LastAutoSavedFile
%sUNTITLED.ZUZ</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The TIF image associated with this file was not found in its original location.
You may reconnect TIF/ZUZ files here: VIEW &gt; Associate Image Files.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>You cannot change number of parts in system.
Please check %1 part(s).</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>You cannot change number of parts in system.
Please uncheck %1 part(s).</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>String Marker</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Mute String Marker</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Barre Marker</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Clear all</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Copy</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Paste</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Adds new chords (one or more) to the end of the library.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Changes graphical symbol of current chord.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Deletes current chord from the library.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Reorders chords in the library.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Advanced Library Management.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Index of current chord in the library.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Scale of symbol. This affects all chord symbols in the score.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Settings
DirSaveRIR
</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Settings
InstrNamesFile
</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Text and Controllers</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Add Guitar Chords</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change Guitar Chord</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The guitar chord with label '%1' already exists in the library.
It differs from the selected one only with graphical symbol.

Do you wish to add the selected chord to the library?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Incorrect Corvina font version is installed. Some ZUZ symbols can be display in wrong way.
Please update the font.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Settings
VDK
0</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Settings
DrumSet
0</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Settings
DirSaveMIDI
</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Settings
DirSaveImage
</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Mini Console</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Scan View Window</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Some changes were done.
You can now apply these changes, discard them or 
cancel changing current system, page or part.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>MIDI</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Can't find menu.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Black Voices
Black Voices</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Color by Voice
Color by Voice</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Color by Part
Color by Part</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Error at part %1 (%2)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Page number %d:

System height is greater then page height.
If OK is selected, page will be enlarged.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>&amp;Close</source>
      <translation>S&amp;chließen</translation>
    </message>
    <message>
      <source>This is an old ZUZ file version. Problems detected.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Graphical controller of tempo in background may need update.
Press update button from toolbar of graphical controllers to make graph of tempo actual.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Point of graphical controller was moved to the nearest barline or stem.
It happened, because this barline or stem has the same time as point you have clicked.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Do not display this information in the future</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Drum set is not completed.
Do you want to finish assignment anyway?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Changing of voice color is available only when current color mode is Part/Color.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Notes belonging to a 3rd or 4th voice were detected and dropped. Misrecognition is a possible cause.
Check that your original actually has 3 or 4 voices and if so, re-recognize without limits.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>
ZUZ
ZUZ
ZUZ Files (*.zuz)
.zuz
zuzfile
ZUZ Score File</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>
 Image
Image
Image Files
.tif;.tiff;.bmp;.pdf
Image.Document
Image Document</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>HINTS

1. To move header up or down press Shift and drag the Title.
2. To move system up or down change top margin (click Size field on the status bar).
3. You can hide Title, Composer or Part Name - see Score Header dialog box.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>HINTS

1. All ZUZ objects entered in this mode become hidden.
2. To change hidden symbols color choose Edit-&gt;Program Preferences-&gt;Color settings 
 from menu.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>This is the last barline in system.
Try the first barline in next system.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Settings
Transp
0</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>
 MIDI
MIDI
MIDI Files (*.mid)
.mid
midfile
MIDI Music File</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Edit note's MIDI pitch</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Rotate image left
Rotate left</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Rotate image right
Rotate right</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Drum clef may be placed only in the first staff of voice.
So it is impossible to make any changes of drum clef in
other staves or to insert changing drum clefs.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Do not display this window in the future</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Step Time Recording Keyboard</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The image cannot be recognized because it was scanned and saved in a format
other than Black &amp; White or was scanned at too low or too high a resolution.
Please check the following and scan the music again:

-&gt; Scan music with a document type of Text, Black and White, OCR or 
 1 bit per pixel. Be sure not to scan in Color, Photo or Grey.

-&gt; Scan resolution should be between 200 and 600 dpi depending on the size
 of the original printed music. 350 dpi is normal for most printed music.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Can't load resource</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>This is not guitar chord library or its version is unsupported.
Default library will be loaded instead.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>File corrupted</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Settings
DirRecog
</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The ZUZ cursor library cannot be loaded.
ZUZ cursors will not be shown.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>At least one staff must be checked to apply visibility.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Installation</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Improper Resolution</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>ControlBars\DefaultToolBar</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Publisher</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Developers</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Music</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>
 Image
Image
Tiff Files
.tif;.tiff;
Image.Document
Symbol Locator Document</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>MIDI creation, please wait...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Recognition process, please wait...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>MIDI to Score converting.
Please wait...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Saving ZUZ file, please wait...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Transposition, please wait...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Loading file
%s
please wait...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Only black &amp; white image can be processed.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Processing.
Please wait...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>ControlBars
OpenAtStartup
1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>
 Mid
Mid Document
MIDI (*.mid;*.rmi)
.mid;.midi;.rmi
Mid.Document
Midi Document</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Recognition postprocessing, please wait...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Set Zoom Normal
Zoom Normal</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Set Zoom 50%
Zoom 50%</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Set Zoom 25%
Zoom 25%</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show/Hide Scan View Window
Scan View Window</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Zoom &amp;Normal</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Zoom &amp;50%</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Zoom &amp;25%</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Settings
ZoomWndFlags
65796</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Settings
ZoomWndRect
0</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Shift</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ctrl</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>These keys are duplicated
%s
Please change keys for some instruments or remove them.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>These instruments have more than one key assigned%s
Please remove some assignements - there can be only one assignment for each instrument.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Articulations such as slurs, staccatos and legatos will result in a MIDI file that will not import properly into a notation program.
 Choose whether you want your MIDI file for importing into a notation program or for playback only.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Remove Articulations
(For notation programs)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Leave Articulations
(For playback)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>This music should be scanned at %d dpi.
Push RESET to return to your scanner's control window to update resolution (dpi).
Push IGNORE to continue and keep current resolution.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Wrong MIDI track header</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Wrong MIDI status byte</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Unexpected end of MIDI file</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Error while opening MIDI file</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>MIDI file</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> at position %X</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Event delta-time too big, track droped</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Scanning</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete current page
Delete page</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Print preview</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Settings
MIDIView
0</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Selection tool
Select</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Line tool
Line</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Brush tool
Brush</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Correct image skew
Deskew</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Zoom In/Out
Zoom In/Out</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Scann/ZUZ</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>This image was scanned at original %d dpi and will be rescaled to new %d dpi.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>OK. Rescale image</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Do not rescale image</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>This image was scanned at original %d dpi. It should probably be rescanned at a higher resolution. Do you want to continue?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Rescan</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Continue</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Triplets</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The audio converter library is missing or damaged.
Please install Tonvia 64 again.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>DirectX 8.0 or later is not installed.
MIDI files cannot be converted into CD tracks or WAVE files.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>MIDI to CD track conversion</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Error during reading MIDI file:
 %s
File is missing or corrupted.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Conversion of file:
 %s
failed.
1. Try to save this file again.
2. Restart Tonvia and try again.
3. Restart your computer and try again.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Error during writing WAVE file:
 %s
Check destination directory and free space.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Conversion of file:
 %s
was stopped.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>MIDI to WAVE conversion</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>
Close Overlay</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Error during loading file: %1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>ControlBars\ToolBarNoView</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>ControlBars
IsToolBarNoView
0</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>ControlBars\ToolBarZUZ</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>ControlBars
IsToolBarZUZ
0</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>ControlBars\ToolBarMIDI</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>ControlBars
IsToolBarMIDI
0</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>ControlBars\ToolBarImage</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>ControlBars
IsToolBarImage
0</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>ControlBars\ToolBarPrintPreview</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>ControlBars
IsToolBarPrintPreview
0</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>This item has no parent.
Every ScorePart, Part &amp; Voice should have a parent.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>This item has no child.
Every ZUZ Document &amp; ScorePart should have a child.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>This item has too much child.
ZUZ Document should not exceed %d children.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>This item has too much child.
ZUZ ScorePart should not exceed %d children.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>This item has too much child.
ZUZ Part should not exceed %d children.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>This part contains voices from different parts.
Mixing of voices from different parts is impossible.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Item is derived from '%s'.<byte value="xd" />
      </source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Item is derived from item wich has been removed.<byte value="xd" />
      </source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Item is new (inserted by user).<byte value="xd" />
      </source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Item is child of '%s'.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Item has no parent.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Item is original.<byte value="xd" />
      </source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Mixing of voices from different sources is impossible.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Jump to the beginning
To beginning</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Stop playing
Stop</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Play/Pause playing
Play/Pause</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Record
Record</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Spring-loaded tempo slider
Tempo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>A critical error has occurred.
Please close all open files and Tonvia 64, then start Tonvia 64 again. If the error occurs again, restart your computer.

Please send a description of the error together with the file that caused it to our support team by e-mail.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>viewhlp.chm</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Recognition</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>MIDI Instrument defaults</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Staves per system</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Top staff</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>2nd staff</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>3rd staff</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>4th staff</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>1 part / system</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>2 parts / system</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>3 parts / system</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>4 parts / system</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Pedals</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Grace notes</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Rehearsal marks</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Dynamics</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tempo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tremolos</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Mordents</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Accidentals</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ties</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Dots</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Beams</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tuplets</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Rests</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Notes</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Jump symbols</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Key signatures</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Time signatures</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ottava signs</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Clefs</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Notes &amp; Rests</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Barlines &amp; Repeats</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Clefs &amp; Signatures</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Articulations</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Text and Tools</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Note 2/1
Note 2/1 (9)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Note 1/1
Note 1/1 (1)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Note 1/2
Note 1/2 (2)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Note 1/4
Note 1/4 (3)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Note 1/8
Note 1/8 (4)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Note 1/16
Note 1/16 (5)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Note 1/32
Note 1/32 (6)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Note 1/64
Note 1/64 (7)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Note 1/128
Note 1/128 (8)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Cluster
Cluster (Z)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Right Beam
Right Beam</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Middle Beam
Middle Beam</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Left Beam
Left Beam</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Grace Note
Grace Note</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tie
Tie</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Multiple Tie
Multiple Tie</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Sharp
Sharp (Ctrl+3)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Double Sharp
Double Sharp</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Flat
Flat (Ctrl+2)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Double Flat
Double Flat</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Natural
Natural (Ctrl+1)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Parenthesis
Parenthesis</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Rest 2/1
Rest 2/1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Rest 1/1
Rest 1/1 (Shift+1)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Rest 1/2
Rest 1/2 (Shift+2)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Rest 1/4
Rest 1/4 (Shift+3)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Rest 1/8
Rest 1/8 (Shift+4)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Rest 1/16
Rest 1/16 (Shift+5)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Rest 1/32
Rest 1/32 (Shift+6)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Rest 1/64
Rest 1/64</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Rest 1/128
Rest 1/128</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Multiple-measure Rest
Multiple-measure Rest</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Dot
Dot (D)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Double Dot
Double Dot</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Staccato
Staccato</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tenuto
Tenuto</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Legato
Legato</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Accent
Accent</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Soft Accent
Soft Accent</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Fermata
Fermata</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Trill
Trill</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Mordent
Mordent</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Inverted Mordent
Inverted Mordent</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tremolo
Tremolo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Treble Clef
Treble Clef</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Bass Clef
Bass Clef</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Mezzosoprano Clef
Mezzosoprano Clef</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Alto Clef
Alto Clef</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tenor Clef
Tenor Clef</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ottava Alta
Ottava Alta</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ottava Bassa
Ottava Bassa</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Barline
Barline (I)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Double Barline
Double Barline</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ending Barline
Ending Barline</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Left Repeat
Left Repeat</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Right Repeat
Right Repeat</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Double Repeat
Double Repeat</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Da Capo al Coda
Da Capo al Coda</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Da Capo Al Fine
Da Capo Al Fine</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Dal Segno al Coda
Dal Segno al Coda</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Da Capo Al Segno
Da Capo Al Segno</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Fine
Fine</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Segno
Segno</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Start of alternative repetition
Start alt rep</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>End of alternative repetition
End alt rep</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Dal Segno al Fine
Dal Segno al Fine</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Coda
Coda</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>To Coda
To Coda</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Repeat last measure
Repeat last measure</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Time Signature
Time Signature</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>C Major / A Minor
C Major / A Minor</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>G Major / E Minor
G Major / E Minor</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>D Major / B Minor
D Major / B Minor</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>A Major / F# Minor
A Major / F# Minor</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>E Major / C# Minor
E Major / C# Minor</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>B Major / G# Minor
B Major / G# Minor</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>F# Major / D# Minor
F# Major / D# Minor</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>C# Major / A# Minor
C# Major / A# Minor</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>F Major / D Minor
F Major / D Minor</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Bb Major / G Minor
Bb Major / G Minor</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Eb Major / C Minor
Eb Major / C Minor</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ab Major / F Minor
Ab Major / F Minor</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Db Major / Bb Minor
Db Major / Bb Minor</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Gb Major / Eb Minor
Gb Major / Eb Minor</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Cb Major / Ab Minor
Cb Major / Ab Minor</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Duplet
Duplet</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Triplet
Triplet (T)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Quadruplet
Quadruplet</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Quintuplet
Quintuplet</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Sextuplet
Sextuplet</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Custom Rhythmic Group
Custom Rhythmic Group</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Crescendo
Crescendo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Decrescendo
Decrescendo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>ppp
ppp</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Pianissimo
Pianissimo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Piano
Piano (P)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Mezzopiano
Mezzopiano</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Mezzoforte
Mezzoforte</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Forte
Forte</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Fortissimo
Fortissimo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>fff
fff</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Sforzato
Sforzato</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Sforzando
Sforzando</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Lento
Lento</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Largo
Largo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Adagio
Adagio</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Andante
Andante</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Allegro
Allegro</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Allegretto
Allegretto</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Presto
Presto</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Prestissimo
Prestissimo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ritenuto
Ritenuto</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Accelerando
Accelerando</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Metronome Mark
Metronome Mark</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Text
Text (Shift+T)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Lyric
Lyric (Shift+L)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Guitar chord
Guitar chord</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Pedal
Pedal</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Rehearsal mark
Rehearsal</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ottava alto
Ottava alto</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ottava basso
Ottava basso</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Turn
Turn</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Down Bow
Down Bow</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Up Bow
Up Bow</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Breath
Breath</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>decel.
decel.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Percussion Clef
Percussion Clef</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>pppp
pppp</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>ffff
ffff</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Arpeggio
Arpeggio</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Glissando
Glissando</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Fortepiano
Fortepiano</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Da Capo
Da Capo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Dal Segno
Dal Segno</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Septuplet
Septuplet</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>a tempo
a tempo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Expression
Expression</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Acciaccatura
Acciaccatura</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Appoggiatura
Appoggiatura</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Program change
Program change</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Rehearsal marks
Rehearsal marks</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Soprano Clef
Soprano Clef</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tune Request</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>End of System Exclusive</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Note On</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Note Off</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Poly. key press.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Control Change</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Program Change</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Channel Presure</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Pitch Bend Change</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>System Exclusive</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Meta Event</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Time Code</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Song Position</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Song Selection</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Simple</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Real Time</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Real Time Clock</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Real Time Undefined</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Real Time Start</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Real Time Continue</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Real Time Stop</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Real Time Sensing</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Real Time Reset</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source># Number</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source># Text</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source># Copyright</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source># Name</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source># Instrument</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source># Lyric</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source># Marker</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source># Cue Point</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source># Channel Prefix</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source># End of Track</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source># Tempo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source># SMPTE Offset</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source># Time Signature</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source># Key Signature</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source># Sequencer Specyfic</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source># Undefined</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>7 b</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>6 b</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>5 b</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>4 b</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>3 b</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>2 b</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>1 b</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>C </source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>1 #</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>2 #</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>3 #</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>4 #</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>5 #</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>6 #</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>7 #</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Major</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Minor</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source># Port Prefix</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source># Device</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source># Program</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Bank</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Modulation</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Breath</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Undefined</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Foot</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Portamento time</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Data</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Volume</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Balance</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Pan</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Expression</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Effect 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Effect 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ General 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ General 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ General 3</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ General 4</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Bank LSB</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Modulation LSB</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Breath LSB</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Foot LSB</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Portamento time LSB</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Data LSB</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Volume LSB</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Balance LSB</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Pan LSB</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Expression LSB</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Effect 1 LSB</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Effect 2 LSB</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ General 1 LSB</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ General 2 LSB</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ General 3 LSB</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ General 4 LSB</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Damper pedal</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Portamento On/Off</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Sostenuto</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Soft pedal</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Legato footswitch</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Hold 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Ctrl1 (Variation)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Ctrl2 (Timbre)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Ctrl3 (Release time)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Ctrl4 (Attack time)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Ctrl5 (Brightness)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Sound Ctrl 6</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Sound Ctrl 7</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Sound Ctrl 8</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Sound Ctrl 9</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Sound Ctrl 10</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ General 5</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ General 6</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ General 7</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ General 8</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Portamento Ctrl</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Effects 1 Depth</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Effects 2 Depth</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Effects 3 Depth</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Effects 4 Depth</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Effects 5 Depth</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Data increment</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Data decrement</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Non-registered LSB</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Non-registered MSB</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Registered LSB</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>@ Pegistered MSB</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>~ All Sound Off</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>~ Reset All Contr.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>~ Local Control</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>~ All Notes Off</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>~ Omni Mode Off</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>~ Omni Mode On</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>~ Mono Mode On</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>~ Poly Mode On</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Status</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Time</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Duration</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Channel</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>P1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>P2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>P3</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>P4</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>P5</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>P6</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Pitch</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>
 Mid
Mid Document
MIDI (*.mid;*.rmi)
.mid;.rmi
Mid.Document
Midi Document</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>General Midi</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>MT32</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Roland GS</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Yamaha XG</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Numeric</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Custom</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>No Drums</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>General Midi Drums</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Roland GS Drums</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Yamaha XG Drums</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Grand Piano</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Bright Piano</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>El. Grand Piano</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Honky-tonk</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Rhodes E. Piano</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Chorused E. Piano</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Harpsichord</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Clavinet</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Celesta</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Glockenspiel</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Music Box</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Vibraphone</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Marimba</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Xylophone</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tubular Bell</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Dulcimer</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Hammond Organ</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Percussive Organ</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Rock Organ</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Church Organ</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Reed Organ</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Accordion</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Harmonica</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tango Accordion</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Nylon String Guit.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Steel String Guit.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Jazz Guit.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Clean Guit.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Muted Guit.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Overdrive Guit.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Distortion Guit.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Gt. Harmonics</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Acoustic Bass</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Fingered Bass</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Picked Bass</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Fretless Bass</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Slap Bass 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Slap Bass 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Synth Bass 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Synth Bass 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Violin</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Viola</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Cello</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Contrabass</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tremolo Strings</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Pizzicato Strings</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Harp</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Timpani</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Strings</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Slow Strings</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Syn. Strings 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Syn. Strings 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Choir Aahs</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Voice Oohs</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Syn Vox</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Orchestra Hit</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Trumpet</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Trombone</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tuba</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Muted Trumpet1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>French Horn</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Brass 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Synth Brass 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Synth Brass 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Soprano Sax</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Alto Sax</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tenor Sax</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Baritone Sax</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Oboe</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>English Horn</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Bassoon</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Clarinet</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Piccolo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Flute</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Recorder</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Pan Flute</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Bottle Blow</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Shakuhachi</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Whistle</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ocarina</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Square Wave</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Saw Wave</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Syn. Calliope</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Chiffer Lead</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Charang</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Solo Vox</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>5th Saw Wave</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Bass &amp; Lead</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Fantasia</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Warm Pad</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Polysynth</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Space Voice</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Bowed Glass</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Metal Pad</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Halo Pad</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Sweep Pad</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ice Rain</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Soundtrack</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Crystal</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Atmosphere</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Brightness</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Goblin</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Echo Drops</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Star Theme</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Sitar</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Banjo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Shamisen</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Koto</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Kalimba</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Bagpipe</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Fiddle</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Shanai</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tinkle Bell</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Agogo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Steel Drums</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Woodblock</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Taiko</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Melodic Tom 1o</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Synth Drum</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Cymbal</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Guit. Fret Noise</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Breath Noise</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Seashore</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Bird</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Telephone</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Helicopter</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Applause</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Gun Shot</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Acou Piano 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Acou Piano 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Acou Piano 3</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Elec Piano 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Elec Piano 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Elec Piano 3</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Elec Piano 4</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Honkytonk</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Elec Org 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Elec Org 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Elec Org 3</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Elec Org 4</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Pipe Org 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Pipe Org 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Pipe Org 3</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Harpsi 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Harpsi 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Harpsi 3</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Clavi 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Clavi 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Clavi 3</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Celesta 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Celesta 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Syn Brass 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Syn Brass 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Syn Brass 3</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Syn Brass 4</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Syn Bass 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Syn Bass 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Syn Bass 3</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Syn Bass 4</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Fantasy</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Harmo Pan</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Chorale</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Glasses</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Warm Bell</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Funny Vox</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Echo Bell</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Oboe 2001</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Echo Pan</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Doctor Solo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Schooldaze</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Bellsinger</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Str Sect 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Str Sect 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Str Sect 3</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Pizzicato</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Violin 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Violin 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Viola 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Cello 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Harp 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Harp 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Guitar 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Guitar 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Elec Gtr 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Elec Gtr 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Elec Gtr 3</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Acou Bass 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Acou Bass 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Elec Bass 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Elec Bass 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Fretless 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Fretless 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Flute 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Flute 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Piccolo 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Piccolo 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Pan Pipes</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Sax 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Sax 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Sax 3</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Sax 4</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Clarinet 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Clarinet 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Engl Horn</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Trumpet 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Trumpet 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Trombone 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Trombone 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Fr Horn 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Fr Horn 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Brs Sect 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Orch Sect 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Vibe 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Vibe 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Syn Mallet</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Windbell</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Glock</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tube Bell</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Sho</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Whistle 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Whistle 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Bottleblow</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Breathpipe</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Melodic Tom</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Deep Snare</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Elec Perc 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Elec Perc 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Taiko Rim</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Castanets</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Triangle</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Orches Hit</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Bird Tweet</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>One Note Jam</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Water Bells</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Jungle Tune</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Acou Bass Drum</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Bass Drum 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Side Stick</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Acou Snare</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Hand Clap</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Electric Snare</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Low Floor Tom</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Closed Hi Hat</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>High Floor Tom</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Pedal Hi Hat</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Low Tom</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Open Hi Hat</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Low Mid Tom</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Hi Mid Tom</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Crash Cymbal 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>High Tom</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ride Cymbal 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Chinese Cymbal</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ride Bell</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tambourine</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Splash Cymbal</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Cowbell</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Crash Cymbal 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Vibraslap</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ride Cymbal 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Hi Bongo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Low Bongo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Mute Hi Conga</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Open Hi Conga</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Low Conga</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>High Timbale</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Low Timbale</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>High Agogo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Low Agogo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Cabasa</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Maracas</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Short Whistle</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Long Whistle</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Short Guiro</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Long Guiro</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Claves</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Hi Wood Block</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Low Wood Block</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Mute Cuica</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Open Cuica</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Mute Triangle</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Open Triangle</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>If checked then all views show the same time range</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>No snap</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Snap to whole note grid point</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Snap to half note grid point</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Snap to eighth note grid point</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Snap to eighth triplet note grid point</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Snap to quarter note grid point</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Snap to sixteenth note grid point</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Snap to sixteenth triplet note grid point</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Snap to 32nd note grid point</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Snap to 32nd triplet note grid point</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Create the new view of the midi file
MIDI Views</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Changes format of displaying time</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Velocity is displayed as number from the range 0-127</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Velocity is displayed as percent of the maximal value</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The time is displayed as the number of ticks from the beginning</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Time is displayed as the number of measure, bit in this measure and tick in this bit</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Changes default settings for all file
Global settings</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Changes settings for current track
Track settings</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Auto shuttle option</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Choose input and output MIDI devices from available in the system
Midi devices</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Start playback
Play</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Pause playback or leave play mode
Stop</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Go to the beginning of playback time
Rewind</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Start recording on Play command
Record</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Choose plugins for playback
Plugins setup</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Recording timed by external timer messages
External timer</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Start recording when 1-st external message comes
Synchro start</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Echo recorded events to output devices
Echo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Play metronome ticks during recording
Metronome</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Display playback console
Playback console</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Play only the current track
Play track</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Repeat playing until stopped
Loop</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert clipboard contents in not standard way
Paste Special</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Select by time range and tracks
Select</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Step Time Recording
Step Time Recording</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete Track
Delete Track</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change instrument by inserting 'Program Change' event at current place
Program Change</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>XXXXXXXXXX</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>YYYYYYYYYY</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Always use ZUZ-TIFF Overlay</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Overlay view mode is the current view mode.
You can keep it as the default or turn it off in favor of the split-screen view mode.
Please choose:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Keep Overlay</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Split screen </source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Overlay</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Can't allocate memory for RIR Document</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>MESSAGE</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Can't allocate memory for score header buffer</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Default</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Lyric</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Recognition of file: 
</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>
Please wait...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Recognition failed for page </source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>WARNING</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Abort</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Retry</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ignore</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Yes</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>No</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Cancel</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>OK</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>You have to check at least one staff</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>New Voice</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Add New Part...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>OK-New</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Transpose</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Error: CreateView - pane already exists for row %d, col %d.
</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Warning: couldn't create client pane for splitter.
</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Out of memory creating a splitter pane.
</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Untitled</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Play</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Pause</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ossia search: Not enough memory.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>NoteOff</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>NoteDuration</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Part placement not specified !</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>PART: </source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Select Folder</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Manual</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Automatic</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Initializing scanner ...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> Scanning images from automatic document feeder ...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Scanner not ready in multipage mode.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Cannot open image file.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Image loading error.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> Loading page %u of %u ...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> Deskewing image(s) ...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> Scanning image (page %u of %u) ...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> Scanning image ...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Scanner not ready.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Apply</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> Prescanning image ...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Error-</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Undefined Error</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Warning-Created new handle without deleting old handle</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Deleted Image bitmap %lx
</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Created handle %lx
</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Get systems: Not enough memory.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>ERROR</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Memory</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>ImproveEnds
lock small proj. buff</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>ReachStaveEnds
lock small proj. buff</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Get barlines: Not enough memory</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Not enought memory. Check whether you really process music notation sheet and whether staffline are horizaonally oriented</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Can't allocate memory for longRuns</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Discard</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Can't allocate memory for Rle</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Can't lock memory for Rle</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Can't lock memory for Projectins</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Can't lock memory for barlines on page</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Can't lock memory for SpaceBarLines on page</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>RecognizeChords: Not enough memory.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>RecognizeSigns: Not enough memory.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>All devices</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>EDIT</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Midi</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The result of conversion may be unsatisfactory. 
 Try with other settings. 
 Do you want to continue anyway?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Doubt result of conversion</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The MIDI file has too many tracks. At most %d tracks can be converted.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Too many tracks</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>This layout forces more than 64 pages. 
Try to change the density.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>A track has too many voices. At most %d voices per track can be converted.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Too many voices in track!</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>MIDI File does not exist.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Failed to create toolbar
</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Failed to create status bar
</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Error: Cannot find frame for document to activate.
</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Error: Can not find view for document to activate.
</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Recent File List</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>This is not MIDI file</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Unable to open file %s</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Can't create view</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Warning: failed to delete file after failed SaveAs
</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Warning: File save-as failed
</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Warning: File save with new name failed
</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Warning: File save failed
</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Warning: Using system font for status font.
</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Warning: failed to load indicator string 0x%04X.
</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Error: can't draw toolbar.
</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Warning: CToolBar::SetHeight(%d) is smaller than button.
</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> Deskewing page image ...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>MIDI Format 0 (*.mid)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>MIDI Format 1 (*.mid)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>RIFF MIDI Format 0 (*.rmi)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>RIFF MIDI Format 1 (*.rmi)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>minor</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>major</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> Minor</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> Major</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> Part %d / %d</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> Page %d / %d</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Voice %d</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Master Systems are different. Can't paste.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Part #%d</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Part: </source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> A4 (210x297 mm)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> Letter (8.5x11 in)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> Legal (8.5x14 in)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>ZUZ and MIDI</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>MIDI Mapper</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Part</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>OVERVIEW</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Track 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Track %2u : &lt;new track&gt;</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Track %2u</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>%s - Part %d</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Part %d</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>pixels</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>dpi</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>inches</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>mm</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>dpmm</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Invalid file path</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Current</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>This ZUZ contains %d score parts.
Each one will be saved in a separate file.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Cannot save instrument names to file:
%1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Cannot load instrument names from file:
%1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Super System</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Nothing to convert. MIDI file is empty.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Custom Instrument Files (*.CIF)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>All Files (*.*)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Add</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Done</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>This version recognize up to %d staves on page.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>See</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>No more than %d voices</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>part %d, page %d</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>page %d</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Add instrument voice?
(\No\ will add drum voice)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>What kind of voice is to be added?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Add instrument part?
(\No\ will add drum part)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>What kind of part to be added?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Piano</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>NIFF Files (*.nif)|*.nif|</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Other...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Style%02d</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>General</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Statistics</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>You selected Single Voice on a file that appears to contain more than one voice per track. Please select Multiple Voices and try again.

</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Transposition failed. Try to unify signatures first and then try again.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Save as MIDI</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Refresh and Continue</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Keep MIDI</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Reset</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>KARAOKE VIEW</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>All</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Part %2u, Track %2u</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Part %2u, Track %2u: %s</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>%u</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>%u: %s</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Score Part %2u</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Score Part %2u: %s</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Automatic drum track</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Score Properties</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>On some Windows versions WAVE recording may not work properly when using default MIDI output. It is recommended to use VST instrument plugin instead. Would you like to setup MIDI output now?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Voice</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Pressure</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>MSB</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>LSB</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Value</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Velocity</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Instrument</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Pitch bend</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Key</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tonality</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Hr.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Min.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Sec.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Fr.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ff.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>SysEx data</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Numerator</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Denominator</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>MIDI clocks</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Notated 32nds</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>It appears you are adding %s to groups of %i symbols containing %s.

Do you want to apply this tuplet to similar beamed groupings?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>double</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>whole</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>half</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>quarter</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>eighth</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>sixteenth</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>32nd</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>64th</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>128th</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>note</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>notes</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>rest</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>rests</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>dotted</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>duplets</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>triplets</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>quadruplets</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>quintuplets</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>sextuplets</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>septuplets</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>octuplets</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>9-tuplets</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>10-tuplets</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>11-tuplets</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>12-tuplets</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>13-tuplets</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>14-tuplets</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>15-tuplets</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>and</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Auto tuplets</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Stop attempting to find and replace tuplets in this document.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Invert image
Invert</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Beam selected notes
Beam notes</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Number only tuplet
Number only tuplet</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Round tuplet
Round tuplet</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Square tuplet
Square tuplet</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Beamed tuplet
Beamed tuplet</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Dynamics apply to system
Dynamics apply to system</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Dynamics apply to active staffline
Dynamics apply to staffline</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Cross-staff voicing - solid line
Cross-staff voicing</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Cross-staff voicing - dotted line
Cross-staff voicing</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Sound tone when inserting notes
Sound tone</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Play trills up
Trills up</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Play trills down
Trills down</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Swing playback
Swing playback</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Assign number to the first measure
Number first measure</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Break barlines between instrumental groups
Break barlines</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Transparent mode switch
Transparent</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Color used by brush and line tool
Black pen</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show or hide the image toolbar
Toggle image toolbar</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Randomizer
Randomizer</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Opaque mode
Opaque</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Color used by brush and line tool
White pen</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Crop selected area
Crop</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Activate previous page
Previous page</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Activate next page
Next page</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Open VST plugin editor
VST plugin editor</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Open Audio Unit editor
Audio Unit Editor</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Associate Image Files
Associate Image Files</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show active image information
Image Info</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Modify Voices structures
Voices</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Modify Page structures
Page Setup</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Modify System Description
System Manager</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Score Structure
Score Structure</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert page above current
Insert page</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert part system current
Insert system</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert part above current
Insert part above</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert part below current
Insert part below</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Add system
Add system</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Remove part
Remove part</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Remove page
Remove page</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Remove system
Remove system</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert notation object
Insert (C)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete notation object by group type
Delete (X)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Changes natural stem direction
Stem direction</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show or hide the Tonvia toolbar
Tonvia toolbar</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change voice line number of touched stem
Voice Color</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Transpose
Transpose</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Unify Key and Time Signatures
Unify Signatures</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Select symbols or area
Select (O)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Do not show measure numbers
No measure numbers</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show numbers every measure
Every measure numbers</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show measure numbers at the beginning of every staff
Every staff</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Begin recognition process
Recognition</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Start scanning
Scan</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show/Hide Playback Console
Playback Console</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show/Hide Mini Console
Mini Console</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Revert palettes placement to default configuration
Reset Palettes</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Set measures range for playback
Measure range</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Start recording Virtual Drum Kit on Play command
Record Virtual Drum Kit</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Set score title and composer
Title &amp; composer</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Set Default Tempo
Default Tempo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Covert Midi To RIR
Midi to RIR</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Set default voices
Default voices</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Open Auto Save Options dialog box
Auto save options</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show all palettes
Show all palettes</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Hide all palettes
Hide all palettes</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete selected articulations
Delete articulations</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Join selected stems
Vertical alignment</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Free recognized rectangles
Free rectangles</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Rectangle function 1
Fun 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Rectangle function 2
Fun 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Rectangle function 3
Fun 3</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Rectangle function 4
Fun 4</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show or hide the navigator window
Toggle navigator window</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>MIDI input
MIDI input</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Open an existing document
Open File</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Open an existing image document
Open image</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert staff
Insert staff</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show active staff line
Show active staff</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Area selection for copy to clipboard
Area selection</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Remove current staff
Remove staff</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Create a new MIDI document
New MIDI</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Turn on/off shuttle
Toggle shuttle</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Save as MusicXML
Export to MusicXML file</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Reset warnings visibility
Reset warnings</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Display Voice Names
Voice Names</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Revert tools and palettes placement to default configuration
Reset Tools and Palettes</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show or hide the MIDI toolbar
Toggle MIDI toolbar</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Set backgroung color for image pane
Image color</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Set backgroung color for ZUZ pane
ZUZ color</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Define colors for parts
Part Color</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show or hide the Mini Console
Toggle Mini Console</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Split selected stems
Vertical split</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Part Linking
Part Linking</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Define color of hidden symbols
Hidden symbols</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Bracketing Options dialog box
Bracketing</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Format Score
Format Score</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tonvia's Interface
Tonvia's Interface</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Your Scanner's Interface
Your Scanner's Interface</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Sound grace notes on the beat (acciaccatura)
Sound grace notes</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Sound grace notes before the beat
Sound grace notes</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Edit the shape or position of notation object
Nudge mode</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show/hide rythm errors</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Increase height of graphical controllers
Increase height</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Decrease height of graphical controllers
Decrease height</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Graphical Controllers invisible
Invisible</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Graphical Controllers in background
Background</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Graphical Controllers in Filled View
Filled View</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Graphical Controllers in Line View
Line View</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Velocity in Graphical Controllers
Velocity</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tempo in Graphical Controllers
Tempo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Update Graphical Controllers in background
Update Graphical Controllers</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Reset velocity Graphical Controllers
Reset velocity</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Reset tempo Graphical Controllers
Reset tempo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show MIDI voice names
Show MIDI voice names</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 1 - Modulation</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 2 - Breath</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 3</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 4 - Foot</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 5 - Portamento</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 6 - Data Entry MSB</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 7 - Volume</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 8 - Balance</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 9</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 10 - Pan</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 11 - Expression</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 12 - Effect 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 13 - Effect 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 14</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 15</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 16</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 17</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 18</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 19</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 20</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 21</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 22</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 23</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 24</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 25</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 26</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 27</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 28</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 29</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 30</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 31</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 32</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 33</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 34</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 35</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 36</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 37</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 38</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 39</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 40</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 41</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 42</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 43</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 44</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 45</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 46</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 47</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 48</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 49</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 50</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 51</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 52</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 53</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 54</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 55</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 56</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 57</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 58</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 59</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 60</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 61</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 62</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 63</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 64 - Damper pedal</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 65 - Portamento On/Off</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 66 - Sostenuto</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 67 - Soft pedal</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 68 - Legato</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 69 - Hold 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 70 - Sound 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 71 - Sound 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 72 - Sound 3</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 73 - Sound 4</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 74 - Sound 5</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 75 - Sound 6</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 76 - Sound 7</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 77 - Sound 8</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 78 - Sound 9</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 79 - Sound 10</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 80</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 81</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 82</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 83</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 84 - Portamento</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 85</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 86</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 87</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 88</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 89</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 90</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 91 - Effects 1</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 92 - Effects 2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 93 - Effects 3</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 94 - Effects 4</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 95 - Effects 5</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 96 - Data inc</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 97 - Data dec</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 98</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> 99</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>100</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>101</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>102</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>103</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>104</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>105</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>106</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>107</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>108</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>109</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>110</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>111</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>112</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>113</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>114</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>115</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>116</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>117</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>118</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>119</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>120</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>121</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>122</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>123</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>124</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>125</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>126</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>127</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>VELOCITY</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>TEMPO</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Open Piano Roll View
Piano Roll View</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Open Event List View
Event List View</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Open Overview
Overview</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Open Karaoke View
Karaoke View</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Normalize velocity Graphical Controllers by 20%
Normalize velocity by 20%</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Normalize velocity Graphical Controllers by 40%
Normalize velocity by 40%</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Normalize velocity Graphical Controllers by 60%
Normalize velocity by 60%</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Normalize velocity Graphical Controllers by 80%
Normalize velocity by 80%</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Normalize tempo Graphical Controllers by 20%
Normalize tempo by 20%</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Normalize tempo Graphical Controllers by 40%
Normalize tempo by 40%</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Normalize tempo Graphical Controllers by 60%
Normalize tempo by 60%</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Normalize tempo Graphical Controllers by 80%
Normalize tempo by 80%</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Hidden Symbols Mode
Hide/Show Symbol</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Advanced Measure Numbering
Measure Numbering</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Open toolbars and palettes at startup
Open at Startup</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Black / White Toggle
Black / White Toggle</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Select automatic drum track for ZUZ.
Drum Pattern</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Start recording new track on Play command
Record New Track</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Align Joined Voices
Align Joined Voices</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change properties for notation objects
Properties (Esc)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Karaoke view
Karaoke view</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Switches between voice mode
Voice Visibility</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Line width
Line Width</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>IDM_EMFPAGE</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Return to Main View
Main View</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Hand tool
 Hand tool</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> Composer</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> Title</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> Part names</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Beam</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Note Head</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>
Show only score (ZUZ)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>
Show only scanned image (TIFF)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>You cannot delete standard '%s' style!</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>All texts associated with '%s' style will be associated with default style.
</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Are you sure you want to apply changes to current styles?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Text Recognition Error</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Some of recognition tables cannot be found.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Undefined error.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The CD writer component is missing or damaged.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>No CD writer was found.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Write the playback to an audio CD
Burn audio CD</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Convert to Black and White
Convert to B/W</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Display full pages
Print Preview</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>More undo actions
Undo List</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>More redo actions
Redo List</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Align symbols</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show / hide measure</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert system</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete system</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete staff</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert staff</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Add notehead</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete notehead</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert note</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete note</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert barline</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert rest</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete rest</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Beam notes</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert 'pppp' dynamics</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert 'ppp' dynamics</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert 'pp' dynamics</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert 'p' dynamics</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert 'mp' dynamics</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert 'fp' dynamics</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert 'mf' dynamics</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert 'f' dynamics</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert 'ff' dynamics</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert 'fff' dynamics</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert 'ffff' dynamics</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert 'Lento' tempo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert 'Largo' tempo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert 'Adagio' tempo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert 'Andante' tempo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert 'Allegro' tempo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert 'Allegretto' tempo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert 'Presto' tempo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert 'Prestissimo' tempo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert pedal down 'Ped' mark</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert pedal down '*' mark</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert breath mark</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert rehearsal number</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete symbol</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change articulation</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete articulation</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete selection</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete vertical event</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert accidental</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete barline</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert tie</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert multiple tie</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete tie</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete multiple tie</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert legato</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete legato</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert rittenuto</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete rittenuto</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert accelerando</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete accelerando</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert descelerando</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete descelerando</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert crescendo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete crescendo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert decrescendo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete decrescendo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert guitar chord</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete guitar chord</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change time signature</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change key signature</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert clef</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete clef</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert ottava alto</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete ottava alto</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert ottava baso</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete ottava baso</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert trill</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete trill</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change trill accidental</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert glissando</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete glissando</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert tuplet</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete tuplet</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert jump symbol</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete jump symbol</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change number of dots</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert 'Repeat last measure' symbol</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete 'Repeat last measure' symbol</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert multi-measure rest symbol</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete multi-measure rest symbol</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Edit object's shape and position</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change score voices</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Flip selected stems</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Remove useless clefs</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change voice</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert tempo mark</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Remove tempo mark</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Set default tempo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Split voices</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Default voices</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Merge systems</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Relink parts</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change header</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Dynamics properties</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Slur properties</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change bracketing</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Trill properties</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Accelerando/descelerando properties</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Dynamic symbol properties</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Rittenuto properties</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tempo properties</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Create staff</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>System manager changes</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change spacing</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change chunk visibility</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tempo mark properties</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change barline</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert arpeggio</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete arpeggio</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert part</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert alt repeat</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Remove alt repeat</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete part</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert text</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change text</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete text</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change text styles</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Set lyric</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change velocity</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert pedal</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete pedal</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change staff name</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change position</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Page settings</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Vertical alignment</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert ossia</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete ossia</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change midi channel</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change note velocity</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change instrument</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change channel pressure</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change key pressure</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change controller value</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change pitch bend</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change midi event</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change SMPTE offset</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Staff properties</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change note start time</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change note duration</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Move note pitch/time</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Swap stems</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change automatic drum track pattern</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Zivez Iraze</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change note</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change rest</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change Drum Set</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete fermata</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert fermata</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Arpeggio properties</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Properties</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Add empty pages</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Format score</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Record midi</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Record virtual drum kit</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Record step</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Add midi track</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Remove midi track</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert automatic program change event</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Remove automatic program change event</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Add midi system</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Remove midi system</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Add midi measure</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Remove midi measure</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Failed to load midi library (%s). Playback and recording will not be possible.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert instrument</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete instrument</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert midi event</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete midi event</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Cut</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert 'a tempo' tempo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Add note in midi view</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>new track</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change guitar chord</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert expression</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change expression</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete expression</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert tremolo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete tremolo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Apply auto beams</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Apply auto space</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Please use EDIT &gt; Select All. Then apply.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Half-beam direction</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Snap notes</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete selected articulations</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change velocities/durations</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Chagne file settings</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Let's make music!</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>From Recognition</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Loose Leaf</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Loose Leaf with Header Page</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Facing</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Facing with Header Page</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Portrait</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Landscape</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>A4 (210 x 297 mm)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Letter (8.5 x 11 in.)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Legal (8.5 x 14 in.)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Edit</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Remove</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Front Page</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Page Alignment</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Left Page</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Right Page</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Page Margins</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Page Types</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Available Page Layouts</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Page Layout</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Available A4 (210 x 297 mm) Layouts</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Available Letter (8.5 x 11 in.) Layouts</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Available Legal (8.5 x 14 in.) Layouts</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Available Custom Layouts</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Do you want to remove the %s template?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Document Page Setup</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Default Header Page</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Default Centered</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Default Left</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Default Right</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Center on Page</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Text styles</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>New Layout</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>
 Image not found.

 File: %s
 page: %i</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>----- Custom Layouts -----</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Units &amp; zoom</source>
      <translation>Einheiten &amp; Zoom</translation>
    </message>
    <message>
      <source>Color settings</source>
      <translation>Farbeinstellungen</translation>
    </message>
    <message>
      <source>User Interface</source>
      <translation>Benutzeroberfläche</translation>
    </message>
    <message>
      <source>Score Editing</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Notifications</source>
      <translation>Benachrichtigungen</translation>
    </message>
    <message>
      <source>Notify if changing staff properties will cause losing data</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Midi writing</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Write midi</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ask about midi writing format</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>without articulations (for notation programs)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>with articulations (for playback)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Autosave</source>
      <translation>Automatisch speichern</translation>
    </message>
    <message>
      <source>Save rule</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Every</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>mins</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>actions</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>What is first</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Never</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Score structure</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Page Type &amp; Printing</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Page type default settings</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Music XML</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Music XML export options</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Export Page Layout (page sizes, margins for every page)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Export system layout (Systems' and staves' positions and sizes)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Export 'end of system' information</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Export 'end of page' information</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>This is a retrieved file.
You should probably save it with a new name and compare it to the original source ZUZ file.
Go ahead and Save?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Use PPC Scanner Drivers</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Browse</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Music Device</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Music Effect</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show Editor</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Hide Editor</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show Parameters</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Hide Parameters</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Format Converter</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Effect</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>ZUZ-PDF</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>ZUZ to PDF conversion</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>None</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>CutePDF</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>PDF995</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>PDFCreator</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Other</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Driver for 'Save as PDF' option</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Printer name for 'other':</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Choose</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Click here to install CutePDF</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Click here to install PDF995</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Click here to install PDFCreator</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>CD Writer</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show message if file already on list</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show message if file corrupted</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ask before converting ZUZ to AIFF</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Printing and MusicXML output</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Center music on page</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Select Scanner Driver</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>&lt;default&gt;</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Scanner not found</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Please make sure that scanner driver is installed.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Delete entire part</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Are you sure you want to permanently remove this part from the score?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Display units</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Zoom calibration</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Score colors</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Palettes' options</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>System Manager and Part Linking</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Channel colors</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Channel %2u</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Karaoke settings</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Colors</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Background</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Current lyric</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Lyric text</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Options</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show dashes and underlines</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Scroll ball</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Scroll lyrics</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ball color:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>For light background</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>For dark background</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>cm</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Page units</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Please measure the line above and provide its length in the box below.
This will make the score appear on the screen with the same size as on the printed paper.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Default color</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Error</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>1st voice</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>2nd voice</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>3rd voice</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>4th voice</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Hidden symbol</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>1st hidden voice</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>2nd hidden voice</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>3rd hidden voice</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>4th hidden voice</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Selected</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Highlighted</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>ZUZ page background</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Recycle</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>ask for applying changes</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>apply changes</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>discard changes</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>When any 'prev' or 'next' button is selected</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show warning when data can be lost</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show paste options dialog before pasting</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show notification for hidden symbols</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Highlighted Vert. Event</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Image page background</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Score editing</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show active staff</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Selected measure</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show margins</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Margins</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Warn while trying to move voice from one part to another</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Starting program</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show Task Window on Start</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Removing visibility of a staff will result in loss of notation information.
Do you want to remove visibility of this staff?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Turn accidentals:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Mordent accidental:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Default page type</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Default page orientation</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Printing</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Print colors</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Activate Smart Palettes</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Integrate with an external notation program</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tabulature</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Print note values</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>TAB Number Timer (in sec.)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Adding Part to Super System</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Click to select a part in the list that will be adjacent to the
newly-added system. Choose Insert Above or Insert Below.
Click on OK to apply and close the window.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Chord symbols</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Score symbols</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Systems</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Part names</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show part names:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Names and abbreviations</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Names only</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Part numbers</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Don't show</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Abbreviations only</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Measure numbers</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Number first measure</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Starting number</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Every staff</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Every measure</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Appearance</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Playback</source>
      <translation>Wiedergabe</translation>
    </message>
    <message>
      <source>On the Beat (Accaciatura)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Before the Beat</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Sound grace notes:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show clefs</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>in all systems.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>in first system only.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Abbreviate only 1st system</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Chord name</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Font</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Triplet</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Overlap mode</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Overlap notes</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Text symbols</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Multimeasure rests</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Coda markings</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Font name:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Bold</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Italic</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Underline</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Size (in %)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Document Preferences</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Program Preferences</source>
      <translation>Programmeinstellungen</translation>
    </message>
    <message>
      <source>Expression</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Page numbers</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>All pages</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Without first page</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Middle</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Left</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Right</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Inside</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Outside</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Vertical position:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Horizontal position:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Top</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Bottom</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Lyric Appearance</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show and Print</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Don't show or print</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Cross-staff voicing</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Line style:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Solid</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Dotted</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show 'Save as' dialog after recognition</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show summary after recognition</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Editing</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Minimize reformating</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Removing a barline at the end of a system will cause notes to scroll to next system.

NOTE:
If a change-of-key or time signature was missed at the end of a system,
first insert the signature at the end of the system. Then delete the last barline.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Quarter</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Eighth</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Sixteenth</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Smallest</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Smaller</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Medium</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Larger</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Largest</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ball frequency</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Text size</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Display Rhythmic Errors</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Launch Zivez Iraze after Recognition</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Suggest Auto-tuplets</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show chord names only (no frets)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Octavas</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Chord Symbol Font</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Color</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Chord name and fretboard</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Fretboard only</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Chord name only</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Chord Symbol Appearance:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Guitar chords scale (in %)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Long tonality chord names</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Flat</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Beamed</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Round</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Triplet Angle</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Numbers</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Letters</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Symbol type:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>From global properties</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Basic Texts</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Title:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Composer:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Lyric:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Part Names:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Inside Bracket</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Set beginning page number:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>%1!
Congratulations!</source>
      <translation>%1!
Herzlichen Glückwunsch!</translation>
    </message>
    <message>
      <source>One or more voicelines exceed number of beats in time signature. Check original for mis-recognized notes and/or rests. Recheck time signature.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Incomplete measure in one or more voicelines. Check original for missing notes and/or rests. Recheck time signature.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Error check has been finished.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Resume</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The destination file is selected for recognition and cannot be overwritten.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>&amp;Continue</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>&amp;Re-Recognize</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Instruments</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The file is not a NIFF file.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The NIFF file is damaged.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>This NIFF version is not supported.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The NIFF file holds no score.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Not enough memory to import the NIFF file.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The NIFF file cannot be opened.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The NIFF file holds an unknown chunk. The rest of the file is skipped.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The NIFF import failed.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>File information</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>File name:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>File size:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>%u bytes</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>NIFF version:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Program type:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Standard units:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Absolute units:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Inches</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Centimeters</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Points</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Copyright:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Pages:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Systems:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Parts:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Staves:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Page-layout program</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Notation program</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Other program</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Unknown</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>External Notation Files (*.*)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Created by:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Create a new Tonvia document
New</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Open an existing document
Open</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Close the active document
Close</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Save the active document
Save</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Save the active document with a new name
Save As</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change the printing options
Page Setup</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Change the printer and printing options
Print Setup</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Print the active document
Print</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Save copy as</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>New frame</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Open this document</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Erase the selection
Erase</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Erase everything
Erase All</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Copy the selection and put it on the Clipboard
Copy</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Cut the selection and put it on the Clipboard
Cut</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Find the specified text
Find</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Insert Clipboard contents
Paste</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Replace with Clipboard contents
Paste</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Repeat the last action
Repeat</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Replace specific text with different text
Replace</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Select the entire document
Select All</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Undo the last action
Undo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Redo the previously undone action
Redo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Open another window for the active document
New Window</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Arrange icons at the bottom of the window
Arrange Icons</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Arrange windows so they overlap
Cascade Windows</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Arrange windows as non-overlapping tiles
Tile Windows</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Display program information, version number and copyright
About</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Quit the application; prompts to save documents
Exit</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show or hide the main toolbar
Toggle main toolbar</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Show or hide the status bar
Toggle StatusBar</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>untitled</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The file is unnamed</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Apply this velocity range to all Hairpins?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Start:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ending:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Hairpin Properties</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Apply this velocity range to all crescendos?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Apply this velocity range to all decrescendos?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Crescendo Properties</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Decrescendo Properties</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tempo:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tempo Marking Properties</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Apply this tempo setting to all tempo markings of this type? </source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Dynamic Marking Properties</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Apply this volume to all dynamic markings of this type?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Volume</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Apply this tempo range to all tempo markings of this type? </source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Accelerando Properties</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Descelerando Properties</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Please enter name for new style.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Style exist!
Overwrite previous style definition?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>There aren't drum events in selected region. Please correct your selection.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Numbers of barlines in systems aren't equal or there are no barlines. 
Please check barlines before merging.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Extend duration:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Slur Properties</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Apply extended duration (legato) to all slurs?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Drums</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Structure analize</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Light leaking into the margins of scanned music and brackets that are cut off are the most likely causes of systems that are incorrectly joined or split. Press 'Open Image Editor' to locate and fix these causes. Select 'Open Super System' to view detailed information about the largest system found.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>There was an error found when converting to PDF.

 Please install PDFCreator from Tonvia directory.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Some staves cannot be exported and have been left out.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Some instruments are unknown to the other program and have been exported as piano.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Arrange Error</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Measures</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Beats</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Style</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Drum pattern</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Undo %i actions</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Redo %i actions</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Undo 1 action</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Redo 1 action</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Lock to Time Signature:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Lock to Time Signature</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Play all measures as written</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Time Signature</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>1 line</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>%i lines</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Swing</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Swing pairs of beamed notes</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Randomizer</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Modify start time and velocity randomly</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Start time:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Velocity:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>%1 was not found.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>%1 could not be saved.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Save changes to %1?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Failed to create an empty document.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The command could not be carried out.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Please enter an integer</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Please enter an real value</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Please enter an integer between %d and %d.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Please enter an real value beetween %1 and %2</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Please enter text shorter than %1 characters</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Please enter an integer of 0 or more</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The file %1 has an unexpected format.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>%1
Cannot find this file.
Verify that the correct path and file name are given.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>There is not enough space on the disk for %1.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>%1 cannot be read: access is denied.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>%1 cannot be written: it is read-only, or access is denied.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>No error</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Generic error occured</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>File was not found</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Bad file path</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Too many files are opened</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Access denied</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The file is invalid</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Unknown error</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The directory is full</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Seek failed</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>A hardware input/output error</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>A sharing violation occured</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>A locking violation occured</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The disk is full</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The end of file occured</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Changing font styles and sizes of chord symbols
 Chord symbols fonts</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>You are using Windows Image Acquisition (WIA) device.
Selected rectangle can be different from scanned.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Settings
DirManual
</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Can't connect to MIDI device. 
Please check cable connections and Midi devices... settings in Tonvia.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Please fill in required fields.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ritenuto Properties</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Staccato</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tenuto</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Fermata</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Accents</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Shorten note duration of associated note.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Do not shorten note duration.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Apply these setting to all staccatos.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Lengthen note duration of associated note.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Do not lengthen note duration.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Apply these setting to all tenutos.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Reduce tempo for the duration of this note’s value.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Do not reduce tempo.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Apply these setting to all fermatas.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Increase velocity of associated note.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Do not increase velocity.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Apply these setting to all accents.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Preview</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Number of Systems Found = %i system(s) found on %i pages<byte value="xd" />
      </source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Largest System Found = %i part(s) found in 1 system on Page %i<byte value="xd" />
      </source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Largest System Found = %i part(s) found in %i systems<byte value="xd" />
      </source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Smallest System Found = %i part(s) found in 1 system on Page %i<byte value="xd" />
      </source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Smallest System Found = %i part(s) found in %i systems<byte value="xd" />
      </source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Percussion</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>It appears you are trying to recognize an image in unsupported format.
Please convert the image to grayscale TIFF and try again.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>This appears to be a drum pattern.
Do you want to add it to your drum library?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>PDF to Tiff conversion failed.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>NIFF Export</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Save the score as a NIFF file to open it in another notation program.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Export</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Error Check</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Don't show this window again</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Cannot open image. Note, that only black &amp; white or greyscale images can be opened.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Please Wait...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Cannot open image. Tonvia does not support compressed bitmap files.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Cannot save grey image as a TIFF CCITT G4 file. Please select other file format.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Cannot save multi-page image as a bitmap file. Please select other file format.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Text style exists</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Text style named %s already exists in library. Do you want to overwrite the old style with the new one?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>%s has been successfully added to text styles library and can be imported to each ZUZ document.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ossia</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ossia (top)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Ossia (bottom)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Saving playback as WAVE...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Saving playback as AIFF...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Do you want to open all converted pages in Tonvia's Image Editor before recognizing them?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Do not show this option anymore</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Open in Image Editor</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>REMINDER: You can always open and edit images before Recognition by going to FILE &gt; OPEN and selecting 'Image files'.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Edit tempo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Can't load file Dictionary.dic</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Auto-Spacing
Auto-Spacing</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Auto-Beaming
Auto-Beaming</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Back to default</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Settings
INIVersion
0</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Halvorn</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Settings
WindowRect
0</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>ControlBars\ToolBar</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>ControlBars
Palettes
0</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Toolbars
ToolbarRectMain
0</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Toolbars
ToolbarRectImage
0</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Toolbars
ToolbarRectRIR
0</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Settings
Application
0</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Settings
ZUZDocument
0</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Add New Page</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Facing Pages</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Horizontal Paging</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Vertical Paging</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Long View</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Part %i</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Prt%i</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>To create a new drum accompaniment style:
1) Build your new rhythmic pattern here (Pay attention to the time signature).
2) Push "Open Map" to reassign drum sounds. Hit spacebar to test. Push "Save Pattern" when done.
3) Give your new pattern a name in the "Name" field. Push "Generate" to save.

You will then be able to select it from the Automatic Drum Pattern Library.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Unnamed.zuz</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Scan Score</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Image Recognition</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Image Editor</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Open Recent Score</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Browse for Score</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>New Score</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>MIDI to Score</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Open MIDI file</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tonvia Sample Files</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Open Recent File</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Open Tonvia File</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Open MIDI File</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Apply auto spacing in selected measures
Apply auto spacing</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Apply auto beaming in selected measures
Apply auto beaming</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Scanning failed or canceled.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>File</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>File corrupted or format not supported</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Error during accessing to the file</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Error during reading from the file</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Mono</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Stereo</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Choose folder to load files from</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>This is not a valid audio file</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Music Files (*.wav;*.mp3;*.aif)|*.wav;*.mp3;*.aif;*.aiff|WAV Files (*.wav)|*.wav|AIFF Files (*.aif)|*.aif;*.aiff|MP3 Files (*.mp3)|*.mp3||</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Wave</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Info</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Settings</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Information</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Exclamation</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Audio CD Writer</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Writer:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Disc:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>No disc</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>CD-R</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>CD-RW</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>DVD-R</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>DVD+R</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>DVD-RW</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>DVD+RW</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Unknown disc</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The disc is not blank.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The disc cannot be written.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Please insert a blank disc into the writer.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Free space:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Total time:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>%d:%02d of %d:%02d minutes used</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The tracks do not fit on the disc.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Burn</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Erase</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Eject</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Write the tracks to the disc
Burn</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Erase the rewritable disc
Erase</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Preparing tracks...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Converting %s to WAVE...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Writing track %d of %d...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Closing the disc...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Erasing the disc...</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The audio CD has been written.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The disc has been erased.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Writing the disc failed.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Erasing the disc failed.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Writing was canceled.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Erase all data on the disc?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The writer is busy.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The buffer ran empty while writing.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Write speed:</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Maximum</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Test write only</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Eject the disc when done</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Add files</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Remove file</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Move up</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Move down</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Track</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Length</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Converting MIDI files to CD tracks</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The file %s cannot be converted.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>The converter library is missing or damaged.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>DirectX 8.0 or later is needed to convert MIDI files.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Quick erase</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Full erase</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Question</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Please wait while the disc is written.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Do you want to write another copy?</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tonvia 64 User Guide</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Would you like to open the Tonvia 64 User Guide now?<byte value="xd" />
You can always access it from the HELP menu later.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Keep Playback Console open</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Slurs (Legatos)</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Symbol Selection
Symbol Selection</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Save as MP3
Save as MP3</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Tempo rubato properties</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>MP3 Export</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source> Rehearsal Marks</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>This is a folder, not a file.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>Document {document} is already open.</source>
      <translation type="unfinished" />
    </message>
    <message>
      <source>&amp;Acquire...</source>
      <translation>&amp;Einlesen...</translation>
    </message>
    <message>
      <source>&amp;Copy</source>
      <translation>&amp;Kopieren</translation>
    </message>
    <message>
      <source>&amp;Delete</source>
      <translation>&amp;Löschen</translation>
    </message>
    <message>
      <source>&amp;Edit</source>
      <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
      <source>&amp;File</source>
      <translation>&amp;Datei</translation>
    </message>
    <message>
      <source>&amp;Help</source>
      <translation>&amp;Hilfe</translation>
    </message>
    <message>
      <source>&amp;New</source>
      <translation>&amp;Neu</translation>
    </message>
    <message>
      <source>&amp;Open...</source>
      <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
      <source>&amp;Options</source>
      <translation>&amp;Optionen</translation>
    </message>
    <message>
      <source>&amp;Page Setup...</source>
      <translation>Seite &amp;einrichten...</translation>
    </message>
    <message>
      <source>&amp;Paste</source>
      <translation>&amp;Einfügen</translation>
    </message>
    <message>
      <source>&amp;Print...</source>
      <translation>&amp;Drucken...</translation>
    </message>
    <message>
      <source>&amp;Recognize...</source>
      <translation>&amp;Erkennen...</translation>
    </message>
    <message>
      <source>&amp;Redo</source>
      <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
      <source>&amp;Save</source>
      <translation>&amp;Speichern</translation>
    </message>
    <message>
      <source>&amp;Scan Music</source>
      <translation>Noten &amp;scannen</translation>
    </message>
    <message>
      <source>&amp;Select Scanner...</source>
      <translation>Scanner &amp;auswählen...</translation>
    </message>
    <message>
      <source>&amp;Special</source>
      <translation>&amp;Spezial</translation>
    </message>
    <message>
      <source>&amp;Undo</source>
      <translation>&amp;Rückgängig</translation>
    </message>
    <message>
      <source>&amp;View</source>
      <translation>&amp;Ansicht</translation>
    </message>
    <message>
      <source>&amp;Window</source>
      <translation>&amp;Fenster</translation>
    </message>
    <message>
      <source>&amp;Zoom</source>
      <translation>&amp;Zoom</translation>
    </message>
    <message>
      <source>Check for &amp;Updates...</source>
      <translation>Nach &amp;Updates suchen...</translation>
    </message>
    <message>
      <source>Cu&amp;t</source>
      <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
      <source>Getting started</source>
      <translation>Erste Schritte</translation>
    </message>
    <message>
      <source>Index</source>
      <translation>Index</translation>
    </message>
    <message>
      <source>Jukebox...</source>
      <translation>Jukebox...</translation>
    </message>
    <message>
      <source>Keyboard shortcuts</source>
      <translation>Tastenkürzel</translation>
    </message>
    <message>
      <source>MIDI Panic</source>
      <translation>MIDI-Panik</translation>
    </message>
    <message>
      <source>New &amp;MIDI</source>
      <translation>Neue &amp;MIDI-Datei</translation>
    </message>
    <message>
      <source>New E&amp;NF...</source>
      <translation>Neue E&amp;NF...</translation>
    </message>
    <message>
      <source>Playback &amp;Setup...</source>
      <translation>Wiedergabe-&amp;Einstellungen...</translation>
    </message>
    <message>
      <source>Print Preview</source>
      <translation>Druckvorschau</translation>
    </message>
    <message>
      <source>Program Preferences...</source>
      <translation>Programmeinstellungen...</translation>
    </message>
    <message>
      <source>Quit Tonvia 64</source>
      <translation>Tonvia 64 beenden</translation>
    </message>
    <message>
      <source>Recent ZUZ Files</source>
      <translation>Zuletzt geöffnete ZUZ-Dateien</translation>
    </message>
    <message>
      <source>Reset to Factory Settings...</source>
      <translation>Auf Werkseinstellungen zurücksetzen...</translation>
    </message>
    <message>
      <source>Revert to Factory Settings...</source>
      <translation>Auf Werkseinstellungen zurücksetzen...</translation>
    </message>
    <message>
      <source>Save &amp;As...</source>
      <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
      <source>Save as MP3...</source>
      <translation>Als MP3 speichern...</translation>
    </message>
    <message>
      <source>Save as MusicXML...</source>
      <translation>Als MusicXML speichern...</translation>
    </message>
    <message>
      <source>Save as PDF...</source>
      <translation>Als PDF speichern...</translation>
    </message>
    <message>
      <source>Search by keyword</source>
      <translation>Suche nach Stichwort</translation>
    </message>
    <message>
      <source>Select &amp;All</source>
      <translation>&amp;Alles auswählen</translation>
    </message>
    <message>
      <source>Table of Contents</source>
      <translation>Inhaltsverzeichnis</translation>
    </message>
    <message>
      <source>Task Window...</source>
      <translation>Aufgabenfenster...</translation>
    </message>
    <message>
      <source>Tonvia Online Help</source>
      <translation>Tonvia-Onlinehilfe</translation>
    </message>
  </context>
</TS>