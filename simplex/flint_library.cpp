/*
 * Opens the library with dlopen and fills a table of function pointers by symbol name, once per
 * process; when the library or a symbol is missing, it prints a message and exits.
 */
#include "simplex/flint_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

template <class Function> void bind(void* library, Function& f, const char* name) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
        std::fprintf(stderr, "lrabench: %s has no %s: %s\n", LRABENCH_FLINT_SONAME, name,
                     dlerror());
        std::exit(EXIT_FAILURE);
    }
    f = reinterpret_cast<Function>(symbol);
}

FlintLibrary load() {
    void* library = dlopen(LRABENCH_FLINT_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "lrabench: cannot load FLINT's library: %s\n", dlerror());
        std::exit(EXIT_FAILURE);
    }
    FlintLibrary f;
    bind(library, f.matInit, "nmod_mat_init");
    bind(library, f.matClear, "nmod_mat_clear");
    bind(library, f.matLu, "nmod_mat_lu");
    bind(library, f.matTranspose, "nmod_mat_transpose");
    bind(library, f.setNumThreads, "flint_set_num_threads");
    return f;
}

} // namespace

const FlintLibrary& flintLibrary() {
    // The first call runs load, and concurrent first callers wait for it; the handle is not
    // closed, so the pointers stay valid.
    static const FlintLibrary library = load();
    return library;
}
