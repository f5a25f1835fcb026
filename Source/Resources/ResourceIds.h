#pragma once
// The ids of the string table and of the palette tools that code refers to
// by name; each id is named here and nowhere else.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

// Undo-step names.
constexpr UINT IDS_EDIT_NOTE_MIDI_PITCH = 137;
constexpr UINT IDS_PAGE_SETTINGS = 44135;
constexpr UINT IDS_SHOW_HIDE_MEASURE = 44000;
constexpr UINT IDS_ADD_NOTEHEAD = 44007;
constexpr UINT IDS_INSERT_NOTE = 44009;
constexpr UINT IDS_INSERT_REST = 44013;
constexpr UINT IDS_INSERT_BARLINE = 44012;
constexpr UINT IDS_INSERT_PPPP_DYNAMICS = 44017;
constexpr UINT IDS_INSERT_PPP_DYNAMICS = 44018;
constexpr UINT IDS_INSERT_PP_DYNAMICS = 44019;
constexpr UINT IDS_INSERT_P_DYNAMICS = 44020;
constexpr UINT IDS_INSERT_MP_DYNAMICS = 44021;
constexpr UINT IDS_INSERT_FP_DYNAMICS = 44022;
constexpr UINT IDS_INSERT_MF_DYNAMICS = 44023;
constexpr UINT IDS_INSERT_F_DYNAMICS = 44024;
constexpr UINT IDS_INSERT_FF_DYNAMICS = 44025;
constexpr UINT IDS_INSERT_FFF_DYNAMICS = 44026;
constexpr UINT IDS_INSERT_FFFF_DYNAMICS = 44027;
constexpr UINT IDS_INSERT_LENTO_TEMPO = 44028;
constexpr UINT IDS_INSERT_LARGO_TEMPO = 44029;
constexpr UINT IDS_INSERT_ADAGIO_TEMPO = 44030;
constexpr UINT IDS_INSERT_ANDANTE_TEMPO = 44031;
constexpr UINT IDS_INSERT_ALLEGRO_TEMPO = 44032;
constexpr UINT IDS_INSERT_ALLEGRETTO_TEMPO = 44033;
constexpr UINT IDS_INSERT_PRESTO_TEMPO = 44034;
constexpr UINT IDS_INSERT_PRESTISSIMO_TEMPO = 44035;
constexpr UINT IDS_INSERT_PEDAL_DOWN_MARK = 44036;
constexpr UINT IDS_INSERT_PEDAL_UP_MARK = 44037;
constexpr UINT IDS_INSERT_BREATH_MARK = 44038;
constexpr UINT IDS_INSERT_REHEARSAL_NUMBER = 44039;
constexpr UINT IDS_INSERT_GUITAR_CHORD = 44066;
constexpr UINT IDS_INSERT_OTTAVA_ALTO = 44072;
constexpr UINT IDS_INSERT_OTTAVA_BASO = 44074;
constexpr UINT IDS_INSERT_TEMPO_MARK = 44096;
constexpr UINT IDS_CHANGE_BARLINE = 44117;
constexpr UINT IDS_INSERT_ARPEGGIO = 44118;
constexpr UINT IDS_INSERT_ALT_REPEAT = 44122;
constexpr UINT IDS_INSERT_PEDAL = 44131;
constexpr UINT IDS_INSERT_FERMATA = 44162;
constexpr UINT IDS_INSERT_A_TEMPO_TEMPO = 44185;
constexpr UINT IDS_INSERT_EXPRESSION = 44189;
constexpr UINT IDS_CHANGE_EXPRESSION = 44190;
constexpr UINT IDS_DELETE_SYMBOL = 44040;
constexpr UINT IDS_CHANGE_ARTICULATION = 44041;
constexpr UINT IDS_DELETE_ARTICULATION = 44042;
constexpr UINT IDS_DELETE_VERTICAL_EVENT = 44044;
constexpr UINT IDS_DELETE_NOTEHEAD = 44045;
constexpr UINT IDS_INSERT_ACCIDENTAL = 44046;
constexpr UINT IDS_DELETE_REST = 44047;
constexpr UINT IDS_DELETE_NOTE = 44048;
constexpr UINT IDS_INSERT_TIE = 44050;
constexpr UINT IDS_INSERT_MULTIPLE_TIE = 44051;
constexpr UINT IDS_DELETE_TIE = 44052;
constexpr UINT IDS_DELETE_MULTIPLE_TIE = 44053;
constexpr UINT IDS_INSERT_LEGATO = 44054;
constexpr UINT IDS_DELETE_LEGATO = 44055;
constexpr UINT IDS_INSERT_RITENUTO = 44056;
constexpr UINT IDS_INSERT_ACCELERANDO = 44058;
constexpr UINT IDS_INSERT_DECELERANDO = 44060;
constexpr UINT IDS_INSERT_CRESCENDO = 44062;
constexpr UINT IDS_INSERT_DECRESCENDO = 44064;
constexpr UINT IDS_INSERT_TRILL = 44076;
constexpr UINT IDS_INSERT_TUPLET = 44081;
constexpr UINT IDS_DELETE_ACCELERANDO = 44059;
constexpr UINT IDS_DELETE_DECELERANDO = 44061;
constexpr UINT IDS_DELETE_CRESCENDO = 44063;
constexpr UINT IDS_DELETE_DECRESCENDO = 44065;
constexpr UINT IDS_CHANGE_TIME_SIGNATURE = 44068;
constexpr UINT IDS_CHANGE_KEY_SIGNATURE = 44069;
constexpr UINT IDS_INSERT_CLEF = 44070;
constexpr UINT IDS_DELETE_CLEF = 44071;
constexpr UINT IDS_DELETE_OTTAVA_ALTO = 44073;
constexpr UINT IDS_DELETE_OTTAVA_BASO = 44075;
constexpr UINT IDS_DELETE_TRILL = 44077;
constexpr UINT IDS_CHANGE_TRILL_ACCIDENTAL = 44078;
constexpr UINT IDS_INSERT_GLISSANDO = 44079;
constexpr UINT IDS_DELETE_GLISSANDO = 44080;
constexpr UINT IDS_DELETE_TUPLET = 44082;
constexpr UINT IDS_INSERT_JUMP_SYMBOL = 44083;
constexpr UINT IDS_DELETE_JUMP_SYMBOL = 44084;
constexpr UINT IDS_CHANGE_DOTS = 44085;
constexpr UINT IDS_INSERT_REPEAT_LAST_SYMBOL = 44086;
constexpr UINT IDS_INSERT_MULTI_MEASURE_REST = 44088;
constexpr UINT IDS_FLIP_SELECTED_STEMS = 44092;
constexpr UINT IDS_PASTE = 44093;
constexpr UINT IDS_REMOVE_USELESS_CLEFS = 44094;
constexpr UINT IDS_CHANGE_VOICE = 44095;
constexpr UINT IDS_REMOVE_TEMPO_MARK = 44097;
constexpr UINT IDS_SET_DEFAULT_TEMPO = 44098;
constexpr UINT IDS_MERGE_SYSTEMS = 44101;
constexpr UINT IDS_DYNAMICS_PROPERTIES = 44104;
constexpr UINT IDS_SLUR_PROPERTIES = 44105;
constexpr UINT IDS_CHANGE_BRACKETING = 44106;
constexpr UINT IDS_TRILL_PROPERTIES = 44107;
constexpr UINT IDS_ARPEGGIO_PROPERTIES = 44163;
constexpr UINT IDS_ACCELERANDO_PROPERTIES = 44108;
constexpr UINT IDS_DYNAMIC_SYMBOL_PROPERTIES = 44109;
constexpr UINT IDS_TEMPO_PROPERTIES = 44111;
constexpr UINT IDS_CHANGE_CHUNK_VISIBILITY = 44115;
constexpr UINT IDS_TEMPO_MARK_PROPERTIES = 44116;
constexpr UINT IDS_DELETE_ARPEGGIO = 44119;
constexpr UINT IDS_DELETE_GUITAR_CHORD = 44067;
constexpr UINT IDS_CHANGE_GUITAR_CHORD = 44188;
constexpr UINT IDS_DELETE_STAFF = 44004;
constexpr UINT IDS_CREATE_STAFF = 44112;
constexpr UINT IDS_SYSTEM_MANAGER_CHANGES = 44113;
constexpr UINT IDS_CHANGE_SCORE_VOICES = 44091;
constexpr UINT IDS_INSERT_PART = 44121;
constexpr UINT IDS_CHANGE_HEADER = 44103;
constexpr UINT IDS_ADD_EMPTY_PAGES = 44165;
constexpr UINT IDS_FORMAT_SCORE = 44166;
constexpr UINT IDS_TRANSPOSE = 44184;
constexpr UINT IDS_DELETE_PART = 44124;
constexpr UINT IDS_UNIFY_SCORE = 44157;
constexpr UINT IDS_EDIT_SHAPE_AND_POSITION = 44090;
constexpr UINT IDS_INSERT_TEXT = 44125;
constexpr UINT IDS_CHANGE_NOTE = 44158;
constexpr UINT IDS_CHANGE_REST = 44159;
constexpr UINT IDS_CHANGE_TEXT = 44126;
constexpr UINT IDS_DELETE_TEXT = 44127;
constexpr UINT IDS_SET_LYRIC = 44129;
constexpr UINT IDS_CHANGE_VELOCITY = 44130;
constexpr UINT IDS_DELETE_PEDAL = 44132;
constexpr UINT IDS_CHANGE_POSITION = 44134;
constexpr UINT IDS_CHANGE_MIDI_CHANNEL = 44140;
constexpr UINT IDS_MODE_MAJOR = 44141;
constexpr UINT IDS_MODE_MINOR = 44142;
constexpr UINT IDS_CHANGE_NOTE_VELOCITY = 44143;
constexpr UINT IDS_CHANGE_INSTRUMENT = 44144;
constexpr UINT IDS_CHANGE_STAFF_NAME = 44133;
constexpr UINT IDS_CHANGE_CHANNEL_PRESSURE = 44145;
constexpr UINT IDS_CHANGE_KEY_PRESSURE = 44146;
constexpr UINT IDS_CHANGE_CONTROLLER_VALUE = 44147;
constexpr UINT IDS_CHANGE_PITCH_BEND = 44148;
constexpr UINT IDS_CHANGE_MIDI_EVENT = 44149;
constexpr UINT IDS_CHANGE_SMPTE_OFFSET = 44150;
constexpr UINT IDS_CHANGE_NOTE_START_TIME = 44152;
constexpr UINT IDS_CHANGE_NOTE_DURATION = 44153;
constexpr UINT IDS_MOVE_NOTE_PITCH_TIME = 44154;
constexpr UINT IDS_CHANGE_DRUM_SET = 44160;
constexpr UINT IDS_ADD_MIDI_TRACK = 44170;
constexpr UINT IDS_REMOVE_MIDI_TRACK = 44171;
constexpr UINT IDS_ADD_MIDI_SYSTEM = 44174;
constexpr UINT IDS_ADD_MIDI_MEASURE = 44176;
constexpr UINT IDS_REMOVE_MIDI_MEASURE = 44177;
constexpr UINT IDS_INSERT_MIDI_EVENT = 44181;
constexpr UINT IDS_DELETE_MIDI_EVENT = 44182;
constexpr UINT IDS_CUT = 44183;
constexpr UINT IDS_ADD_NOTE_IN_MIDI_VIEW = 44186;
constexpr UINT IDS_DELETE_EXPRESSION = 44191;
constexpr UINT IDS_INSERT_TREMOLO = 44192;
constexpr UINT IDS_EDIT_TEMPO = 63503;
constexpr UINT IDS_TEMPO_RUBATO_PROPERTIES = 64753;
constexpr UINT IDS_INSERT_INSTRUMENT = 44179;
constexpr UINT IDS_DELETE_INSTRUMENT = 44180;

// Messages.
// A voice colour changed outside the colour mode Part/Color.
constexpr UINT IDS_VOICE_COLOR_PART_MODE_ONLY = 126;
constexpr UINT IDS_DO_NOT_DISPLAY_AGAIN = 124;
// The score structure's faults (1152 + code - 1), the item properties'
// sentences and the refused voice move.
constexpr UINT IDS_STRUCTURE_NO_PARENT = 1152;
constexpr UINT IDS_STRUCTURE_MIXED_VOICES = 1157;
constexpr UINT IDS_ITEM_DERIVED_FROM = 1158;
constexpr UINT IDS_ITEM_DERIVED_FROM_REMOVED = 1159;
constexpr UINT IDS_ITEM_NEW = 1160;
constexpr UINT IDS_ITEM_CHILD_OF = 1161;
constexpr UINT IDS_ITEM_NO_PARENT = 1162;
constexpr UINT IDS_ITEM_ORIGINAL = 1163;
constexpr UINT IDS_VOICE_MIXING_IMPOSSIBLE = 1164;
constexpr UINT IDS_RELOAD_MODIFIED_DOCUMENT = 26;   // "%1": the document's title
constexpr UINT IDS_INCORRECT_FILE_VERSION = 35;
constexpr UINT IDS_RETRIEVE_AUTOSAVE = 36;   // "%s": the program's title
constexpr UINT IDS_MIDI_OPEN_ERROR = 313;
constexpr UINT IDS_MIDI_FILE = 314;
constexpr UINT IDS_AT_POSITION = 315;   // "%X": a byte offset
constexpr UINT IDS_MIDI_WRONG_TRACK_HEADER = 310;
constexpr UINT IDS_MIDI_WRONG_STATUS = 311;
constexpr UINT IDS_MIDI_UNEXPECTED_END = 312;
constexpr UINT IDS_MIDI_TRACK_DROPPED = 316;
constexpr UINT IDS_MIDI_WRONG_META_LENGTH = 317;
constexpr UINT IDS_MIDI_WRONG_TIME_SIGNATURE = 318;
constexpr UINT IDS_MIDI_FILE_MISSING = 24668;
constexpr UINT IDS_NOT_MIDI_FILE = 24674;
constexpr UINT IDS_DONT_DISPLAY_AGAIN = 30;
constexpr UINT IDS_DONT_DISPLAY_INFORMATION_AGAIN = 124;
constexpr UINT IDS_CHANGES_NOT_APPLIED = 112;   // asked before a tool dialog steps away
constexpr UINT IDS_CHECK_ONE_STAFF = 167;       // a visibility apply without a checked staff
constexpr UINT IDS_NOTE_DATA_LOSS = 47;         // an apply that may lose notes
constexpr UINT IDS_ADDING_PART_CAPTION = 52049;
constexpr UINT IDS_ADDING_PART_NOTICE = 52050;
constexpr UINT IDS_MIDI_ARTICULATIONS_QUESTION = 303;
constexpr UINT IDS_REMOVE_ARTICULATIONS = 304;
constexpr UINT IDS_LEAVE_ARTICULATIONS = 305;
constexpr UINT IDS_RETRIEVED_FILE = 50036;
constexpr UINT IDS_CRITICAL_ERROR = 1176;
constexpr UINT IDS_LAUNCH_CONGRATULATIONS = 57349;   // "%1": the launch count
constexpr UINT IDS_FILE_CORRUPTED = 162;
constexpr UINT IDS_CANT_LOAD_RESOURCE = 160;   // the built-in chord library
constexpr UINT IDS_NOT_CHORD_LIBRARY = 161;    // a foreign or damaged chord library file
constexpr UINT IDS_LOADING_FILE = 262;
constexpr UINT IDS_UNNAMED_FILE = 61446;
constexpr UINT IDS_UNNAMED_ZUZ = 63527;
constexpr UINT IDS_MERGE_BARLINES_DIFFER = 61471;   // lines to merge differ in barlines
constexpr UINT IDS_FILE_ERROR_BASE = 61856;   // + cause: the cause's text
constexpr UINT IDS_IMAGE_NOT_RECOGNIZABLE = 148;   // not 1-bit, or a resolution out of range
constexpr UINT IDS_GET_SYSTEMS_NO_MEMORY = 24641;
constexpr UINT IDS_RECOGNITION_ERROR = 24642;      // the caption of recognition's error boxes
constexpr UINT IDS_RECOGNITION_WARNING = 24597;    // the caption of recognition's warnings
constexpr UINT IDS_TOO_MANY_STAVES = 24728;        // %d: the staves a page may hold
constexpr UINT IDS_RUN_LIST_NO_MEMORY = 24647;
constexpr UINT IDS_RUN_LIST_ALLOCATION_FAILED = 24651;
constexpr UINT IDS_RUN_LIST_LOCK_FAILED = 24652;
constexpr UINT IDS_RECOGNITION_MEMORY = 24643;     // staff finding's blocks
constexpr UINT IDS_GET_BARLINES_NO_MEMORY = 24646;  // the staff-level passes' column counts
constexpr UINT IDS_IMPROVE_ENDS_LOCK = 24644;
constexpr UINT IDS_REACH_STAVE_ENDS_LOCK = 24645;
constexpr UINT IDS_RECOGNITION_MESSAGE = 24648;    // the caption of staff finding's boxes
constexpr UINT IDS_LONG_RUNS_ALLOCATION_FAILED = 24649;
constexpr UINT IDS_BARLINE_TABLE_LOCK_FAILED = 24654;
constexpr UINT IDS_SPACE_BARLINE_TABLE_LOCK_FAILED = 24655;
constexpr UINT IDS_OSSIA_SEARCH_NO_MEMORY = 24616;
constexpr UINT IDS_RECOGNIZE_CHORDS_NO_MEMORY = 24656;   // the symbol pipeline's profile blocks
constexpr UINT IDS_RECOGNIZE_SIGNS_NO_MEMORY = 24657;    // the symbol pipeline's measure table
constexpr UINT IDS_RECOGNITION_RUNNING = 258;
constexpr UINT IDS_RECOGNITION_POSTPROCESSING = 272;
constexpr UINT IDS_RECOGNITION_FAILED_FOR_PAGE = 24596;   // followed by the page's status text
constexpr UINT IDS_PLEASE_WAIT = 63056;   // the status bar during a long operation
constexpr UINT IDS_PDF_CONVERSION_FAILED = 63044;
constexpr UINT IDS_COMPRESSED_BMP_UNSUPPORTED = 63057;
constexpr UINT IDS_IMAGE_FORMAT_UNSUPPORTED = 63041;
constexpr UINT IDS_OPEN_CONVERTED_PAGES = 63069;        // asked after a PDF is converted for recognition
constexpr UINT IDS_DO_NOT_SHOW_OPTION_AGAIN = 63070;
constexpr UINT IDS_OPEN_IN_IMAGE_EDITOR = 63071;
constexpr UINT IDS_IMAGE_EDITOR_REMINDER = 63072;
constexpr UINT IDS_TEMPLATE_FILE_DAMAGED = 63073;   // asked before a template file that could not be read whole is rewritten
constexpr UINT IDS_TEMPLATE_FILE_NOT_WRITTEN = 63074;
constexpr UINT IDS_HIDE_STAFF_QUESTION = 52037;   // asked before a staff is hidden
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
constexpr UINT IDS_UNDO_ACTIONS = 61600;   // the history lists' counts: "%i" steps, or one step
constexpr UINT IDS_REDO_ACTIONS = 61601;
constexpr UINT IDS_UNDO_ONE_ACTION = 61602;
constexpr UINT IDS_REDO_ONE_ACTION = 61603;
constexpr UINT IDS_BUTTON_ABORT = 24598;   // the standard button texts of the checked message box
constexpr UINT IDS_BUTTON_RETRY = 24599;
constexpr UINT IDS_BUTTON_IGNORE = 24600;
constexpr UINT IDS_BUTTON_YES = 24601;
constexpr UINT IDS_BUTTON_NO = 24602;
constexpr UINT IDS_BUTTON_CANCEL = 24603;
constexpr UINT IDS_BUTTON_OK = 24604;
constexpr UINT IDS_BUTTON_OK_NEW = 24608;
constexpr UINT IDS_BUTTON_APPLY = 24634;
constexpr UINT IDS_BUTTON_DISCARD = 24650;
constexpr UINT IDS_PART_ROW_PREFIX = 24620;   // "PART: ", before a score part's name in the recognition list
constexpr UINT IDS_TEXT_STYLE_DEFAULT = 24580;   // the standard text styles
constexpr UINT IDS_TEXT_STYLE_LYRIC = 24581;
constexpr UINT IDS_PAPER_A4 = 24700;
constexpr UINT IDS_PAPER_LETTER = 24701;
constexpr UINT IDS_PAPER_LEGAL = 24702;
constexpr UINT IDS_UNIT_PIXELS = 24712;   // the image information's sizes and resolutions
constexpr UINT IDS_UNIT_DPI = 24713;
constexpr UINT IDS_UNIT_INCHES = 24714;
constexpr UINT IDS_UNIT_MM = 24715;
constexpr UINT IDS_UNIT_DPMM = 24716;
constexpr UINT IDS_NEW_INSTRUMENT_TEMPLATE = 24737;   // the name a new template gets
constexpr UINT IDS_MIDI_PART_NUMBER = 24758;              // a MIDI part's short title, unnamed
constexpr UINT IDS_MIDI_PART_NUMBER_NAME = 24759;
constexpr UINT IDS_MIDI_PART_LONG_NUMBER = 24760;         // its long title, unnamed
constexpr UINT IDS_MIDI_PART_LONG_NUMBER_NAME = 24761;
constexpr UINT IDS_MIDI_AUTOMATIC_DRUM_TRACK = 24762;
constexpr UINT IDS_MIDI_TRACK_LONG_NUMBER = 24756;        // a track's long title, unnamed
constexpr UINT IDS_MIDI_TRACK_LONG_NUMBER_NAME = 24757;
constexpr UINT IDS_SCORE_PROPERTIES = 24764;   // the title of the score's context menu
constexpr UINT IDS_PART_OF_PARTS = 24694;   // the status bar's part pane: current, count
constexpr UINT IDS_PAGE_OF_PAGES = 24695;   // its page pane
constexpr UINT IDS_NEW_SCORE_TITLE = 24613;   // "Untitled", a new score's title
constexpr UINT IDS_JUKEBOX_PAUSE = 24615;    // the floating jukebox's pause button
constexpr UINT IDS_JUKEBOX_RESUME = 57355;
constexpr UINT IDS_MIDI_TO_SCORE_NOTE_OFF = 24617;        // the MIDI-to-score dialog's end-grid label
constexpr UINT IDS_MIDI_TO_SCORE_NOTE_DURATION = 24618;
constexpr UINT IDS_TEXT_STYLE_COMPOSER = 33208;
constexpr UINT IDS_TEXT_STYLE_TITLE = 33209;
constexpr UINT IDS_TEXT_STYLE_PART_NAMES = 33210;
constexpr UINT IDS_PORTRAIT = 46005;
constexpr UINT IDS_LANDSCAPE = 46006;
constexpr UINT IDS_DEFAULT_PAGE_NAME = 46028;   // + name kind
// The page set-up dialog: page modes 0 to 4 (46000 + mode) and 5, its
// captions, the custom paper, the available-layouts captions and its
// questions.
constexpr UINT IDS_PAGE_MODE_FIRST = 46000;
constexpr UINT IDS_PAGE_MODE_CENTRED = 46032;
constexpr UINT IDS_FRONT_PAGE = 46013;
constexpr UINT IDS_PAGE_ALIGNMENT = 46014;
constexpr UINT IDS_LEFT_PAGE = 46015;
constexpr UINT IDS_RIGHT_PAGE = 46016;
constexpr UINT IDS_PAGE_MARGINS = 46017;
constexpr UINT IDS_PAGE_TYPES = 46018;
constexpr UINT IDS_AVAILABLE_PAGE_LAYOUTS = 46019;
constexpr UINT IDS_PAGE_LAYOUT = 46020;
constexpr UINT IDS_PAGE_TYPE_CUSTOM = 46021;
constexpr UINT IDS_AVAILABLE_A4_LAYOUTS = 46022;
constexpr UINT IDS_AVAILABLE_LETTER_LAYOUTS = 46023;
constexpr UINT IDS_AVAILABLE_LEGAL_LAYOUTS = 46024;
constexpr UINT IDS_AVAILABLE_CUSTOM_LAYOUTS = 46025;
constexpr UINT IDS_REMOVE_LAYOUT_QUESTION = 46026;   // the layout's description
constexpr UINT IDS_DOCUMENT_PAGE_SETUP = 46027;
constexpr UINT IDS_NEW_LAYOUT = 46034;
constexpr UINT IDS_CUSTOM_LAYOUTS_SEPARATOR = 46036;
constexpr UINT IDS_IMAGE_NOT_FOUND = 46035;    // a page image that did not load: path, page
constexpr UINT AFX_IDS_SAVEFILE = 61441;
constexpr UINT AFX_IDS_UNTITLED = 61443;
constexpr UINT AFX_IDS_SAVEFILECOPY = 61444;
constexpr UINT IDS_PROGRAM_PREFERENCES = 54017;   // the caption of the program's settings
constexpr UINT IDS_SAMPLE_FILES_FOLDER = 63539;
constexpr UINT IDS_OSSIA_TOP = 63065;      // the name of an ossia staff above
constexpr UINT IDS_OSSIA_BOTTOM = 63066;   // the name of an ossia staff below
constexpr UINT IDS_RECOGNISED_PART_NAME = 63524;           // "Part %i": a staff of a large recognised part
constexpr UINT IDS_RECOGNISED_PART_ABBREVIATION = 63525;   // "Prt%i"
constexpr UINT IDS_DRUM_TEMPLATE_HELP = 63526;   // the drum template's first bar, one line a line feed
constexpr UINT IDS_GENERALUSER_GS = 64752;   // a SoundFont's name, never translated

// The document's settings pages (three of them also the program's):
// page names, group titles, labels and choices.
constexpr UINT IDS_DOCUMENT_PREFERENCES = 54016;   // the caption of a document's settings
constexpr UINT IDS_PAGE_TEXT_SYMBOLS = 54005;
constexpr UINT IDS_MULTIMEASURE_RESTS = 54006;
constexpr UINT IDS_TUPLETS = 54007;
constexpr UINT IDS_TEXT_KIND_DYNAMICS = 54008;
constexpr UINT IDS_CODA_MARKINGS = 54009;
constexpr UINT IDS_TEXT_KIND_TEMPO = 54010;
constexpr UINT IDS_EXPRESSION = 54018;
constexpr UINT IDS_MEASURE_NUMBERS = 53010;
constexpr UINT IDS_FONT_NAME = 54011;
constexpr UINT IDS_FONT_BOLD = 54012;
constexpr UINT IDS_FONT_ITALIC = 54013;
constexpr UINT IDS_FONT_UNDERLINE = 54014;
constexpr UINT IDS_SIZE_PERCENT = 54015;
constexpr UINT IDS_TEXT_STYLES_BUTTON = 46033;
constexpr UINT IDS_PAGE_SYSTEMS = 53002;
constexpr UINT IDS_PART_NAMES = 53003;
constexpr UINT IDS_SHOW_PART_NAMES = 53004;
constexpr UINT IDS_NAMES_AND_ABBREVIATIONS = 53005;
constexpr UINT IDS_NAMES_ONLY = 53006;
constexpr UINT IDS_ABBREVIATIONS_ONLY = 53009;
constexpr UINT IDS_ABBREVIATE_FIRST_SYSTEM = 53026;
constexpr UINT IDS_PART_NUMBERS = 53007;
constexpr UINT IDS_DONT_SHOW = 53008;
constexpr UINT IDS_NUMBER_FIRST_MEASURE = 53011;
constexpr UINT IDS_STARTING_NUMBER = 53012;
constexpr UINT IDS_APPEARANCE = 53016;
constexpr UINT IDS_NO_MEASURE_NUMBERS = 53013;
constexpr UINT IDS_EVERY_STAFF = 53014;
constexpr UINT IDS_EVERY_MEASURE = 53015;
constexpr UINT IDS_CLEFS = 53022;
constexpr UINT IDS_SHOW_CLEFS = 53023;
constexpr UINT IDS_IN_ALL_SYSTEMS = 53024;
constexpr UINT IDS_IN_FIRST_SYSTEM_ONLY = 53025;
constexpr UINT IDS_LYRIC = 54033;
constexpr UINT IDS_LYRIC_APPEARANCE = 54034;
constexpr UINT IDS_SHOW_AND_PRINT = 54035;
constexpr UINT IDS_DONT_SHOW_OR_PRINT = 54036;
constexpr UINT IDS_CROSS_STAFF_VOICING = 54037;
constexpr UINT IDS_LINE_STYLE = 54038;
constexpr UINT IDS_LINE_SOLID = 54039;
constexpr UINT IDS_LINE_DOTTED = 54049;
constexpr UINT IDS_EDITING = 54053;
constexpr UINT IDS_MINIMIZE_REFORMATTING = 54054;
constexpr UINT IDS_DISPLAY_RHYTHMIC_ERRORS = 54066;
constexpr UINT IDS_SUGGEST_AUTO_TUPLETS = 54068;
constexpr UINT IDS_PAGE_SCORE_SYMBOLS = 53001;
constexpr UINT IDS_TRIPLET = 54001;
constexpr UINT IDS_TRIPLET_ANGLE = 55012;
constexpr UINT IDS_TRIPLET_FLAT = 55008;
constexpr UINT IDS_TRIPLET_BEAMED = 55009;
constexpr UINT IDS_TRIPLET_ROUND = 55010;
constexpr UINT IDS_NO_SYMBOL = 55011;   // the last choice of the triplet angle and the chord symbols
constexpr UINT IDS_INSIDE_BRACKET = 55024;
constexpr UINT IDS_OCTAVAS = 54070;
constexpr UINT IDS_OVERLAP_MODE = 54003;
constexpr UINT IDS_OVERLAP_NOTES = 54004;
constexpr UINT IDS_PAGE_NUMBERS = 54019;
constexpr UINT IDS_SHOW_PAGE_NUMBERS = 54032;
constexpr UINT IDS_ALL_PAGES = 54020;
constexpr UINT IDS_WITHOUT_FIRST_PAGE = 54021;
constexpr UINT IDS_NO_PAGE_NUMBERS = 54022;
constexpr UINT IDS_HORIZONTAL_POSITION = 54029;
constexpr UINT IDS_POSITION_LEFT = 54024;
constexpr UINT IDS_POSITION_RIGHT = 54025;
constexpr UINT IDS_POSITION_MIDDLE = 54023;
constexpr UINT IDS_POSITION_INSIDE = 54026;
constexpr UINT IDS_POSITION_OUTSIDE = 54027;
constexpr UINT IDS_VERTICAL_POSITION = 54028;
constexpr UINT IDS_POSITION_TOP = 54030;
constexpr UINT IDS_POSITION_BOTTOM = 54031;
constexpr UINT IDS_BEGINNING_PAGE_NUMBER = 55025;
constexpr UINT IDS_PAGE_CHORD_SYMBOLS = 53000;
constexpr UINT IDS_GENERAL = 53027;
constexpr UINT IDS_CHORD_SYMBOL_APPEARANCE = 55005;
constexpr UINT IDS_CHORD_NAME_AND_FRETBOARD = 55002;
constexpr UINT IDS_FRETBOARD_ONLY = 55003;
constexpr UINT IDS_CHORD_NAME_ONLY = 55004;
constexpr UINT IDS_LONG_TONALITY_NAMES = 55007;
constexpr UINT IDS_GUITAR_CHORDS_SCALE = 55006;
constexpr UINT IDS_CHORD_NAME = 53028;
constexpr UINT IDS_COLOR = 55001;
constexpr UINT IDS_CHANGE_COLOR = 52004;
constexpr UINT IDS_PAGE_PLAYBACK = 53017;
constexpr UINT IDS_TIME_SIGNATURE = 61607;
constexpr UINT IDS_LOCK_TO_TIME_SIGNATURE_LABEL = 61604;
constexpr UINT IDS_LOCK_TO_TIME_SIGNATURE = 61605;
constexpr UINT IDS_PLAY_AS_WRITTEN = 61606;
constexpr UINT IDS_SWING = 61610;
constexpr UINT IDS_SWING_BEAMED_PAIRS = 61611;
constexpr UINT IDS_RANDOMIZER = 61612;
constexpr UINT IDS_RANDOMIZE_START_AND_VELOCITY = 61613;
constexpr UINT IDS_RANDOM_START_TIME = 61614;
constexpr UINT IDS_RANDOM_VELOCITY = 61615;

// The program's settings pages: page names, group titles, labels and
// choices.
constexpr UINT IDS_PAGE_UNITS_AND_ZOOM = 50000;
constexpr UINT IDS_PAGE_COLOR_SETTINGS = 50001;
constexpr UINT IDS_PAGE_USER_INTERFACE = 50002;
constexpr UINT IDS_PAGE_NOTIFICATIONS = 50004;
constexpr UINT IDS_PAGE_MIDI = 50005;
constexpr UINT IDS_PAGE_AUTOSAVE = 50020;
constexpr UINT IDS_PAGE_TYPE_AND_PRINTING = 50028;
constexpr UINT IDS_PAGE_SCANNING = 50037;
constexpr UINT IDS_PAGE_KARAOKE = 51007;
constexpr UINT IDS_PAGE_TABULATURE = 52046;
constexpr UINT IDS_PAGE_MP3_EXPORT = 64778;
constexpr UINT IDS_KEEP_PLAYBACK_CONSOLE_OPEN = 64219;
constexpr UINT IDS_SCORE_EDITING_GROUP = 52029;
constexpr UINT IDS_LONG_VIEW = 63523;
constexpr UINT IDS_FACING_PAGES = 46003;
constexpr UINT IDS_SHOW_ACTIVE_STAFF = 52030;
constexpr UINT IDS_SHOW_MARGINS = 52032;
constexpr UINT IDS_ALWAYS_USE_OVERLAY = 22503;
constexpr UINT IDS_OVERLAY_QUESTION = 22504;   // closing the overlay: keep it as the default?
constexpr UINT IDS_KEEP_OVERLAY = 22505;
constexpr UINT IDS_SPLIT_SCREEN = 22506;
constexpr UINT IDS_OVERLAY = 22507;
constexpr UINT IDS_DONT_SHOW_WINDOW_AGAIN = 63051;
constexpr UINT IDS_STARTING_PROGRAM = 52035;
constexpr UINT IDS_SHOW_TASK_WINDOW_ON_START = 52036;
constexpr UINT IDS_RECOGNITION_GROUP = 54050;
constexpr UINT IDS_SHOW_SAVE_AS_AFTER_RECOGNITION = 54051;
constexpr UINT IDS_SHOW_SUMMARY_AFTER_RECOGNITION = 54052;
constexpr UINT IDS_LAUNCH_IMAGE_EDITOR_AFTER_RECOGNITION = 54067;
constexpr UINT IDS_CHORD_NAMES_ONLY = 54069;
constexpr UINT IDS_PAGE_TYPE_DEFAULTS = 50029;
constexpr UINT IDS_DEFAULT_PAGE_TYPE = 52040;
constexpr UINT IDS_PAGE_TYPE_A4 = 46007;
constexpr UINT IDS_PAGE_TYPE_LETTER = 46008;
constexpr UINT IDS_PAGE_TYPE_LEGAL = 46009;
constexpr UINT IDS_DEFAULT_PAGE_ORIENTATION = 52041;
constexpr UINT IDS_PRINTING_AND_MUSICXML = 50066;
constexpr UINT IDS_CENTER_MUSIC_ON_PAGE = 50067;
constexpr UINT IDS_DISPLAY_UNITS = 51000;
constexpr UINT IDS_PAGE_UNITS_LABEL = 52002;
constexpr UINT IDS_PAGE_UNIT_INCHES = 52000;
constexpr UINT IDS_PAGE_UNIT_CM = 52001;
constexpr UINT IDS_ZOOM_CALIBRATION = 51001;
constexpr UINT IDS_ZOOM_CALIBRATION_HELP = 52003;
constexpr UINT IDS_PRINT_NOTE_VALUES = 52047;
constexpr UINT IDS_TAB_NUMBER_TIMER = 52048;
constexpr UINT IDS_SCORE_COLORS = 51002;
constexpr UINT IDS_COLOR_DEFAULT = 52005;
constexpr UINT IDS_COLOR_ERROR = 52006;
constexpr UINT IDS_COLOR_VOICE_1 = 52007;
constexpr UINT IDS_COLOR_VOICE_2 = 52008;
constexpr UINT IDS_COLOR_VOICE_3 = 52009;
constexpr UINT IDS_COLOR_VOICE_4 = 52010;
constexpr UINT IDS_COLOR_HIDDEN_SYMBOL = 52011;
constexpr UINT IDS_COLOR_HIDDEN_VOICE_1 = 52012;
constexpr UINT IDS_COLOR_HIDDEN_VOICE_2 = 52013;
constexpr UINT IDS_COLOR_HIDDEN_VOICE_3 = 52014;
constexpr UINT IDS_COLOR_HIDDEN_VOICE_4 = 52015;
constexpr UINT IDS_COLOR_SELECTED = 52016;
constexpr UINT IDS_COLOR_HIGHLIGHTED = 52017;
constexpr UINT IDS_COLOR_ZUZ_BACKGROUND = 52018;
constexpr UINT IDS_COLOR_HIGHLIGHTED_EVENT = 52027;
constexpr UINT IDS_COLOR_IMAGE_BACKGROUND = 52028;
constexpr UINT IDS_COLOR_SELECTED_MEASURE = 52031;
constexpr UINT IDS_COLOR_MARGINS = 52033;
constexpr UINT IDS_COLOR_SLURS = 64224;
constexpr UINT IDS_PRINTING = 52042;
constexpr UINT IDS_PRINT_COLORS = 52043;
constexpr UINT IDS_MIDI_INSTRUMENT_DEFAULTS = 12001;
constexpr UINT IDS_STAVES_PER_SYSTEM = 12002;
constexpr UINT IDS_TOP_STAFF = 12003;   // + staff index: the column heads
constexpr UINT IDS_PARTS_PER_SYSTEM_1 = 12007;   // + staves - 1: the row heads
constexpr UINT IDS_CHANNEL_COLORS = 51005;
constexpr UINT IDS_CHANNEL_NUMBER = 51006;   // formatted with the channel number
constexpr UINT IDS_KARAOKE_COLORS = 51008;
constexpr UINT IDS_KARAOKE_BACKGROUND = 51009;
constexpr UINT IDS_KARAOKE_CURRENT_LYRIC = 51010;
constexpr UINT IDS_KARAOKE_LYRIC_TEXT = 51011;
constexpr UINT IDS_KARAOKE_OPTIONS = 51012;
constexpr UINT IDS_SHOW_DASHES_AND_UNDERLINES = 51013;
constexpr UINT IDS_SCROLL_BALL = 51014;
constexpr UINT IDS_SCROLL_LYRICS = 51015;
constexpr UINT IDS_BALL_QUARTER = 54056;
constexpr UINT IDS_BALL_EIGHTH = 54057;
constexpr UINT IDS_BALL_SIXTEENTH = 54058;
constexpr UINT IDS_TEXT_SMALLEST = 54059;
constexpr UINT IDS_TEXT_SMALLER = 54060;
constexpr UINT IDS_TEXT_MEDIUM = 54061;
constexpr UINT IDS_TEXT_LARGER = 54062;
constexpr UINT IDS_TEXT_LARGEST = 54063;
constexpr UINT IDS_BALL_FREQUENCY = 54064;
constexpr UINT IDS_TEXT_SIZE = 54065;
constexpr UINT IDS_SAVE_RULE = 50021;
constexpr UINT IDS_SAVE_EVERY = 50022;
constexpr UINT IDS_SAVE_MINUTES = 50023;
constexpr UINT IDS_SAVE_ACTIONS = 50024;
constexpr UINT IDS_SAVE_WHAT_IS_FIRST = 50025;
constexpr UINT IDS_SAVE_NEVER = 50026;
constexpr UINT IDS_SCORE_EDITING_NOTIFICATIONS = 50003;
constexpr UINT IDS_NOTIFY_STAFF_PROPERTIES = 50006;
constexpr UINT IDS_MIDI_WRITING = 50007;
constexpr UINT IDS_WRITE_MIDI = 50008;
constexpr UINT IDS_ASK_MIDI_WRITING_FORMAT = 50009;
constexpr UINT IDS_MIDI_WITHOUT_ARTICULATIONS = 50010;
constexpr UINT IDS_MIDI_WITH_ARTICULATIONS = 50011;
constexpr UINT IDS_SCORE_STRUCTURE = 50027;
constexpr UINT IDS_SYSTEM_MANAGER_AND_LINKING = 51004;
constexpr UINT IDS_ASK_FOR_APPLYING_CHANGES = 52020;
constexpr UINT IDS_APPLY_CHANGES = 52021;
constexpr UINT IDS_DISCARD_CHANGES = 52022;
constexpr UINT IDS_PREV_NEXT_BUTTON = 52023;
constexpr UINT IDS_WARN_DATA_LOSS = 52024;
constexpr UINT IDS_SHOW_PASTE_OPTIONS = 52025;
constexpr UINT IDS_NOTIFY_HIDDEN_SYMBOLS = 52026;
constexpr UINT IDS_WARN_MOVE_VOICE = 52034;
constexpr UINT IDS_SELECT_SCANNER_DRIVER = 50068;
constexpr UINT IDS_MP3_MONO = 64136;
constexpr UINT IDS_MP3_STEREO = 64137;

// MIDI event statuses and the event list's columns.
constexpr UINT IDS_STATUS_NOTE_ON = 20484;
constexpr UINT IDS_STATUS_NOTE_OFF = 20485;
constexpr UINT IDS_STATUS_KEY_PRESSURE = 20486;
constexpr UINT IDS_STATUS_CONTROL_CHANGE = 20487;
constexpr UINT IDS_STATUS_PROGRAM_CHANGE = 20488;
constexpr UINT IDS_STATUS_CHANNEL_PRESSURE = 20489;
constexpr UINT IDS_STATUS_PITCH_BEND = 20490;
constexpr UINT IDS_STATUS_SYSTEM_EXCLUSIVE = 20491;
constexpr UINT IDS_STATUS_META_EVENT = 20492;
constexpr UINT IDS_COLUMN_STATUS = 20708;
constexpr UINT IDS_COLUMN_TIME = 20709;
constexpr UINT IDS_COLUMN_DURATION = 20710;
constexpr UINT IDS_COLUMN_CHANNEL = 20711;
constexpr UINT IDS_COLUMN_P1 = 20712;   // P1 to P5 follow
constexpr UINT IDS_COLUMN_PITCH = 20718;
constexpr UINT IDS_COLUMN_VOICE = 25005;
constexpr UINT IDS_COLUMN_PRESSURE = 25006;
constexpr UINT IDS_COLUMN_MSB = 25007;
constexpr UINT IDS_COLUMN_LSB = 25008;
constexpr UINT IDS_COLUMN_VALUE = 25009;
constexpr UINT IDS_COLUMN_VELOCITY = 25010;
constexpr UINT IDS_COLUMN_INSTRUMENT = 25011;
constexpr UINT IDS_COLUMN_PITCH_BEND = 25012;
constexpr UINT IDS_COLUMN_KEY = 25013;
constexpr UINT IDS_COLUMN_TONALITY = 25014;
constexpr UINT IDS_COLUMN_SMPTE_HOURS = 25015;   // minutes, seconds, frames, fractions follow
constexpr UINT IDS_COLUMN_TEMPO = 25020;
constexpr UINT IDS_COLUMN_SYSEX_DATA = 25021;
constexpr UINT IDS_COLUMN_NUMERATOR = 25022;     // denominator, clocks, 32nds follow
constexpr UINT IDS_COLUMN_META_VALUE = 25026;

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
constexpr UINT IDS_PERCUSSION_INSTRUMENT = 63037;   // the name of a document's percussion instrument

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
constexpr UINT IDS_MUSICXML_PART_FILES = 24763;   // "%d": the score's part count

// The note and stem properties dialog: the ornament group's titles; each
// articulation page's title and its information, don't-use and
// apply-to-all texts, by kind (staccato, tenuto, fermata, accents).
constexpr UINT IDS_TURN_ACCIDENTALS = 52038;
constexpr UINT IDS_MORDENT_ACCIDENTAL = 52039;
constexpr UINT IDS_ARTICULATION_PAGE_BASE = 63010;    // + kind
constexpr UINT IDS_ARTICULATION_TEXTS_BASE = 63014;   // + kind x 3: information, don't use, apply to all

// The score view's editing commands.
constexpr UINT ID_EDIT_CLEAR = 57632;
constexpr UINT ID_EDIT_COPY = 57634;
constexpr UINT ID_EDIT_CUT = 57635;
constexpr UINT ID_EDIT_SELECT_ALL = 57642;
constexpr UINT ID_EDIT_UNDO = 57643;
constexpr UINT ID_EDIT_REDO = 57644;
constexpr UINT ID_EDIT_PASTE = 57637;
constexpr UINT ID_EDIT_PASTE_REPLACE = 57639;
constexpr UINT ID_UNDO_LIST = 34110;   // the history lists under the Undo and Redo buttons
constexpr UINT ID_REDO_LIST = 34111;
constexpr UINT ID_SCORE_HEADER = 32888;
constexpr UINT ID_FORMAT_SCORE_COMMAND = 32947;
constexpr UINT ID_INSERT_PART_ABOVE = 32828;
constexpr UINT ID_INSERT_PART_BELOW = 32829;
// The System Manager, plain and for inserting a staff.
constexpr UINT ID_SYSTEM_MANAGER = 32819;
constexpr UINT ID_INSERT_STAFF = 32917;
// The score view's page steps.
constexpr UINT ID_PREVIOUS_PAGE = 32807;
constexpr UINT ID_NEXT_PAGE = 32808;
// The score view's printing: with the print dialog, and without it; print
// preview from the menu and from the mode pages.
constexpr UINT ID_FILE_PRINT = 57607;
constexpr UINT ID_FILE_PRINT_DIRECT = 57608;
constexpr UINT ID_FILE_PRINT_PREVIEW = 57609;
constexpr UINT ID_DISPLAY_FULL_PAGES = 34109;
// Leaves print preview for the main view.
constexpr UINT ID_RETURN_TO_MAIN_VIEW = 33199;
// Prints the score into a PDF file.
constexpr UINT ID_SAVE_AS_PDF = 34106;
// The drum-pattern commands: the part's percussion map, and the pattern
// made from the document's percussion and saved (the document's command,
// which the drum-pattern banner's "Save Pattern" runs too).
constexpr UINT ID_PERCUSSION_MAP = 22446;
constexpr UINT ID_CREATE_DRUM_TRACK = 22466;

// The application's commands, in the order it registers them.
constexpr UINT ID_FILE_NEW = 57600;
constexpr UINT ID_FILE_OPEN = 57601;
constexpr UINT ID_OPEN_ANY_FILE = 32914;
constexpr UINT ID_OPEN_IMAGE_FILE = 63528;
constexpr UINT ID_OPEN_LAST_FILE = 63529;
constexpr UINT ID_OPEN_MIDI_FILE = 63530;
constexpr UINT ID_RECOGNIZE = 32863;
constexpr UINT ID_FILE_PRINT_SETUP = 57606;
constexpr UINT ID_SCAN = 32867;
constexpr UINT ID_SELECT_SCANNER = 32868;
constexpr UINT ID_USE_OWN_SCAN_INTERFACE = 32949;
constexpr UINT ID_USE_SCANNER_INTERFACE = 32950;
constexpr UINT ID_TIME_AS_MEASURE_BEAT_TICK = 22417;
constexpr UINT ID_TIME_AS_TICKS = 22416;
constexpr UINT ID_VELOCITY_AS_NUMBER = 22414;
constexpr UINT ID_VELOCITY_AS_PERCENT = 22415;
constexpr UINT ID_FILE_NEW_MIDI = 32923;
constexpr UINT ID_SCORE_STRUCTURE = 32820;
constexpr UINT ID_PREFERENCES = 35023;
constexpr UINT ID_APP_ABOUT = 57664;
constexpr UINT ID_VISIT_WEB_SITE = 356;
constexpr UINT ID_DOWNLOAD_MANUAL = 334;
constexpr UINT ID_HELP_TABLE_OF_CONTENTS = 648007;
constexpr UINT ID_HELP_SEARCH = 648008;
constexpr UINT ID_HELP_INDEX = 648009;
constexpr UINT ID_HELP_KEYBOARD_SHORTCUTS = 648010;
constexpr UINT ID_HELP_GETTING_STARTED = 648011;
constexpr UINT ID_ONLINE_RESOURCE = 397;
constexpr UINT ID_ONLINE_MANUAL = 331;
constexpr UINT ID_CHECK_FOR_UPDATES = 336;
constexpr UINT ID_RESET_TO_FACTORY_SETTINGS = 64526;
constexpr UINT ID_MIDI_SETUP = 32769;
constexpr UINT ID_SOUND_TONE = 32790;
constexpr UINT ID_DEVELOPMENT_BUILD_NOTICE = 32884;

// The score document's commands.
constexpr UINT ID_SAVE_AS_MUSICXML = 32925;
constexpr UINT ID_SAVE_AS_MP3 = 64719;
// Playback: Play-Pause (Space), Stop, Rewind.
constexpr UINT ID_DOCUMENT_PLAY_PAUSE = 32869;
constexpr UINT ID_DOCUMENT_STOP = 32870;
constexpr UINT ID_DOCUMENT_REWIND = 32871;
// The document's further commands: its dialogs, the second Play-Pause, the
// playback console, the MIDI views, recording (never enabled on this
// platform) and its settings, and the playback styles.
constexpr UINT ID_INSTRUMENT_TEMPLATES = 32816;
constexpr UINT ID_DEFAULT_TEMPO = 32889;
constexpr UINT ID_PLAY_RANGE = 32881;
constexpr UINT ID_PLAY_PAUSE_ALTERNATE = 32922;
constexpr UINT ID_PLAYBACK_CONSOLE = 32872;
constexpr UINT ID_CONVERT_MIDI_TO_SCORE = 32890;
constexpr UINT ID_SHOW_SCORE_VIEW = 33224;
constexpr UINT ID_OPEN_OVERVIEW = 33133;
constexpr UINT ID_OPEN_KARAOKE_VIEW = 33134;
constexpr UINT ID_OPEN_PIANO_ROLL = 33131;
constexpr UINT ID_OPEN_EVENT_LIST = 33132;
constexpr UINT ID_CHOOSE_MIDI_VIEW = 22411;
constexpr UINT ID_RECORD = 22442;
constexpr UINT ID_RECORD_NEW_TRACK = 33176;
constexpr UINT ID_STEP_TIME_RECORDING = 22459;
constexpr UINT ID_EXTERNAL_TIMER = 22450;
constexpr UINT ID_SYNCHRO_START = 22451;
constexpr UINT ID_RECORD_METRONOME = 22453;
constexpr UINT ID_METRONOME_SETTINGS = 22474;
constexpr UINT ID_RANDOMIZER = 32800;
constexpr UINT ID_SWING = 32794;
// View > Associate Image Files (the score view's), which the missing-image
// question posts too.
constexpr UINT ID_ASSOCIATE_IMAGE_FILES = 32814;
// The association dialog's rows: "page %d" and "part %d, page %d".
constexpr UINT IDS_ASSOCIATE_PAGE_ROW = 24732;
constexpr UINT IDS_ASSOCIATE_PART_PAGE_ROW = 24731;

// The main window's commands: its view and tool bars, MIDI echo, devices
// and panic, the task window, print preview's mode command, the console's
// VST editor, the jukebox and the tool search (Ctrl+F).
constexpr UINT ID_TABBED_VIEW = 64309;
constexpr UINT ID_ECHO = 22452;
constexpr UINT ID_PLAYBACK_SETUP = 22433;
constexpr UINT ID_TOGGLE_IMAGE_TOOLBAR = 32799;
constexpr UINT ID_TOGGLE_MAIN_TOOLBAR = 59392;
constexpr UINT ID_TASK_WINDOW = 32899;
constexpr UINT ID_TOGGLE_TONVIA_TOOLBAR = 32838;
constexpr UINT ID_TOGGLE_MIDI_TOOLBAR = 32929;
constexpr UINT ID_PRINT_PREVIEW_MODE = 34108;
constexpr UINT ID_VST_EDITOR = 32809;
constexpr UINT ID_MIDI_PANIC = 22444;
constexpr UINT ID_JUKEBOX = 22445;
constexpr UINT ID_FOCUS_TOOL_SEARCH = 64780;

// Web addresses: the maker's home page, the online manual and the online
// resource; then, by interface language, the update check (empty while the
// project has none).
constexpr UINT IDS_URL_HOME_PAGE = 63027;
constexpr UINT IDS_URL_ONLINE_MANUAL = 1178;
constexpr UINT IDS_URL_ONLINE_RESOURCE = 64216;
constexpr UINT IDS_URL_UPDATES_ENGLISH = 63075;
constexpr UINT IDS_URL_UPDATES_GERMAN = 63076;

// Drum patterns and the automatic drum track: the undo step, the track
// choice "All", the generating dialog's messages.
constexpr UINT IDS_CHANGE_DRUM_TRACK = 44156;
constexpr UINT IDS_ALL_TRACKS = 61478;
constexpr UINT IDS_DRUM_PATTERN_NO_NAME = 61467;
constexpr UINT IDS_DRUM_PATTERN_OVERWRITE = 61468;
constexpr UINT IDS_DRUM_PATTERN_NO_EVENTS = 61469;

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
constexpr int TOOL_OTTAVA_BASSO = 16547;
constexpr int TOOL_TURN = 16548;
constexpr int TOOL_DOWN_BOW = 16549;
constexpr int TOOL_UP_BOW = 16550;
constexpr int TOOL_GLISSANDO = 16557;
constexpr int TOOL_TWO_NOTE_TREMOLO_1 = 16564;   // one tool per stroke count
constexpr int TOOL_TWO_NOTE_TREMOLO_4 = 16567;
constexpr int TOOL_ACCIACCATURA = 16574;
constexpr int TOOL_APPOGGIATURA = 16575;
constexpr int TOOL_PROGRAM_CHANGE = 16576;
constexpr int TOOL_PEDAL_DOWN = 16532;
constexpr int TOOL_PEDAL_UP = 16533;
constexpr int TOOL_PEDAL_LINE = 16534;         // a line with its change steps marked
constexpr int TOOL_PEDAL_LINE_PLAIN = 16535;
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
constexpr int TOOL_HAIRPIN_CRESCENDO = 16504;   // first dynamics line
constexpr int TOOL_HAIRPIN_DECRESCENDO = 16505;
constexpr int TOOL_CRESCENDO_LINE = 16506;
constexpr int TOOL_LAST_DYNAMICS_LINE = 16507;   // 16504 .. 16507: crescendo and decrescendo lines
constexpr int TOOL_DECRESCENDO_LINE = TOOL_LAST_DYNAMICS_LINE;
constexpr int TOOL_PPP = 16508;   // first dynamics symbol, to fff
constexpr int TOOL_PIANISSIMO = 16509;
constexpr int TOOL_PIANO = 16510;
constexpr int TOOL_MEZZOPIANO = 16511;
constexpr int TOOL_MEZZOFORTE = 16512;
constexpr int TOOL_FORTE = 16513;
constexpr int TOOL_FORTISSIMO = 16514;
constexpr int TOOL_FFF = 16515;
constexpr int TOOL_LENTO = 16518;   // first tempo word, to Prestissimo
constexpr int TOOL_ALLEGRO = 16522;
constexpr int TOOL_PRESTISSIMO = 16525;
constexpr int TOOL_METRONOME_MARK = 16528;
constexpr int TOOL_TEXT = 16529;
constexpr int TOOL_GUITAR_CHORD = 16531;
constexpr int TOOL_PPPP = 16554;
constexpr int TOOL_FFFF = 16555;
constexpr int TOOL_FORTEPIANO = 16558;
constexpr int TOOL_A_TEMPO = 16562;
constexpr int TOOL_REHEARSAL_MARKS = 16577;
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
constexpr int TOOL_NOTE_WHOLE = 16401;
constexpr int TOOL_NOTE_HALF = 16402;
constexpr int TOOL_NOTE_16TH = 16405;
constexpr int TOOL_NOTE_64TH = 16407;
constexpr int TOOL_GRACE_NOTE = 16413;   // never enabled
constexpr int TOOL_DOUBLE_SHARP = 16417;
constexpr int TOOL_DOUBLE_FLAT = 16419;
constexpr int TOOL_PARENTHESIS = 16421;
constexpr int TOOL_REST_WHOLE = 16423;
constexpr int TOOL_REST_HALF = 16424;
constexpr int TOOL_REST_QUARTER = 16425;
constexpr int TOOL_REST_EIGHTH = 16426;
constexpr int TOOL_REST_16TH = 16427;
constexpr int TOOL_REST_32ND = 16428;
constexpr int TOOL_REST_64TH = 16429;
constexpr int TOOL_MULTIPLE_MEASURE_REST = 16431;
constexpr int TOOL_REHEARSAL_MARK_LAST = 16544;   // the ninth rehearsal-mark kind
constexpr int TOOL_REHEARSAL_MARK_FIRST = 16536;   // rehearsal-mark kinds 0 .. 9, to 16545
constexpr int TOOL_REHEARSAL_MARK_TENTH = 16545;
constexpr int TOOL_LARGO = 16519;
constexpr int TOOL_ADAGIO = 16520;
constexpr int TOOL_ANDANTE = 16521;
constexpr int TOOL_ALLEGRETTO = 16523;
constexpr int TOOL_PRESTO = 16524;
constexpr int TOOL_ONE_SHARP = 16483;   // 16483 .. 16489 one to seven sharps
constexpr int TOOL_ONE_FLAT = 16490;    // 16490 .. 16496 one to seven flats
constexpr int TOOL_UNUSED_FIRST = 16568;          // 16568 .. 16573 have no symbol; 16568 + k: head shape k
constexpr int TOOL_UNUSED_LAST = 16573;
// The commands around the palettes.
constexpr int ID_SYMBOL_SELECTION = 64349;
constexpr int ID_SHOW_LAST_USED_SYMBOLS = 64703;
constexpr int ID_SELECTOR_PAGE_FIRST = 64759;   // one command per selector page, to 64772
constexpr int ID_SELECTOR_PAGE_NOTES = 64766;
constexpr int ID_SELECTOR_PAGE_LAST = 64772;
constexpr int ID_NUDGE_MODE = 32957;
// The editing modes of the Edit Mode menu.
constexpr int ID_MODE_ZOOM = 375;
constexpr int ID_MODE_SELECT = 32855;
constexpr int ID_MODE_INSERT = 32834;
constexpr int ID_MODE_DELETE_BY_GROUP = 32836;
constexpr int ID_MODE_PROPERTIES = 33186;
constexpr int ID_MODE_HAND = 33207;
constexpr int ID_AUTO_SPACING = 63505;
constexpr int ID_AUTO_BEAMING = 63506;
constexpr int ID_PALETTE_LAST = 16579;   // the palette commands' range ends here, one past the tools
// The settings dialog: the document's preferences command, the page that
// is built but never listed, and the texts of the pages' forms.
constexpr UINT ID_DOCUMENT_PREFERENCES = 35024;
constexpr UINT IDS_PAGE_ZUZ_PDF = 50049;

// The chord dialogs: the editor's titles, its question for a label the
// library has ("%1": the label) and its button texts, the display choice
// that follows the document, and the pictures of the editor's six tool
// buttons (string, mute and barre markers, Clear, Copy, Paste).
constexpr UINT IDS_ADD_GUITAR_CHORDS = 102;
constexpr UINT IDS_CHANGE_GUITAR_CHORD_CAPTION = 103;
constexpr UINT IDS_GUCH_LABEL_EXISTS = 104;
constexpr UINT IDS_GUCH_ADD = 24726;
constexpr UINT IDS_GUCH_DONE = 24727;
constexpr UINT IDS_FROM_GLOBAL_PROPERTIES = 55016;
constexpr int ID_GUCH_STRING_MARKER = 647959;   // 647959 .. 647964 in button order

// Re-link parts, Spacing and Bracketing: their commands, steps and
// messages.
constexpr UINT ID_PART_LINKING = 32939;
constexpr UINT ID_STAFF_SPACING = 35025;
constexpr UINT IDS_RELINK_PARTS = 44102;
constexpr UINT IDS_CHANGE_SPACING = 44114;
constexpr UINT IDS_RELINK_CHECK_MORE = 78;     // "%1": staves still to check
constexpr UINT IDS_RELINK_UNCHECK_MORE = 79;   // "%1": staves to uncheck
constexpr UINT IDS_GROUPING_ERROR_AT = 118;    // "%1" staff number, "%2" its name

// Staff properties: the undo step, the status text of its task, and the
// score view's commands "Staff Properties", "TAB..." and "Line/Staff
// Spacing...".
constexpr UINT IDS_STAFF_PROPERTIES = 44151;
constexpr UINT IDS_PROCESSING_PLEASE_WAIT = 268;
constexpr UINT ID_STAFF_PROPERTIES = 35027;
constexpr UINT ID_STAFF_TAB = 33225;
constexpr UINT ID_LINE_STAFF_SPACING = 35025;

// The playback value dialog: the text of its None box unless the opener
// gives another.
constexpr UINT IDS_VALUE_DIALOG_NONE = 63507;

// The text symbols settings page's button: the score view's "Text
// Styles..." command.
constexpr UINT ID_TEXT_STYLES = 33212;

// Text styles, transposition, unifying and instrument templates: their
// dialogs' steps, messages and labels.
constexpr UINT IDS_CHANGE_TEXT_STYLES = 44128;
constexpr UINT IDS_TEXT_STYLES_SAMPLE = 45000;
constexpr UINT IDS_CANNOT_DELETE_STANDARD_STYLE = 34000;   // the style's name as %s
constexpr UINT IDS_TEXTS_GO_TO_DEFAULT_STYLE = 34001;      // the style's name as %s
constexpr UINT IDS_TEXT_STYLE_EXISTS = 63061;
constexpr UINT IDS_TEXT_STYLE_OVERWRITE_QUESTION = 63062;   // the style's name as %s
constexpr UINT IDS_TEXT_STYLE_ADDED_TO_LIBRARY = 63063;     // the style's name as %s
constexpr UINT IDS_TRANSPOSITION_FAILED = 24744;
constexpr UINT IDS_KEY_MAJOR_SUFFIX = 24693;
constexpr UINT IDS_KEY_MINOR_SUFFIX = 24692;

// Score, part, page and system commands of the editing context: the score
// view's commands, their undo steps and the auto beam and space message.
constexpr UINT ID_BEAM_NOTES = 32776;
constexpr UINT ID_FLIP_STEM = 32837;
constexpr UINT ID_HALF_BEAM_DIRECTION = 63547;
constexpr UINT ID_DELETE_ARTICULATIONS = 32900;
constexpr UINT ID_DEFAULT_VOICES = 32892;
constexpr UINT ID_SPLIT_VOICES = 32936;
constexpr UINT ID_VERTICAL_ALIGNMENT = 32901;
constexpr UINT ID_SWAP_STEMS = 63502;
constexpr UINT ID_APPLY_AUTO_BEAMING = 63546;
constexpr UINT ID_APPLY_AUTO_SPACING = 63545;
constexpr UINT ID_ALIGN_CHORD_SYMBOLS = 63594;
constexpr UINT ID_RESET_VELOCITY = 32991;
constexpr UINT ID_RESET_TEMPO = 32992;
constexpr UINT ID_NORMALIZE_VELOCITY_20 = 33140;
constexpr UINT ID_NORMALIZE_VELOCITY_80 = 33143;
constexpr UINT ID_NORMALIZE_TEMPO_20 = 33144;
constexpr UINT ID_NORMALIZE_TEMPO_80 = 33147;
constexpr UINT ID_REMOVE_PART = 32831;
constexpr UINT ID_BRACKETING = 32945;
constexpr UINT ID_AUTOMATIC_DRUM_TRACK = 33174;
constexpr UINT ID_GO_TO = 32876;
constexpr UINT ID_UNIFY_SIGNATURES = 32853;
constexpr UINT ID_INSERT_SYSTEM = 32827;
constexpr UINT ID_ADD_SYSTEM = 32830;
constexpr UINT ID_REMOVE_SYSTEM = 32833;
constexpr UINT ID_REMOVE_STAFF = 32921;
constexpr UINT ID_OSSIA_INSERT_ABOVE = 33213;
constexpr UINT ID_OSSIA_INSERT_BELOW = 33214;
constexpr UINT ID_OSSIA_REMOVE = 33215;
constexpr UINT IDS_BEAM_NOTES = 44016;
constexpr UINT IDS_HALF_BEAM_DIRECTION = 44197;
constexpr UINT IDS_DELETE_SELECTED_ARTICULATIONS = 44199;
constexpr UINT IDS_DEFAULT_VOICES = 44100;
constexpr UINT IDS_SPLIT_VOICES = 44099;
constexpr UINT IDS_VERTICAL_ALIGNMENT = 44136;
constexpr UINT IDS_SWAP_STEMS = 44155;
constexpr UINT IDS_APPLY_AUTO_BEAMS = 44194;
constexpr UINT IDS_APPLY_AUTO_SPACE = 44195;
constexpr UINT IDS_SELECT_ALL_THEN_APPLY = 44196;
constexpr UINT IDS_ALIGN_SYMBOLS = 41745;
constexpr UINT IDS_INSERT_SYSTEM_BEFORE = 44002;
constexpr UINT IDS_INSERT_SYSTEM_AFTER = 44001;
constexpr UINT IDS_DELETE_SYSTEM = 44003;
constexpr UINT IDS_INSERT_OSSIA_ABOVE = 44137;
constexpr UINT IDS_INSERT_OSSIA_BELOW = 44138;
constexpr UINT IDS_DELETE_OSSIA = 44139;

// Image editor documents.
constexpr UINT IDS_IMAGE_OPEN_FAILED = 63052;        // only bilevel or grey pages open
constexpr UINT IDS_SAVE_GREY_AS_G4 = 63058;
constexpr UINT IDS_SAVE_PAGES_AS_BMP = 63059;
constexpr UINT IDS_FILE_SAVE_FAILED = 24680;
constexpr UINT IDS_IMAGE_PAGES_LEFT_OUT = 63095;     // %d pages past the editor's limit
constexpr UINT SETTING_IMAGE_TOOL = 194;
constexpr UINT SETTING_IMAGE_PEN_WIDTH = 195;
constexpr UINT SETTING_IMAGE_RASTER_OP = 196;
constexpr UINT SETTING_IMAGE_PEN_COLOR = 197;
constexpr UINT ID_IMAGE_ROTATE_ANY = 141;
constexpr UINT ID_IMAGE_ROTATE_LEFT = 142;
constexpr UINT ID_IMAGE_ROTATE_RIGHT = 143;
constexpr UINT ID_IMAGE_LINE_WIDTH_FIRST = 950;   // one command per pen width, to 960
constexpr UINT PROPERTY_LAST_IMAGE_FOLDER = 268;   // the folder of the image save dialogs
constexpr UINT ID_DELETE_PAGE = 365;
constexpr UINT ID_IMAGE_TOOL_FIRST = 370;   // tools 0 to 5, to 375
constexpr UINT ID_IMAGE_INVERT = 32771;
constexpr UINT ID_IMAGE_CROP = 32805;
constexpr UINT ID_TRANSPARENT_MODE = 32797;
constexpr UINT ID_BLACK_PEN = 32798;
constexpr UINT ID_OPAQUE_MODE = 32801;
constexpr UINT ID_WHITE_PEN = 32802;
constexpr UINT ID_TOGGLE_PEN_COLOR = 33173;
constexpr UINT ID_IMAGE_LINE_WIDTH_MENU = 33194;
constexpr UINT ID_CONVERT_TO_BW = 34107;
constexpr UINT ID_IMAGE_ZOOM_FIRST = 40270;   // the twelve zoom steps, to 40281
constexpr int IDR_IMAGE_LINE_WIDTH_MENU = 847;
constexpr int IDC_IMAGE_PEN_CURSOR = 292;     // the line, brush and deskew tools
constexpr int IDC_ZOOM_CURSOR = 20603;

// Score view commands of the display options, the note editor's keys, the
// voices, the graphical controllers and the scan view window.
constexpr UINT ID_TRANSPOSE = 32851;
constexpr UINT ID_KEY_INSERT = 32845;
constexpr UINT ID_KEY_DELETE_BY_GROUP = 32878;
constexpr UINT ID_KEY_BEAM = 32850;
constexpr UINT ID_KEY_DOT = 32848;
constexpr UINT ID_KEY_MULTIPLE_TIE = 32849;
constexpr UINT ID_KEY_CLUSTER = 32879;
constexpr UINT ID_HIDDEN_SYMBOLS = 33159;
constexpr UINT ID_HIDDEN_SYMBOLS_ON_ICON = 33162;
constexpr UINT ID_PROGRAM_CHANGE = 22464;
constexpr UINT ID_GUITAR_CHORD_LIBRARY = 149;
constexpr UINT ID_SCORE_PROPERTIES = 32821;
constexpr UINT ID_IMAGE_INFORMATION = 32815;
constexpr UINT ID_SHOW_ACTIVE_STAFF = 32918;
constexpr UINT ID_SHOW_ERROR_MEASURES = 32960;
constexpr UINT ID_PART_NAMES_FIRST = 63580;   // six choices, to 63585
constexpr UINT ID_PART_NAMES_LAST = 63585;
constexpr UINT ID_MEASURE_NUMBERS = 63591;
constexpr UINT ID_SHOW_MARGINS = 64310;
constexpr UINT ID_CHORD_NAME_AND_FRETS = 63592;
constexpr UINT ID_CHORD_NAME_ONLY = 63593;
constexpr UINT ID_CHORD_SYMBOLS_NONE = 63595;
constexpr UINT ID_LYRICS_SHOW = 63543;
constexpr UINT ID_LYRICS_HIDE = 63544;
constexpr UINT ID_SCAN_ZOOM_100 = 285;
constexpr UINT ID_SCAN_ZOOM_50 = 286;
constexpr UINT ID_SCAN_ZOOM_25 = 287;
constexpr UINT ID_SCAN_VIEW_SHOW = 288;
constexpr UINT ID_SCAN_IMAGE_VIEW = 64776;
constexpr UINT ID_SCAN_ZUZ_VIEW = 64777;
constexpr UINT ID_BLACK_VOICES = 115;
constexpr UINT ID_COLOR_BY_VOICE = 116;
constexpr UINT ID_COLOR_BY_PART = 117;
constexpr UINT ID_VOICE_VISIBILITY = 33189;
constexpr UINT ID_VOICE_COLOR = 32839;
constexpr UINT ID_SET_VOICE_FIRST = 64754;   // voices 1 to 5, to 64758
constexpr UINT ID_SET_VOICE_LAST = 64758;
constexpr UINT ID_PLAY_AS_WRITTEN = 32770;
constexpr UINT ID_CONTROLLERS_INVISIBLE = 32980;   // display modes 0 to 3, to 32983
constexpr UINT ID_CONTROLLERS_LINE_VIEW = 32983;
constexpr UINT ID_CONTROLLERS_VELOCITY = 32988;
constexpr UINT ID_CONTROLLERS_TEMPO = 32989;
constexpr UINT ID_NO_ACTION = 32933;
constexpr UINT IDS_HIDDEN_SYMBOLS_HINT = 132;

// The MIDI editor views: their commands, undo steps and the event dialog's
// Delete result.
constexpr UINT ID_MIDI_SYNCHRONIZE = 22400;
constexpr UINT ID_MIDI_SELECT_BY_RANGE = 22458;
constexpr UINT ID_MIDI_SHOW_ACTUAL_PLAYBACK = 33216;
constexpr UINT ID_MIDI_FILE_SETTINGS = 22418;
constexpr UINT ID_MIDI_SHUTTLE = 32924;
constexpr UINT IDS_CHANGE_VELOCITIES_DURATIONS = 44200;
constexpr UINT IDS_CHANGE_FILE_SETTINGS = 44201;
constexpr int IDC_MIDI_EVENT_DELETE = 2016;
// The controllers view's chooser of what a lane shows.
constexpr UINT IDC_CONTROLLER_CHOOSER = 32972;
// "Select": the time edits and their arrows, the "Full", tracks "All" and
// voices "All" boxes, the two lists and the "All" button.
constexpr UINT IDC_SELECT_TIME_FROM = 21006;
constexpr UINT IDC_SELECT_TIME_TO = 21007;
constexpr UINT IDC_SELECT_FROM_ARROWS = 21008;
constexpr UINT IDC_SELECT_TO_ARROWS = 21009;
constexpr UINT IDC_SELECT_TRACKS = 21010;
constexpr UINT IDC_SELECT_FULL_TIME = 21011;
constexpr UINT IDC_SELECT_TRACKS_ALL = 21012;
constexpr UINT IDC_SELECT_VOICES_ALL = 21013;
constexpr UINT IDC_SELECT_VOICES = 21014;
constexpr UINT IDC_SELECT_ALL_BUTTON = 20483;
// "Create New Event": the type and subtype lists and their labels.
constexpr UINT IDC_NEW_EVENT_TYPE_LABEL = 20878;
constexpr UINT IDC_NEW_EVENT_TYPE = 20906;
constexpr UINT IDC_NEW_EVENT_SUBTYPE = 20926;
constexpr UINT IDC_NEW_EVENT_SUBTYPE_LABEL = 20927;

// The windows around the work: the recognition report, the task window's
// descriptions and the scan view window's menu.
constexpr UINT IDS_RECOGNITION_REPORT_ADVICE = 61489;
constexpr UINT IDS_REPORT_SYSTEMS_FOUND = 63032;
constexpr UINT IDS_REPORT_LARGEST_ONE = 63033;
constexpr UINT IDS_REPORT_LARGEST_MANY = 63034;
constexpr UINT IDS_REPORT_SMALLEST_ONE = 63035;
constexpr UINT IDS_REPORT_SMALLEST_MANY = 63036;
constexpr UINT IDS_TASK_SCAN_SCORE = 63531;
constexpr UINT IDS_TASK_IMAGE_RECOGNITION = 63532;
constexpr UINT IDS_TASK_IMAGE_EDITOR = 63533;
constexpr UINT IDS_TASK_OPEN_RECENT = 63534;
constexpr UINT IDS_TASK_BROWSE = 63535;
constexpr UINT IDS_TASK_NEW_SCORE = 63536;
constexpr UINT IDS_TASK_OPEN_MIDI = 63538;
constexpr int IDM_SCAN_VIEW_CONTEXT = 380;

// The scan dialog's status lines and questions.
constexpr UINT IDS_SCAN_INITIALIZING = 24624;
constexpr UINT IDS_SCAN_PRESCANNING = 24635;
constexpr UINT IDS_SCAN_PAGE_OF = 24631;   // "%u of %u"
constexpr UINT IDS_SCAN_SCANNING = 24632;
constexpr UINT IDS_SCAN_DESKEWING = 24685;
constexpr UINT IDS_SCANNER_NOT_READY = 24633;
constexpr UINT IDS_SCAN_RESOLUTION_QUESTION = 306;   // "%d" dpi
constexpr UINT IDS_SCAN_CAPTION = 333;
constexpr UINT IDS_BUTTON_RESET = 24748;

// MIDI to score: the progress text of the conversion.
constexpr UINT IDS_MIDI_TO_SCORE_CONVERTING = 259;

} // namespace tv
