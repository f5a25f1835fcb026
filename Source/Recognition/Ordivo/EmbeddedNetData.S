/* The label tables and weight blobs of the 21 nets, compiled into the
 * program's read-only data: each label table (one 32-bit code per class)
 * padded to 16 bytes, then the net's float blob, 16-byte aligned; the nets
 * in the alphabetical order of their class names. The blobs are found on the
 * assembler's include path, which the build points at Resources/nets.
 */

    .section .rodata.ordivo_nets,"a"

/* ordivo_<class>_labels, ordivo_<class>_weights and ordivo_<class>_end (one
 * past the blob's last float). */
    .macro net class, blob, labels:vararg
    .balign 16
    .globl ordivo_\class\()_labels
    .hidden ordivo_\class\()_labels
ordivo_\class\()_labels:
    .long \labels
    .balign 16
    .globl ordivo_\class\()_weights
    .hidden ordivo_\class\()_weights
ordivo_\class\()_weights:
    .incbin "\blob"
    .globl ordivo_\class\()_end
    .hidden ordivo_\class\()_end
ordivo_\class\()_end:
    .endm

    net AllNet, "all.blob", 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, \
        52, 53, 54, 55, 56, 57, 58, 59, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, \
        81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 2, 3, \
        4, 5, 6, 7, 13, 9, 10, 11, 12, 14, 15, 16, 27, 28, 29, 30, 31, 32, 33, 60, 61, 62, 63, 64, \
        65, 92, 93, 94, 95
    net DotNet, "dotNet.blob", 15, 171
    net FlagNet, "flagNet.blob", 202, 203, 204, 205, 206, 171
    net MusicalSymbolsNet, "musicalSymbolsNet.blob", 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, \
        106, 107, 108, 109, 110, 111, 112, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, \
        125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, \
        143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, \
        161, 162, 163, 164, 165, 166
    net NetDigits, "digitRecognitionNet.blob", 17, 18, 19, 20, 21, 22, 23, 24, 25, 26
    net NoteheadsNet, "noteheadsNet.blob", 169, 170, 171
    net PedalsNet, "pedalsNet.blob", 158, 159, 171
    net RestsNet, "restsNet.blob", 114, 115, 116, 117, 194, 195, 197, 198, 199, 200, 171
    net SemicircleTimeSignNet, "semicircleTimeSignNet.blob", 125, 126, 171
    net ShortTieNet, "shortTieNet.blob", 207, 208, 171
    net SimileMarkNet, "SimileMarkNet.blob", 193, 171
    net SingleDigitsNet, "SingleDigitsNet.blob", 18, 19, 20, 21, 22, 171
    net SolidNoteheadsNet, "solidNoteheadsNet.blob", 169, 170, 171
    net StemMiddlesNet, "stemMiddlesNet.blob", 191, 171
    net StemNotesLinesNet, "stemNotesLinesNet.blob", 169, 171
    net StemNotesSpacesNet, "stemNotesSpacesNet.blob", 169, 171
    net TimeSignNumbersNet, "timeSignNumbersNet.blob", 173, 174, 175, 176, 177, 178, 179, 180, 183, \
        171
    net TrillNet, "TrillNet.blob", 201, 171
    net WholeNotesNet, "wholeNotesNet.blob", 97, 171
    net WholeNotesOnLineNet, "wholeNotesOnLinesNet.blob", 97, 171
    net WholeNotesOnSpaceNet, "wholeNotesOnSpacesNet.blob", 97, 171

    .section .note.GNU-stack,"",@progbits
