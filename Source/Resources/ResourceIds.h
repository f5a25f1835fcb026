#pragma once
// The ids of the string table and of the palette tools that code refers to
// by name; each id is named here and nowhere else.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

// Undo-step names.
constexpr UINT IDS_SHOW_HIDE_MEASURE = 44000;
constexpr UINT IDS_DELETE_SYMBOL = 44040;
constexpr UINT IDS_CHANGE_ARTICULATION = 44041;
constexpr UINT IDS_DELETE_ARTICULATION = 44042;
constexpr UINT IDS_DELETE_VERTICAL_EVENT = 44044;
constexpr UINT IDS_DELETE_NOTEHEAD = 44045;
constexpr UINT IDS_INSERT_ACCIDENTAL = 44046;
constexpr UINT IDS_DELETE_REST = 44047;
constexpr UINT IDS_DELETE_NOTE = 44048;
constexpr UINT IDS_INSERT_TIE = 44050;
constexpr UINT IDS_DELETE_TIE = 44052;
constexpr UINT IDS_DELETE_LEGATO = 44055;
constexpr UINT IDS_CHANGE_TIME_SIGNATURE = 44068;
constexpr UINT IDS_CHANGE_KEY_SIGNATURE = 44069;
constexpr UINT IDS_DELETE_CLEF = 44071;
constexpr UINT IDS_DELETE_TRILL = 44077;
constexpr UINT IDS_CHANGE_TRILL_ACCIDENTAL = 44078;
constexpr UINT IDS_DELETE_TUPLET = 44082;
constexpr UINT IDS_INSERT_JUMP_SYMBOL = 44083;
constexpr UINT IDS_DELETE_JUMP_SYMBOL = 44084;
constexpr UINT IDS_CHANGE_DOTS = 44085;
constexpr UINT IDS_SET_DEFAULT_TEMPO = 44098;
constexpr UINT IDS_SLUR_PROPERTIES = 44105;
constexpr UINT IDS_TRILL_PROPERTIES = 44107;
constexpr UINT IDS_CHANGE_CHUNK_VISIBILITY = 44115;
constexpr UINT IDS_DELETE_ARPEGGIO = 44119;
constexpr UINT IDS_INSERT_PART = 44121;
constexpr UINT IDS_SET_LYRIC = 44129;
constexpr UINT IDS_ADD_MIDI_SYSTEM = 44174;
constexpr UINT IDS_DELETE_EXPRESSION = 44191;

// Messages.
constexpr UINT IDS_RELOAD_MODIFIED_DOCUMENT = 26;   // "%1": the document's title
constexpr UINT IDS_INCORRECT_FILE_VERSION = 35;
constexpr UINT IDS_RETRIEVE_AUTOSAVE = 36;   // "%s": the program's title
constexpr UINT IDS_CRITICAL_ERROR = 1176;
constexpr UINT IDS_LAUNCH_CONGRATULATIONS = 57349;   // "%1": the launch count
constexpr UINT IDS_FILE_CORRUPTED = 162;
constexpr UINT IDS_LOADING_FILE = 262;
constexpr UINT IDS_UNNAMED_FILE = 61446;
constexpr UINT IDS_MERGE_BARLINES_DIFFER = 61471;   // lines to merge differ in barlines
constexpr UINT IDS_FILE_ERROR_BASE = 61856;   // + cause: the cause's text
constexpr UINT AFX_IDP_FAILED_TO_OPEN_DOC = 61697;
constexpr UINT AFX_IDP_FAILED_TO_SAVE_DOC = 61698;
constexpr UINT AFX_IDP_ASK_TO_SAVE = 61699;
constexpr UINT AFX_IDP_FAILED_TO_CREATE_DOC = 61700;
constexpr UINT AFX_IDP_INTERNAL_FAILURE = 61704;
constexpr UINT AFX_IDP_COMMAND_FAILURE = 61705;
constexpr UINT AFX_IDP_PARSE_INT = 61712;
constexpr UINT AFX_IDP_PARSE_REAL = 61713;
constexpr UINT AFX_IDP_PARSE_INT_RANGE = 61714;   // the bounds as two %d
constexpr UINT AFX_IDP_PARSE_STRING_SIZE = 61716;   // the maximum as %1
constexpr UINT AFX_IDP_PARSE_UINT = 61719;
constexpr UINT AFX_IDP_FAILED_INVALID_FORMAT = 61728;
constexpr UINT AFX_IDP_FAILED_INVALID_PATH = 61729;
constexpr UINT AFX_IDP_FAILED_DISK_FULL = 61730;
constexpr UINT AFX_IDP_FAILED_ACCESS_READ = 61731;
constexpr UINT AFX_IDP_FAILED_ACCESS_WRITE = 61732;

// Names and labels.
constexpr UINT IDS_TEXT_STYLE_DEFAULT = 24580;   // the standard text styles
constexpr UINT IDS_TEXT_STYLE_LYRIC = 24581;
constexpr UINT IDS_PAPER_A4 = 24700;
constexpr UINT IDS_PAPER_LETTER = 24701;
constexpr UINT IDS_PAPER_LEGAL = 24702;
constexpr UINT IDS_NEW_INSTRUMENT_TEMPLATE = 24737;   // the name a new template gets
constexpr UINT IDS_MIDI_PART_NUMBER = 24758;              // a MIDI part's short title, unnamed
constexpr UINT IDS_MIDI_PART_NUMBER_NAME = 24759;
constexpr UINT IDS_MIDI_PART_LONG_NUMBER = 24760;         // its long title, unnamed
constexpr UINT IDS_MIDI_PART_LONG_NUMBER_NAME = 24761;
constexpr UINT IDS_TEXT_STYLE_COMPOSER = 33208;
constexpr UINT IDS_TEXT_STYLE_TITLE = 33209;
constexpr UINT IDS_TEXT_STYLE_PART_NAMES = 33210;
constexpr UINT IDS_PORTRAIT = 46005;
constexpr UINT IDS_LANDSCAPE = 46006;
constexpr UINT IDS_DEFAULT_PAGE_NAME = 46028;   // + name kind
constexpr UINT AFX_IDS_SAVEFILE = 61441;
constexpr UINT AFX_IDS_UNTITLED = 61443;
constexpr UINT AFX_IDS_SAVEFILECOPY = 61444;
constexpr UINT IDS_PROGRAM_PREFERENCES = 54017;   // the caption of the program's settings
constexpr UINT IDS_SAMPLE_FILES_FOLDER = 63539;
constexpr UINT IDS_OSSIA_TOP = 63065;      // the name of an ossia staff above
constexpr UINT IDS_OSSIA_BOTTOM = 63066;   // the name of an ossia staff below
constexpr UINT IDS_GENERALUSER_GS = 64752;   // a SoundFont's name, never translated

// MIDI and instrument names: indexed blocks and their fallbacks.
constexpr UINT IDS_SYSTEM_STATUS_OTHER = 20496;   // a system status without a name of its own
constexpr UINT IDS_META_TYPE_OTHER = 20521;       // a meta type without a name of its own
constexpr UINT IDS_KEY_SIGNATURE_BASE = 20530;    // + sharps, flats counted negative
constexpr UINT IDS_CONTROLLER_NAME_BASE = 20580;  // + controller number
constexpr UINT IDS_NAMING_SCHEME_BASE = 20756;    // + scheme below 5, + scheme - 1 above it
constexpr UINT IDS_GM_PROGRAM_BASE = 22001;       // + program
constexpr UINT IDS_MT32_PROGRAM_BASE = 22129;     // + program
constexpr UINT IDS_PERCUSSION_KEY_BASE = 22266;   // + key, keys 35 to 81
constexpr UINT IDS_CONTROLLER_CHOICE_BASE = 33000;   // + controller number, 1 to 127
constexpr UINT IDS_CONTROLLER_CHOICE_VELOCITY = 33128;
constexpr UINT IDS_CONTROLLER_CHOICE_TEMPO = 33129;

// The automatic-tuplet question and its words.
constexpr UINT IDS_AUTO_TUPLET_QUESTION = 25100;
constexpr UINT IDS_DURATION_WORD_BASE = 25101;   // + duration, from the double whole note on
constexpr UINT IDS_NOTE = 25110;
constexpr UINT IDS_NOTES = 25111;
constexpr UINT IDS_REST = 25112;
constexpr UINT IDS_RESTS = 25113;
constexpr UINT IDS_DOTTED = 25114;
constexpr UINT IDS_TUPLET_NAME_BASE = 25113;   // + notes of the tuplet, 2 to 15
constexpr UINT IDS_AND = 25129;

// Palette tools.
constexpr int TOOL_NOTE_BREVE = 16400;
constexpr int TOOL_NOTE_QUARTER = 16403;
constexpr int TOOL_NOTE_EIGHTH = 16404;
constexpr int TOOL_NOTE_32ND = 16406;
constexpr int TOOL_NOTE_128TH = 16408;
constexpr int TOOL_CLUSTER = 16409;
constexpr int TOOL_RIGHT_BEAM = 16410;
constexpr int TOOL_MIDDLE_BEAM = 16411;
constexpr int TOOL_LEFT_BEAM = 16412;
constexpr int TOOL_MULTIPLE_TIE = 16415;
constexpr int TOOL_DOT = 16432;
constexpr int TOOL_DOUBLE_DOT = 16433;
constexpr int TOOL_STACCATO = 16434;   // first articulation; to the tremolo strokes
constexpr int TOOL_TENUTO = 16435;
constexpr int TOOL_ACCENT = 16437;
constexpr int TOOL_SOFT_ACCENT = 16438;
constexpr int TOOL_FERMATA = 16439;
constexpr int TOOL_MORDENT = 16441;
constexpr int TOOL_INVERTED_MORDENT = 16442;
constexpr int TOOL_TREMOLO_1 = 16443;   // one tool per stroke count
constexpr int TOOL_TREMOLO_4 = 16446;
constexpr int TOOL_SFORZATO = 16516;
constexpr int TOOL_SFORZANDO = 16517;
constexpr int TOOL_OTTAVA_ALTO = 16546;
constexpr int TOOL_TURN = 16548;
constexpr int TOOL_DOWN_BOW = 16549;
constexpr int TOOL_UP_BOW = 16550;
constexpr int TOOL_TWO_NOTE_TREMOLO_1 = 16564;   // one tool per stroke count
constexpr int TOOL_TWO_NOTE_TREMOLO_4 = 16567;
constexpr int TOOL_ACCIACCATURA = 16574;
constexpr int TOOL_APPOGGIATURA = 16575;
constexpr int TOOL_REST_BREVE = 16422;
constexpr int TOOL_REST_128TH = 16430;
constexpr int TOOL_SHARP = 16416;
constexpr int TOOL_FLAT = 16418;
constexpr int TOOL_NATURAL = 16420;
constexpr int TOOL_TIE = 16414;
constexpr int TOOL_LEGATO = 16436;
constexpr int TOOL_TRILL = 16440;
constexpr int TOOL_TREBLE_CLEF = 16447;   // first clef; to bass octave down in kind order
constexpr int TOOL_BASS_CLEF = 16448;
constexpr int TOOL_MEZZO_SOPRANO_CLEF = 16449;
constexpr int TOOL_ALTO_CLEF = 16450;
constexpr int TOOL_TENOR_CLEF = 16451;
constexpr int TOOL_TREBLE_OCTAVE_UP_CLEF = 16452;
constexpr int TOOL_TREBLE_OCTAVE_DOWN_CLEF = 16453;
constexpr int TOOL_BASS_OCTAVE_UP_CLEF = 16454;
constexpr int TOOL_BASS_OCTAVE_DOWN_CLEF = 16455;
constexpr int TOOL_BARLINE = 16456;
constexpr int TOOL_DOUBLE_BARLINE = 16457;
constexpr int TOOL_ENDING_BARLINE = 16458;
constexpr int TOOL_LEFT_REPEAT = 16459;
constexpr int TOOL_RIGHT_REPEAT = 16460;
constexpr int TOOL_DOUBLE_REPEAT = 16461;
constexpr int TOOL_DA_CAPO_AL_CODA = 16462;   // first jump
constexpr int TOOL_DA_CAPO_AL_FINE = 16463;
constexpr int TOOL_DAL_SEGNO_AL_CODA = 16464;
constexpr int TOOL_DA_CAPO_AL_SEGNO = 16465;
constexpr int TOOL_FINE = 16466;
constexpr int TOOL_SEGNO = 16467;
constexpr int TOOL_ENDING_START = 16468;
constexpr int TOOL_ENDING_STOP = 16469;
constexpr int TOOL_DAL_SEGNO_AL_FINE = 16470;
constexpr int TOOL_CODA = 16471;
constexpr int TOOL_TO_CODA = 16472;   // the last of the barline and jump tools
constexpr int TOOL_REPEAT_LAST_MEASURE = 16473;
constexpr int TOOL_COMMON_TIME = 16474;   // first meter
constexpr int TOOL_CUT_TIME = 16475;
constexpr int TOOL_METER_2_2 = 16476;
constexpr int TOOL_METER_2_4 = 16477;
constexpr int TOOL_METER_3_4 = 16478;
constexpr int TOOL_METER_4_4 = 16479;
constexpr int TOOL_METER_3_8 = 16480;
constexpr int TOOL_METER_6_8 = 16481;   // the last of the fixed meters
constexpr int TOOL_C_MAJOR = 16482;   // first key; then 7 sharps, then 7 flats
constexpr int TOOL_C_FLAT_MAJOR = 16496;
constexpr int TOOL_OTHER_METER = 16497;
constexpr int TOOL_DUPLET = 16498;   // the standard ratios, to the sextuplet
constexpr int TOOL_TRIPLET = 16499;
constexpr int TOOL_QUADRUPLET = 16500;
constexpr int TOOL_QUINTUPLET = 16501;
constexpr int TOOL_SEXTUPLET = 16502;
constexpr int TOOL_CUSTOM_RHYTHMIC_GROUP = 16503;
constexpr int TOOL_LAST_DYNAMICS_LINE = 16507;   // 16504 .. 16507: crescendo and decrescendo lines
constexpr int TOOL_SEPTUPLET = 16561;
constexpr int TOOL_RITENUTO = 16526;
constexpr int TOOL_ACCELERANDO = 16527;
constexpr int TOOL_LYRIC = 16530;
constexpr int TOOL_BREATH = 16551;
constexpr int TOOL_DECELERANDO = 16552;
constexpr int TOOL_ARPEGGIO = 16556;
constexpr int TOOL_PERCUSSION_CLEF = 16553;
constexpr int TOOL_DA_CAPO = 16559;
constexpr int TOOL_DAL_SEGNO = 16560;
constexpr int TOOL_EXPRESSION = 16563;
constexpr int TOOL_SOPRANO_CLEF = 16578;

} // namespace tv
