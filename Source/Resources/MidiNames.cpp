/*
 * Turns MIDI numbers into display text: events, controllers, key signatures, keys, and the names
 * of programs and drums. Lookups either search a small number-to-id table or add an index to the
 * first id of a string-table block, with the range checked or clamped so that a neighbouring block
 * is not read by mistake. GetInstrumentName is the centre for programs and drums: by scheme it
 * picks the user's lists, the translated SoundFont presets or a string-table list. The user's
 * lists are shared state in this unit, filled by LoadCustomNames or ReadCustomNamesFile, so one of
 * them has to run before schemes 6 and 12 give names.
 */
#include "Resources/MidiNames.h"

#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Resources/ResourceIds.h"
#include "Settings/PropertiesOwner.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// One entry of a sparse table, for numbers whose string ids don't run in step with them; FindRow
// searches these.
struct NumberedRow {
    int nNumber;
    UINT nID;
};

// Channel statuses stand here without their channel, so 0x90 finds 20484 while 0x93 finds nothing.
// 0xF0 and 0xF7 share one text.
constexpr NumberedRow kStatusRows[] = {
    {0x80, 20485}, {0x90, 20484}, {0xA0, 20486}, {0xB0, 20487}, {0xC0, 20488},
    {0xD0, 20489}, {0xE0, 20490}, {0xF0, 20491}, {0xF7, 20491}, {0xFF, 20492},
};

// Kept apart from kStatusRows because the same byte can mean something else here: 0xFF gives 20505
// in this table and 20492 in the other. Values left out, such as 0xF4, get the caller's fallback
// id.
constexpr NumberedRow kSystemStatusRows[] = {
    {0xF0, 20491}, {0xF1, 20493}, {0xF2, 20494}, {0xF3, 20495}, {0xF6, 20481}, {0xF7, 20482},
    {0xF8, 20498}, {0xFA, 20500}, {0xFB, 20501}, {0xFC, 20502}, {0xFE, 20504}, {0xFF, 20505},
};

// Types 0x08 and 0x09 were named after the others, so their rows follow the block.
constexpr NumberedRow kMetaTypeRows[] = {
    {0x00, 20506}, {0x01, 20507}, {0x02, 20508}, {0x03, 20509}, {0x04, 20510}, {0x05, 20511},
    {0x06, 20512}, {0x07, 20513}, {0x08, 20542}, {0x09, 20541}, {0x20, 20514}, {0x21, 20540},
    {0x2F, 20515}, {0x51, 20516}, {0x54, 20517}, {0x58, 20518}, {0x59, 20519}, {0x7F, 20520},
};

// Both values lie above the controller numbers 1 to 127, so one item value can hold either kind of
// choice.
constexpr int kTempoChoice = 254;   // item values of the choices that are no controller
constexpr int kVelocityChoice = 255;

constexpr int kSoundFontScheme = 5;   // named by the SoundFont, outside the scheme block
constexpr int kCustomInstrumentScheme = 6;
constexpr int kCustomDrumScheme = 12;
// Also sets the size of kSchemeRows, so a further scheme needs a row there as well as a new value
// here.
constexpr int kLastScheme = 12;
// Size of the preset table and of both user lists; valid numbers are 0 to 127.
constexpr int kNumbers = 128;
constexpr int kGeneralMidiDrumScheme = 8;

// A scheme's string-table list: the string of number n is nFirstId + n -
// nFirstNumber for nFirstNumber <= n < nFirstNumber + nCount.
struct SchemeRow {
    // Zero marks a scheme without a string list; its numbers then show as unnamed number texts.
    UINT nFirstId;
    int nFirstNumber;
    int nCount;
};

// Indexed by scheme, so the order of the rows matters. Schemes 5, 6 and 12 are answered before
// this table is read; their rows only keep the later ones in place.
constexpr SchemeRow kSchemeRows[kLastScheme + 1] = {
    {IDS_GM_PROGRAM_BASE, 0, 128},   {IDS_MT32_PROGRAM_BASE, 0, 128}, {IDS_GM_PROGRAM_BASE, 0, 128},
    {IDS_GM_PROGRAM_BASE, 0, 128},   {0, 0, 0},                       {0, 0, 128},
    {0, 0, 128},                     {0, 0, 0},                       {IDS_PERCUSSION_KEY_BASE + 35, 35, 47},
    {IDS_PERCUSSION_KEY_BASE + 35, 35, 47}, {IDS_PERCUSSION_KEY_BASE + 35, 35, 47}, {0, 0, 0},
    {0, 0, 128},
};

// The SoundFont's preset names before translation; preset 5 has two blanks.
constexpr const char* kSoundFontPresets[kNumbers] = {
    QT_TRANSLATE_NOOP("QObject", "Stereo Grand"), QT_TRANSLATE_NOOP("QObject", "Bright Grand"),
    QT_TRANSLATE_NOOP("QObject", "Electric Grand"), QT_TRANSLATE_NOOP("QObject", "Honky-Tonk"),
    QT_TRANSLATE_NOOP("QObject", "Tine Electric Piano"), QT_TRANSLATE_NOOP("QObject", "FM Electric  Piano"),
    QT_TRANSLATE_NOOP("QObject", "Harpsichord"), QT_TRANSLATE_NOOP("QObject", "Clavinet"),
    QT_TRANSLATE_NOOP("QObject", "Celeste"), QT_TRANSLATE_NOOP("QObject", "Glockenspiel"),
    QT_TRANSLATE_NOOP("QObject", "Music Box"), QT_TRANSLATE_NOOP("QObject", "Vibraphone"),
    QT_TRANSLATE_NOOP("QObject", "Marimba"), QT_TRANSLATE_NOOP("QObject", "Xylophone"),
    QT_TRANSLATE_NOOP("QObject", "Tubular Bells"), QT_TRANSLATE_NOOP("QObject", "Dulcimer"),
    QT_TRANSLATE_NOOP("QObject", "Tonewheel Organ"), QT_TRANSLATE_NOOP("QObject", "Percussive Organ"),
    QT_TRANSLATE_NOOP("QObject", "Rock Organ"), QT_TRANSLATE_NOOP("QObject", "Pipe Organ"),
    QT_TRANSLATE_NOOP("QObject", "Reed Organ"), QT_TRANSLATE_NOOP("QObject", "Accordion"),
    QT_TRANSLATE_NOOP("QObject", "Harmonica"), QT_TRANSLATE_NOOP("QObject", "Bandoneon"),
    QT_TRANSLATE_NOOP("QObject", "Nylon Guitar"), QT_TRANSLATE_NOOP("QObject", "Steel Guitar"),
    QT_TRANSLATE_NOOP("QObject", "Jazz Guitar"), QT_TRANSLATE_NOOP("QObject", "Clean Guitar"),
    QT_TRANSLATE_NOOP("QObject", "Muted Guitar"), QT_TRANSLATE_NOOP("QObject", "Overdrive Guitar"),
    QT_TRANSLATE_NOOP("QObject", "Distortion Guitar"), QT_TRANSLATE_NOOP("QObject", "Guitar Harmonics"),
    QT_TRANSLATE_NOOP("QObject", "Acoustic Bass"), QT_TRANSLATE_NOOP("QObject", "Finger Bass"),
    QT_TRANSLATE_NOOP("QObject", "Pick Bass"), QT_TRANSLATE_NOOP("QObject", "Fretless Bass"),
    QT_TRANSLATE_NOOP("QObject", "Slap Bass 1"), QT_TRANSLATE_NOOP("QObject", "Slap Bass 2"),
    QT_TRANSLATE_NOOP("QObject", "Synth Bass 1"), QT_TRANSLATE_NOOP("QObject", "Synth Bass 2"),
    QT_TRANSLATE_NOOP("QObject", "Violin"), QT_TRANSLATE_NOOP("QObject", "Viola"),
    QT_TRANSLATE_NOOP("QObject", "Cello"), QT_TRANSLATE_NOOP("QObject", "Double Bass"),
    QT_TRANSLATE_NOOP("QObject", "St. Trem. Strings"), QT_TRANSLATE_NOOP("QObject", "Pizzicato Strings"),
    QT_TRANSLATE_NOOP("QObject", "Orchestral Harp"), QT_TRANSLATE_NOOP("QObject", "Timpani"),
    QT_TRANSLATE_NOOP("QObject", "St. Strings Fast"), QT_TRANSLATE_NOOP("QObject", "St. Strings Slow"),
    QT_TRANSLATE_NOOP("QObject", "Synth Strings 1"), QT_TRANSLATE_NOOP("QObject", "Synth Strings 2"),
    QT_TRANSLATE_NOOP("QObject", "Concert Choir"), QT_TRANSLATE_NOOP("QObject", "Voice Oohs"),
    QT_TRANSLATE_NOOP("QObject", "Synth Voice"), QT_TRANSLATE_NOOP("QObject", "Orchestra Hit"),
    QT_TRANSLATE_NOOP("QObject", "Trumpet"), QT_TRANSLATE_NOOP("QObject", "Trombone"),
    QT_TRANSLATE_NOOP("QObject", "Tuba"), QT_TRANSLATE_NOOP("QObject", "Muted Trumpet"),
    QT_TRANSLATE_NOOP("QObject", "French Horns"), QT_TRANSLATE_NOOP("QObject", "Brass Section"),
    QT_TRANSLATE_NOOP("QObject", "Synth Brass 1"), QT_TRANSLATE_NOOP("QObject", "Synth Brass 2"),
    QT_TRANSLATE_NOOP("QObject", "Soprano Sax"), QT_TRANSLATE_NOOP("QObject", "Alto Sax"),
    QT_TRANSLATE_NOOP("QObject", "Tenor Sax"), QT_TRANSLATE_NOOP("QObject", "Baritone Sax"),
    QT_TRANSLATE_NOOP("QObject", "Oboe"), QT_TRANSLATE_NOOP("QObject", "English Horn"),
    QT_TRANSLATE_NOOP("QObject", "Bassoon"), QT_TRANSLATE_NOOP("QObject", "Clarinet"),
    QT_TRANSLATE_NOOP("QObject", "Piccolo"), QT_TRANSLATE_NOOP("QObject", "Flute"),
    QT_TRANSLATE_NOOP("QObject", "Recorder"), QT_TRANSLATE_NOOP("QObject", "Pan Flute"),
    QT_TRANSLATE_NOOP("QObject", "Bottle Blow"), QT_TRANSLATE_NOOP("QObject", "Shakuhachi"),
    QT_TRANSLATE_NOOP("QObject", "Irish Tin Whistle"), QT_TRANSLATE_NOOP("QObject", "Ocarina"),
    QT_TRANSLATE_NOOP("QObject", "Square Lead"), QT_TRANSLATE_NOOP("QObject", "Saw Lead"),
    QT_TRANSLATE_NOOP("QObject", "Synth Calliope"), QT_TRANSLATE_NOOP("QObject", "Chiffer Lead"),
    QT_TRANSLATE_NOOP("QObject", "Charang"), QT_TRANSLATE_NOOP("QObject", "Solo Vox"),
    QT_TRANSLATE_NOOP("QObject", "5th Saw Wave"), QT_TRANSLATE_NOOP("QObject", "Bass & Lead"),
    QT_TRANSLATE_NOOP("QObject", "Fantasia"), QT_TRANSLATE_NOOP("QObject", "Warm Pad"),
    QT_TRANSLATE_NOOP("QObject", "Polysynth"), QT_TRANSLATE_NOOP("QObject", "Space Voice"),
    QT_TRANSLATE_NOOP("QObject", "Bowed Glass"), QT_TRANSLATE_NOOP("QObject", "Metal Pad"),
    QT_TRANSLATE_NOOP("QObject", "Halo Pad"), QT_TRANSLATE_NOOP("QObject", "Sweep Pad"),
    QT_TRANSLATE_NOOP("QObject", "Ice Rain"), QT_TRANSLATE_NOOP("QObject", "Soundtrack"),
    QT_TRANSLATE_NOOP("QObject", "Crystal"), QT_TRANSLATE_NOOP("QObject", "Atmosphere"),
    QT_TRANSLATE_NOOP("QObject", "Brightness"), QT_TRANSLATE_NOOP("QObject", "Goblin"),
    QT_TRANSLATE_NOOP("QObject", "Echo Drops"), QT_TRANSLATE_NOOP("QObject", "Star Theme"),
    QT_TRANSLATE_NOOP("QObject", "Sitar"), QT_TRANSLATE_NOOP("QObject", "Banjo"),
    QT_TRANSLATE_NOOP("QObject", "Shamisen"), QT_TRANSLATE_NOOP("QObject", "Koto"),
    QT_TRANSLATE_NOOP("QObject", "Kalimba"), QT_TRANSLATE_NOOP("QObject", "Bagpipes"),
    QT_TRANSLATE_NOOP("QObject", "Fiddle"), QT_TRANSLATE_NOOP("QObject", "Shenai"),
    QT_TRANSLATE_NOOP("QObject", "Tinker Bell"), QT_TRANSLATE_NOOP("QObject", "Agogo"),
    QT_TRANSLATE_NOOP("QObject", "Steel Drums"), QT_TRANSLATE_NOOP("QObject", "Wood Block"),
    QT_TRANSLATE_NOOP("QObject", "Taiko Drum"), QT_TRANSLATE_NOOP("QObject", "Melodic Tom"),
    QT_TRANSLATE_NOOP("QObject", "Synth Drum"), QT_TRANSLATE_NOOP("QObject", "Reverse Cymbal"),
    QT_TRANSLATE_NOOP("QObject", "Fret Noise"), QT_TRANSLATE_NOOP("QObject", "Breath Noise"),
    QT_TRANSLATE_NOOP("QObject", "Seashore"), QT_TRANSLATE_NOOP("QObject", "Birds"),
    QT_TRANSLATE_NOOP("QObject", "Telephone 1"), QT_TRANSLATE_NOOP("QObject", "Helicopter"),
    QT_TRANSLATE_NOOP("QObject", "Applause"), QT_TRANSLATE_NOOP("QObject", "Gun Shot"),
};

// The user's lists: written at start-up only, read afterwards.
CString g_customInstrumentNames[kNumbers];
CString g_customDrumNames[kNumbers];

// Lines of a names file longer than this are skipped whole.
constexpr qint64 kMaxNamesLine = 1023;

// Pitch classes as a letter and whether it is raised.
constexpr char kLetters[] = "CCDDEFFGGAAB";
// Runs parallel to kLetters: class 1 is 'C' and raised, giving "C#", class 2 is 'D' and not
// raised.
constexpr bool kRaised[] = {false, true, false, true, false, false, true, false, true, false, true, false};

int PitchClass(int nKey)
{
    // The remainder of a negative number is negative in C++, so 12 is added and the remainder
    // taken again: -1 becomes 11, a valid index, and 60 becomes 0.
    return (nKey % 12 + 12) % 12;
}

// The left side of a names-file line as a number: its leading digits, and
// only a bare "0" for zero; -1 for anything else.
int NamesFileNumber(const QByteArray& left)
{
    // atoi also returns 0 for text without digits, so zero has to be recognised before the
    // conversion.
    if (left == "0")
        return 0;
    // "12abc" gives 12, while "abc", "00" and "128" give -1 and their lines are ignored.
    const int nNumber = std::atoi(left.constData());
    return nNumber >= 1 && nNumber < kNumbers ? nNumber : -1;
}

// The row of the number, or nIDNone when the table does not name it.
template <size_t N>
UINT FindRow(const NumberedRow (&rows)[N], int nNumber, UINT nIDNone)
{
    const auto* pRow = std::ranges::find(rows, nNumber, &NumberedRow::nNumber);
    return pRow != std::ranges::end(rows) ? pRow->nID : nIDNone;
}

// Range check shared by the block lookups. nBase is the id that index 0 would have, even when the
// block starts later: percussion key 35 is 22266 + 35 = 22301.
CString LoadIndexed(UINT nBase, int nIndex, int nFirst, int nLast)
{
    if (nIndex < nFirst || nIndex > nLast)
        return CString();
    return LoadResourceText(nBase + static_cast<UINT>(nIndex));
}

} // namespace

CString MidiStatusName(int nStatus)
{
    // No row has the id 0, so it can stand for "not found" and lead to the empty string.
    const UINT nID = FindRow(kStatusRows, nStatus, 0);
    return nID != 0 ? LoadResourceText(nID) : CString();
}

CString MidiSystemStatusName(int nStatus)
{
    return LoadResourceText(FindRow(kSystemStatusRows, nStatus, IDS_SYSTEM_STATUS_OTHER));
}

CString MidiMetaTypeName(int nType)
{
    return LoadResourceText(FindRow(kMetaTypeRows, nType, IDS_META_TYPE_OTHER));
}

CString MidiKeySignatureName(int nSharps)
{
    if (nSharps < -7 || nSharps > 7)
        return CString();
    // The sum is made in int because nSharps may be negative: -7 gives 20523 and 7 gives 20537.
    // Other strings in use lie close by, such as 20521 and 20540, hence the check above.
    return LoadResourceText(static_cast<UINT>(static_cast<int>(IDS_KEY_SIGNATURE_BASE) + nSharps));
}

CString MidiControllerName(int nController)
{
    // Controller 127 is id 20707, and 20708 is already a column heading of the event list, so the
    // clamp keeps larger numbers inside the block.
    return LoadResourceText(IDS_CONTROLLER_NAME_BASE + static_cast<UINT>(std::clamp(nController, 0, 127)));
}

CString ControllerChoiceName(int nItemValue)
{
    if (nItemValue == kTempoChoice)
        return LoadResourceText(IDS_CONTROLLER_CHOICE_TEMPO);
    if (nItemValue == kVelocityChoice)
        return LoadResourceText(IDS_CONTROLLER_CHOICE_VELOCITY);
    // The limit of 127 matters: 33128 and 33129, right after the block, are the velocity and tempo
    // texts, which belong to the item values 255 and 254.
    return LoadIndexed(IDS_CONTROLLER_CHOICE_BASE, nItemValue, 1, 127);
}

CString GetNamingSchemeName(int nScheme)
{
    if (nScheme == kSoundFontScheme)
        return LoadResourceText(IDS_GENERALUSER_GS);
    // The block has no string for scheme 5, so later schemes move down by one: scheme 4 reads
    // 20760, scheme 6 reads 20761 and scheme 12 reads 20767, the last index allowed.
    return LoadIndexed(IDS_NAMING_SCHEME_BASE, nScheme < kSoundFontScheme ? nScheme : nScheme - 1, 0,
                       kLastScheme - 1);
}

CString GeneralMidiProgramName(int nProgram)
{
    // The MT-32 list starts at 22129, directly after program 127 at 22128, so an unchecked 128
    // would show a name from the wrong list.
    return LoadIndexed(IDS_GM_PROGRAM_BASE, nProgram, 0, 127);
}

CString Mt32ProgramName(int nProgram)
{
    return LoadIndexed(IDS_MT32_PROGRAM_BASE, nProgram, 0, 127);
}

CString PercussionKeyName(int nKey)
{
    return LoadIndexed(IDS_PERCUSSION_KEY_BASE, nKey, 35, 81);
}

CString UnnamedNumberText(UINT nNumber)
{
    CString strText;
    // Number 0 shows as " - 1 - " and 127 as " - 128 - ".
    strText.Format(" - %u - ", nNumber + 1);
    return strText;
}

CString GetKeyName(int nKey)
{
    const int nClass = PitchClass(nKey);
    CString strName;
    // Key 61 has class 1 and 61 / 12 = 5, so it reads "C#-5".
    strName.Format("%c%s-%d", kLetters[nClass], kRaised[nClass] ? "#" : "", nKey / 12);
    return strName;
}

CString GetPitchClassName(int nKey)
{
    const int nClass = PitchClass(nKey);
    CString strName;
    strName.Format("%c%s", kLetters[nClass], kRaised[nClass] ? "#" : "");
    return strName;
}

const std::vector<CString>& GetSoundFontPresetNames()
{
    // A function-local static is initialised once, on the first call, even when threads race for
    // it. The translator must be installed by then, since a later language change doesn't rebuild
    // the list.
    static const std::vector<CString> names = [] {
        std::vector<CString> translated;
        translated.reserve(kNumbers);
        for (const char* lpszPreset : kSoundFontPresets)
            translated.emplace_back(QCoreApplication::translate("QObject", lpszPreset));
        // The context "QObject" has to match the one in the QT_TRANSLATE_NOOP marks, or the
        // translations are not found.
        return translated;
    }();
    return names;
}

CString GetInstrumentName(int nNumber, int nScheme)
{
    const bool bInRange = nNumber >= 0 && nNumber < kNumbers;
    // The user's lists return early so that an empty name stays empty instead of becoming a number
    // text at the end.
    if (nScheme == kCustomInstrumentScheme)
        return bInRange ? g_customInstrumentNames[nNumber] : CString();
    if (nScheme == kCustomDrumScheme)
        return bInRange ? g_customDrumNames[nNumber] : CString();
    CString strName;
    if (nScheme == kSoundFontScheme) {
        if (bInRange)
            strName = GetSoundFontPresetNames()[static_cast<size_t>(nNumber)];
    } else if (nScheme >= 0 && nScheme <= kLastScheme) {
        const SchemeRow& row = kSchemeRows[nScheme];
        // LoadIndexed adds the number itself, so the first number is taken off the id beforehand.
        // For scheme 8 that is 22301 - 35 = 22266, with 35 to 81 allowed; key 36 then reads 22302,
        // and key 34 comes back empty.
        if (row.nFirstId != 0)
            strName = LoadIndexed(row.nFirstId - static_cast<UINT>(row.nFirstNumber), nNumber, row.nFirstNumber,
                                  row.nFirstNumber + row.nCount - 1);
    }
    return strName.IsEmpty() ? UnnamedNumberText(static_cast<UINT>(nNumber)) : strName;
}

CString GetDrumName(int nNumber, int nScheme)
{
    // Programs and drum keys share one scheme numbering, so the scheme alone decides which kind of
    // name results.
    return GetInstrumentName(nNumber, nScheme);
}

void ClearCustomNames()
{
    for (int n = 0; n < kNumbers; ++n) {
        g_customInstrumentNames[n].Empty();
        g_customDrumNames[n].Empty();
    }
}

// Writes over the lists without clearing them: numbers the file doesn't mention keep their names,
// and of two lines for one number the later wins. Call ClearCustomNames first to start from empty
// lists.
bool ReadCustomNamesFile(const CString& strPath)
{
    QFile file(strPath.ToQString());
    if (strPath.IsEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    // Entries before the first section heading count as instruments.
    CString* pList = g_customInstrumentNames;
    while (!file.atEnd()) {
        QByteArray line = file.readLine(kMaxNamesLine + 2);
        // A piece that has no line end, though the file goes on, is the start of an overlong line.
        // The inner loop reads on to that line's end, so its tail isn't taken for a new entry.
        if (!line.endsWith('\n') && !file.atEnd()) {
            while (!file.atEnd() && !file.readLine(kMaxNamesLine + 2).endsWith('\n')) {
            }
            continue;
        }
        line = line.trimmed();
        if (line == "[InstrumentNames]") {
            pList = g_customInstrumentNames;
            continue;
        }
        if (line == "[DrumNames]") {
            pList = g_customDrumNames;
            continue;
        }
        // Only the first "=" separates, so "5 = a=b" names number 5 "a=b". Lines without one,
        // including blank lines and unknown headings, are passed over and leave the current
        // section as it was.
        const qsizetype nEquals = line.indexOf('=');
        if (nEquals < 0)
            continue;
        const int nNumber = NamesFileNumber(line.left(nEquals).trimmed());
        if (nNumber >= 0)
            pList[nNumber] = CString(line.mid(nEquals + 1).trimmed().constData());
    }
    // The path is stored only after the file could be opened, so a failed attempt keeps the
    // earlier setting. Without a settings owner the names are still read and the result is true.
    if (IPropertiesOwner* pSettings = GetSettings())
        pSettings->SetString(PROPERTY_INSTRUMENT_NAME_FILE, strPath);
    return true;
}

void LoadCustomNames()
{
    const IPropertiesOwner* pSettings = GetSettings();
    if (pSettings != nullptr && ReadCustomNamesFile(pSettings->GetString(PROPERTY_INSTRUMENT_NAME_FILE)))
        return;
    // Schemes 0 and 8 don't read the user's lists, so filling the lists from them is not circular.
    // Drum numbers outside 35 to 81 get number texts here: number 0 is stored as " - 1 - ".
    for (int n = 0; n < kNumbers; ++n) {
        g_customInstrumentNames[n] = GetInstrumentName(n, 0);
        g_customDrumNames[n] = GetDrumName(n, kGeneralMidiDrumScheme);
    }
}

void FillKeyNameCombo(CComboBox& combo, bool bNames, int nScheme)
{
    // Counts down so that high keys stand at the top. Rows are appended without emptying the
    // combo, so it must be empty and unsorted for row r to hold number 127 - r.
    for (int nNumber = kNumbers - 1; nNumber >= 0; --nNumber) {
        const CString strText = bNames ? GetInstrumentName(nNumber, nScheme) : GetKeyName(nNumber);
        const int nRow = combo.AddString(strText);
        // Uses the row that AddString returned, which ties the number to its own text wherever the
        // row was placed.
        combo.SetItemData(nRow, static_cast<DWORD_PTR>(nNumber));
    }
    combo.SetCurSel(0);
}

} // namespace tv
