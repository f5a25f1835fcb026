/* The own text engine's trained tables, compiled into the program's
 * read-only data as the files Tools/ocrtrain wrote them, each 16-byte
 * aligned. The files are found on the assembler's include path, which the
 * build points at Resources/ocr.
 */

    .section .rodata.ocr_tables,"a"

/* ocr_<name>_table and ocr_<name>_end (one past its last byte). */
    .macro ocr_table name, file
    .balign 16
    .globl ocr_\name\()_table
    .hidden ocr_\name\()_table
ocr_\name\()_table:
    .incbin "\file"
    .globl ocr_\name\()_end
    .hidden ocr_\name\()_end
ocr_\name\()_end:
    .endm

    ocr_table svm_tree, "svm_tree.bin"
    ocr_table plausibility, "plausibility.bin"
    ocr_table digits, "digits.bin"
    ocr_table italic, "italic.bin"

    .section .note.GNU-stack,"",@progbits
