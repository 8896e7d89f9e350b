// FLINT's dense matrices modulo a word prime, from the library loaded at their first use.
//
// FLINT's library and NTL's, which it brings, bind all of their symbols when they are loaded,
// some 8 000: about 5 ms, as long as the whole search on a small sparse model whose
// factorizations are all sparse and need none of it. So no command links FLINT; the first
// dense LU opens the library (by its soname, found at configure time), and a run that makes
// none never loads it.
#pragma once

#include <flint/nmod_mat.h>

struct FlintLibrary {
    void (*matInit)(nmod_mat_t mat, slong rows, slong cols, mp_limb_t n);
    void (*matClear)(nmod_mat_t mat);
    slong (*matLu)(slong* permutation, nmod_mat_t a, int rankCheck);
    void (*matTranspose)(nmod_mat_t b, const nmod_mat_t a);
    void (*setNumThreads)(int threads);
};

// The library's functions, loaded at the first call; a library that cannot be loaded ends the
// process with a message naming it.
const FlintLibrary& flintLibrary();
