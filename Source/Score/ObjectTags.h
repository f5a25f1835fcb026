#pragma once
// The tags of record kinds whose class is still to come. A class of one of
// these kinds takes its constant here as its TAG; the classes that exist
// name their own tag (CClefChunk::TAG ...).

#include "IO/ZuzFormat.h"

#include <algorithm>
#include <array>

namespace tv {

// Owned by a vertical event: the tablature stem in a voice slot, its note
// heads, the arpeggio.
constexpr LONG TAG_TAB_STEM = MakeTag("tstm");
constexpr LONG TAG_TAB_NOTE = MakeTag("tnot");
constexpr LONG TAG_ARPEGGIO = MakeTag("arpg");
// Stands in for a vertical event on a neighbouring staff.
constexpr LONG TAG_VISITING_EVENT = MakeTag("vis~");

// Positioned symbols.
constexpr LONG TAG_TEXT = MakeTag("text");
constexpr LONG TAG_CHORD_SYMBOL = MakeTag("guch");
constexpr LONG TAG_TEMPO_MARK = MakeTag("temk");
constexpr LONG TAG_TEMPO_RUBATO = MakeTag("temr");
constexpr LONG TAG_TEMPO_SYMBOL = MakeTag("temp");
constexpr LONG TAG_DYNAMICS = MakeTag("dyns");
constexpr LONG TAG_EXPRESSION = MakeTag("expr");
constexpr LONG TAG_BREATH = MakeTag("brth");
constexpr LONG TAG_PEDAL = MakeTag("pedl");
constexpr LONG TAG_FINGERING = MakeTag("fing");
constexpr LONG TAG_VISITING_PEDAL = MakeTag("pdv~");

// MIDI events without notation of their own.
constexpr LONG TAG_CONTROL_CHANGE = MakeTag("ctrl");
constexpr LONG TAG_PROGRAM_CHANGE = MakeTag("pchg");
constexpr LONG TAG_PITCH_BEND = MakeTag("bend");
constexpr LONG TAG_CHANNEL_PRESSURE = MakeTag("chpr");
constexpr LONG TAG_KEY_PRESSURE = MakeTag("kepr");
constexpr LONG TAG_SYSTEM_EXCLUSIVE = MakeTag("sysx");
constexpr LONG TAG_META = MakeTag("meta");

// Spanners: the data record ('-'), the view in each measure it crosses
// ('~') and the begin and end markers ('[', ']').
constexpr LONG TAG_BEAM = MakeTag("bea-");
constexpr LONG TAG_BEAM_VIEW = MakeTag("bea~");
constexpr LONG TAG_SLUR = MakeTag("slu-");
constexpr LONG TAG_SLUR_VIEW = MakeTag("slu~");
constexpr LONG TAG_SLUR_BEGIN = MakeTag("slu[");
constexpr LONG TAG_SLUR_END = MakeTag("slu]");
constexpr LONG TAG_TIE = MakeTag("tie-");
constexpr LONG TAG_TIE_VIEW = MakeTag("tie~");
constexpr LONG TAG_GLISSANDO = MakeTag("gli-");
constexpr LONG TAG_GLISSANDO_VIEW = MakeTag("gli~");
constexpr LONG TAG_HAIRPIN = MakeTag("dyn-");
constexpr LONG TAG_HAIRPIN_VIEW = MakeTag("dyn~");
constexpr LONG TAG_HAIRPIN_BEGIN = MakeTag("dyn[");
constexpr LONG TAG_HAIRPIN_END = MakeTag("dyn]");
constexpr LONG TAG_CRESCENDO = MakeTag("cre-");
constexpr LONG TAG_CRESCENDO_VIEW = MakeTag("cre~");
constexpr LONG TAG_CRESCENDO_BEGIN = MakeTag("cre[");
constexpr LONG TAG_CRESCENDO_END = MakeTag("cre]");
constexpr LONG TAG_ACCELERANDO = MakeTag("acc-");
constexpr LONG TAG_ACCELERANDO_VIEW = MakeTag("acc~");
constexpr LONG TAG_ACCELERANDO_BEGIN = MakeTag("acc[");
constexpr LONG TAG_ACCELERANDO_END = MakeTag("acc]");
constexpr LONG TAG_OTTAVA = MakeTag("al8-");
constexpr LONG TAG_OTTAVA_VIEW = MakeTag("al8~");
constexpr LONG TAG_OTTAVA_BEGIN = MakeTag("al8[");
constexpr LONG TAG_OTTAVA_END = MakeTag("al8]");
constexpr LONG TAG_TRILL = MakeTag("tri-");
constexpr LONG TAG_TRILL_VIEW = MakeTag("tri~");
constexpr LONG TAG_TRILL_BEGIN = MakeTag("tri[");
constexpr LONG TAG_TRILL_END = MakeTag("tri]");
constexpr LONG TAG_TUPLET = MakeTag("tup-");
constexpr LONG TAG_TUPLET_VIEW = MakeTag("tup~");
constexpr LONG TAG_TUPLET_BEGIN = MakeTag("tup[");
constexpr LONG TAG_TUPLET_END = MakeTag("tup]");
constexpr LONG TAG_PEDAL_LINE = MakeTag("ped-");
constexpr LONG TAG_PEDAL_LINE_VIEW = MakeTag("ped~");
constexpr LONG TAG_PEDAL_LINE_STEP = MakeTag("ped^");
constexpr LONG TAG_PEDAL_LINE_STEP_VISITOR = MakeTag("lpv~");
constexpr LONG TAG_OSSIA = MakeTag("oss-");
constexpr LONG TAG_OSSIA_VIEW = MakeTag("oss~");
constexpr LONG TAG_OSSIA_BEGIN = MakeTag("oss[");
constexpr LONG TAG_OSSIA_END = MakeTag("oss]");
constexpr LONG TAG_TREMOLO = MakeTag("tre-");
constexpr LONG TAG_TREMOLO_VIEW = MakeTag("tre~");

// The spanners' data records; unlike their views and markers they are no
// chunks.
constexpr std::array<LONG, 13> SPANNER_DATA_TAGS = {
    TAG_BEAM,    TAG_SLUR,  TAG_TIE,    TAG_GLISSANDO,  TAG_HAIRPIN, TAG_CRESCENDO, TAG_ACCELERANDO,
    TAG_OTTAVA,  TAG_TRILL, TAG_TUPLET, TAG_PEDAL_LINE, TAG_OSSIA,   TAG_TREMOLO,
};

constexpr BOOL IsSpannerDataTag(LONG tag)
{
    return std::find(SPANNER_DATA_TAGS.begin(), SPANNER_DATA_TAGS.end(), tag) != SPANNER_DATA_TAGS.end();
}

// The spanners' views, one per measure a spanner crosses.
constexpr std::array<LONG, 13> SPANNER_VIEW_TAGS = {
    TAG_BEAM_VIEW,   TAG_SLUR_VIEW,  TAG_TIE_VIEW,    TAG_GLISSANDO_VIEW,  TAG_HAIRPIN_VIEW, TAG_CRESCENDO_VIEW,
    TAG_ACCELERANDO_VIEW, TAG_OTTAVA_VIEW, TAG_TRILL_VIEW, TAG_TUPLET_VIEW, TAG_PEDAL_LINE_VIEW, TAG_OSSIA_VIEW,
    TAG_TREMOLO_VIEW,
};

constexpr BOOL IsSpannerViewTag(LONG tag)
{
    return std::find(SPANNER_VIEW_TAGS.begin(), SPANNER_VIEW_TAGS.end(), tag) != SPANNER_VIEW_TAGS.end();
}

// The begin and end markers of the kinds that have them.
constexpr std::array<LONG, 16> SPANNER_MARKER_TAGS = {
    TAG_SLUR_BEGIN,   TAG_SLUR_END,   TAG_HAIRPIN_BEGIN,      TAG_HAIRPIN_END,      TAG_CRESCENDO_BEGIN,
    TAG_CRESCENDO_END, TAG_OTTAVA_BEGIN, TAG_OTTAVA_END,      TAG_ACCELERANDO_BEGIN, TAG_ACCELERANDO_END,
    TAG_TRILL_BEGIN,  TAG_TRILL_END,  TAG_TUPLET_BEGIN,       TAG_TUPLET_END,       TAG_OSSIA_BEGIN,
    TAG_OSSIA_END,
};

} // namespace tv
