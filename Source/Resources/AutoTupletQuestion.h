#pragma once
// The automatic tuplet search's question, built from the string table's
// note-value and tuplet words.

#include "Mac/MacMFC/String.h"

namespace tv {

// Describes a group given as two characters per symbol: the duration letter
// ('A' to 'I' a note, 'a' to 'i' a rest, from the double whole note to the
// 128th) and '0' for undotted, a higher character for dotted. Each kind of
// symbol is named once, notes before rests, longer before shorter, plain
// before dotted, plural when it occurs more than once: "quarter notes and
// eighth dotted note". Other letters and a trailing odd character are
// skipped. Fills and returns strPhrase.
CString& DescribeDurationGroup(const CString& strCodes, CString& strPhrase);

// The question asked before a tuplet of nTupletNotes (2 to 15) is applied to
// the groups like the one coded in strCodes.
CString FormatAutoTupletQuestion(int nTupletNotes, const CString& strCodes);

} // namespace tv
