// The score document's own settings and their pages in the settings dialog.
#include "Tonvia4Doc.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiRandomStyle.h"
#include "MIDI/StyleSwing.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Settings/PropertyGrid.h"

#include <QCoreApplication>

#include <vector>

namespace tv {
namespace {

constexpr const char* kTimesNewRoman = "Times New Roman";
// The font table's rows start six ids apart, from 8256 to 8286. This button takes the next step,
// 8292, so the measure-number row starts at 8293 instead.
constexpr UINT PROPERTY_TEXT_STYLES_BUTTON = 8292;
constexpr UINT PROPERTY_LAST_MEASURE_NUMBERS = 8299;

// Translates a text that has no string-table id, in the context CTonvia4Doc. Qt gives back the
// source text when it finds no translation. The lookup happens when the property is declared, not
// when its page is shown.
CString DocLiteralText(const char* lpszText)
{
    return CString(QCoreApplication::translate("CTonvia4Doc", lpszText));
}

} // namespace

// Declares the visible set page by page and then the internal set. The declaring calls name no
// set, so a setting's place follows from which Create call came last, and that order must be kept.
// Each page has a grid of its own that ends with its block, before the next page begins.
void CTonvia4Doc::RegisterProperties()
{
    // The document's own settings travel in its files; they are not stored.
    CreateVisibleSet(false);
    SetVisibleSetCaption(LoadStringResource(IDS_DOCUMENT_PREFERENCES));
    {
        CPropertyGrid grid(*this, IDS_PAGE_TEXT_SYMBOLS, false);
        // The table's heads, its seven rows and the button.
        grid.Group(IDS_PAGE_TEXT_SYMBOLS, 9);
        grid.FontTable({
            {IDS_MULTIMEASURE_RESTS, 8256, kTimesNewRoman, true, true},
            {IDS_TUPLETS, 8262, kTimesNewRoman, true, true},
            {IDS_TEXT_KIND_DYNAMICS, 8268, kTimesNewRoman, true, true},
            {IDS_CODA_MARKINGS, 8274, kTimesNewRoman, true, true},
            {IDS_TEXT_KIND_TEMPO, 8280, kTimesNewRoman, true, true},
            {IDS_EXPRESSION, 8286, kTimesNewRoman, false, true},
            {IDS_MEASURE_NUMBERS, 8293, "Arial", false, false},
        });
        grid.Command(PROPERTY_TEXT_STYLES_BUTTON, ID_TEXT_STYLES, IDS_TEXT_STYLES_BUTTON);
    }
    // The same declarations also run with the program as owner, so ids such as 8240 exist in both
    // sets and a change there reaches both. Here the shared pages come between the text page and
    // the chord page.
    DeclareSharedProperties(*this);
    {
        CPropertyGrid grid(*this, IDS_PAGE_CHORD_SYMBOLS, false);
        grid.Group(IDS_GENERAL, 3);
        grid.Choice(8194, 0, IDS_CHORD_SYMBOL_APPEARANCE,
                    {IDS_CHORD_NAME_AND_FRETBOARD, IDS_FRETBOARD_ONLY, IDS_CHORD_NAME_ONLY, IDS_NO_SYMBOL});
        grid.Check(8196, true, IDS_LONG_TONALITY_NAMES);
        grid.SpinField(8203, 100, IDS_GUITAR_CHORDS_SCALE, 10, 500);
        // The rows follow the order of the calls, not of the ids: 8197 comes before 8193 here. The
        // number is the row count, so a control added below needs it raised.
        grid.Group(IDS_CHORD_NAME, 5);
        grid.Font(8197, kTimesNewRoman, IDS_FONT_NAME);
        grid.Colour(8193, 0, IDS_COLOR);
        grid.Check(8200, false, IDS_FONT_BOLD);
        grid.Check(8198, false, IDS_FONT_ITALIC);
        grid.SpinField(8201, 100, IDS_SIZE_PERCENT, 10, 300);
    }
    {
        CPropertyGrid grid(*this, IDS_PAGE_PLAYBACK, false);
        grid.Group(IDS_TIME_SIGNATURE, 1);
        grid.Choice(8321, 0, IDS_LOCK_TO_TIME_SIGNATURE_LABEL, {IDS_LOCK_TO_TIME_SIGNATURE, IDS_PLAY_AS_WRITTEN});
        grid.Group(IDS_SWING, 1);
        grid.Check(PROPERTY_SWING, false, IDS_SWING_BEAMED_PAIRS);
        grid.Group(IDS_RANDOMIZER, 3);
        grid.Check(PROPERTY_RANDOMIZE, false, IDS_RANDOMIZE_START_AND_VELOCITY);
        // The defaults come from the style class, and ApplyPlaybackStyles falls back on the same
        // constants, so page and playback agree.
        grid.Percent(PROPERTY_RANDOM_TIMING, CMidiRandomStyle::DEFAULT_TIMING, IDS_RANDOM_START_TIME, 1, 50);
        grid.Percent(PROPERTY_RANDOM_VELOCITY, CMidiRandomStyle::DEFAULT_VELOCITY, IDS_RANDOM_VELOCITY, 1, 50);
        // Dynamics marks and hairpins of a grand staff are otherwise
        // carried over to the partner staff.
        grid.Group(CString(), 1);
        grid.Check(8388, false, DocLiteralText("Dynamics apply to one staff of a grand staff only"));
    }

    CreateInternalSet(false);
    // The measure-number appearance the view's toggle brings back.
    DeclareInt(PROPERTY_LAST_MEASURE_NUMBERS, false, 2);
}

// Brings the playback model's styles into line with the document's swing and randomizer settings.
// It compares with what the model already holds, so calling it again adds no second style.
void CTonvia4Doc::ApplyPlaybackStyles()
{
    // A model still to build takes the styles once built.
    if (m_pMidi == nullptr || m_pMidi->IsBuildPending())
        return;
    const CMidiStylesGroup& styles = m_pMidi->GetStyles();
    // The styles groups hold a style by count; the last release deletes it.
    if (!GetVisibleBool(PROPERTY_SWING))
        m_pMidi->RemoveStyle(CMidiNoteGroup::kindSwing);
    else if (styles.FindStyle(CMidiNoteGroup::kindSwing) == nullptr)
        m_pMidi->AddStyle(new CStyleSwing());
    const int nTiming = GetVisibleIntOr(PROPERTY_RANDOM_TIMING, CMidiRandomStyle::DEFAULT_TIMING);
    const int nVelocity = GetVisibleIntOr(PROPERTY_RANDOM_VELOCITY, CMidiRandomStyle::DEFAULT_VELOCITY);
    if (!GetVisibleBool(PROPERTY_RANDOMIZE)) {
        m_pMidi->RemoveStyle(CMidiNoteGroup::kindRandom);
    } else if (auto* pRandom = static_cast<CMidiRandomStyle*>(styles.FindStyle(CMidiNoteGroup::kindRandom))) {
        // The style is already in the group, so it gets the new amounts in place. Rendering must
        // follow, as tracks rendered before would still carry the old amounts; it runs even when
        // the amounts are unchanged.
        pRandom->SetAmounts(nTiming, nVelocity);
        m_pMidi->RerenderAllTracks();
    } else {
        m_pMidi->AddStyle(new CMidiRandomStyle(nTiming, nVelocity));
    }
}

void CTonvia4Doc::DeclareSharedProperties(IPropertiesOwner& owner)
{
    {
        CPropertyGrid grid(owner, IDS_PAGE_SYSTEMS, true);
        grid.Group(IDS_PART_NAMES, 1);
        // A default is an index into the list: 5 here picks the sixth text, IDS_DONT_SHOW.
        // Inserting a text ahead of it would change the meaning of the default and of any index
        // already saved.
        grid.Choice(8240, 5, IDS_SHOW_PART_NAMES,
                    {IDS_NAMES_AND_ABBREVIATIONS, IDS_NAMES_ONLY, IDS_ABBREVIATIONS_ONLY, IDS_ABBREVIATE_FIRST_SYSTEM,
                     IDS_PART_NUMBERS, IDS_DONT_SHOW});
        grid.Group(IDS_MEASURE_NUMBERS, 3);
        grid.Check(8241, true, IDS_NUMBER_FIRST_MEASURE);
        grid.Field(8242, 1, IDS_STARTING_NUMBER, 0, 100);
        // Default 2 is IDS_EVERY_MEASURE, and RegisterProperties gives
        // PROPERTY_LAST_MEASURE_NUMBERS the same 2.
        grid.Choice(8243, 2, IDS_APPEARANCE, {IDS_NO_MEASURE_NUMBERS, IDS_EVERY_STAFF, IDS_EVERY_MEASURE});
        grid.Group(IDS_CLEFS, 1);
        grid.Choice(8254, 0, IDS_SHOW_CLEFS, {IDS_IN_ALL_SYSTEMS, IDS_IN_FIRST_SYSTEM_ONLY});
        grid.Group(IDS_LYRIC, 1);
        grid.Choice(8247, 0, IDS_LYRIC_APPEARANCE, {IDS_SHOW_AND_PRINT, IDS_DONT_SHOW_OR_PRINT});
        grid.Group(IDS_CROSS_STAFF_VOICING, 1);
        grid.Choice(8248, 0, IDS_LINE_STYLE, {IDS_LINE_SOLID, IDS_LINE_DOTTED});
        grid.Group(DocLiteralText("Auto-spacing"), 1);
        grid.Check(8352, true, DocLiteralText("Constrain measure widths"));
        grid.Group(IDS_EDITING, 3);
        grid.Check(8251, true, IDS_MINIMIZE_REFORMATTING);
        grid.Check(8252, true, IDS_DISPLAY_RHYTHMIC_ERRORS);
        grid.Check(8253, true, IDS_SUGGEST_AUTO_TUPLETS);
    }
    {
        CPropertyGrid grid(owner, IDS_PAGE_SCORE_SYMBOLS, true);
        grid.Group(IDS_TRIPLET, 2);
        grid.Choice(8208, 0, IDS_TRIPLET_ANGLE, {IDS_TRIPLET_FLAT, IDS_TRIPLET_BEAMED, IDS_TRIPLET_ROUND, IDS_NO_SYMBOL});
        grid.Check(8209, false, IDS_INSIDE_BRACKET);
        grid.Group(IDS_OCTAVAS, 2);
        grid.Font(8213, kTimesNewRoman, IDS_FONT_NAME);
        grid.SpinField(8214, 100, IDS_SIZE_PERCENT, 10, 300);
        grid.Group(IDS_OVERLAP_MODE, 1);
        grid.Check(8225, true, IDS_OVERLAP_NOTES);
    }
    {
        CPropertyGrid grid(owner, IDS_PAGE_NUMBERS, true);
        grid.Group(IDS_PAGE_NUMBERS, 4);
        grid.Choice(8244, 2, IDS_SHOW_PAGE_NUMBERS, {IDS_ALL_PAGES, IDS_WITHOUT_FIRST_PAGE, IDS_NO_PAGE_NUMBERS});
        grid.Choice(8245, 2, IDS_HORIZONTAL_POSITION,
                    {IDS_POSITION_LEFT, IDS_POSITION_RIGHT, IDS_POSITION_MIDDLE, IDS_POSITION_INSIDE,
                     IDS_POSITION_OUTSIDE});
        grid.Choice(8246, 1, IDS_VERTICAL_POSITION, {IDS_POSITION_TOP, IDS_POSITION_BOTTOM});
        grid.SpinField(8300, 1, IDS_BEGINNING_PAGE_NUMBER, 1, 10000);
    }
}

} // namespace tv
