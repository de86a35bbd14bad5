#pragma once

// A hot loop marked VELTO_VECTOR_CLONES is compiled twice, for AVX2 and for the
// baseline x86-64, and the program picks the one the processor runs when it starts.
// Only for integer work, whose results cannot depend on the vector width. A
// ThreadSanitizer build keeps the baseline only: the selector runs while the program
// is being loaded, before the sanitizer's runtime is up, and would crash there.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define VELTO_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VELTO_VECTOR_CLONES
#endif
