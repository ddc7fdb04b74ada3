/* The recorded bytes, built into the floor as they stand.  TRACE is the
 * trace file's path as a string, given on the command line. */
    .section .rodata
    .globl floor_trace
    .globl floor_trace_end
floor_trace:
    .incbin TRACE
floor_trace_end:
    .section .note.GNU-stack, "", @progbits
