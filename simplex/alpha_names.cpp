/*
 * Builds the names alpha0, alpha1 and so on in a heap vector the caller must delete.
 */
#include "simplex/engine.h"

#include <sstream>

std::vector<std::string>* makeAlphaNames(std::uint32_t count) {
    auto* result = new std::vector<std::string>(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        std::ostringstream name;
        name << "alpha" << k;
        (*result)[k] = name.str();
    }
    return result;
}
