// Moves all the code linked after it by TAVRO_SHIFT_BYTES bytes; the bench
// links one copy before its own code and one between that and the engine's.
// On some processors calls of a few nanoseconds take up to a fifth longer or
// shorter with nothing changed but where their code lies, the rival's as
// much as ours, so bench/placements.sh builds the bench at several shifts
// and sets each figure beside its rival at every one.
#ifndef TAVRO_SHIFT_BYTES
#define TAVRO_SHIFT_BYTES 0
#endif
#ifndef TAVRO_SHIFT_NAME
#define TAVRO_SHIFT_NAME tavro_shift
#endif
#define TAVRO_STRING_OF(x) #x
#define TAVRO_STRING(x) TAVRO_STRING_OF(x)

asm(".text\n"
    ".p2align 12\n" TAVRO_STRING(TAVRO_SHIFT_NAME) ":\n"
    ".skip " TAVRO_STRING(TAVRO_SHIFT_BYTES) ", 0xCC\n");
