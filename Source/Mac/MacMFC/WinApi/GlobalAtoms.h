#pragma once
// The Win32 global atom table. There is no system-wide table here: atoms
// live in a table of this process, which is all the shell's DDE open needs.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

using ATOM = WORD;

// The atom of the name, made on first use and counted on every further one;
// names compare without case. 0 for a null or empty name, or a name longer
// than 255 characters, or when the table is full.
ATOM GlobalAddAtomA(LPCSTR lpString);
// Drops one use of the atom and frees it with the last. 0 on success; the
// atom itself when it is not in the table.
ATOM GlobalDeleteAtom(ATOM nAtom);
// The atom of the name without counting a use; 0 when there is none.
ATOM GlobalFindAtomA(LPCSTR lpString);

} // namespace tv
