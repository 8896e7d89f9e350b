#include "certify/certificate.h"

// GMP writes a rational in lowest terms as p or p/q, q > 1, the sign on p.
void printModel(std::ostream& os, const Problem& problem, const Model& model) {
    os << "model";
    for (std::uint32_t i = 0; i < model.size(); ++i)
        os << ' ' << problem.names[i] << '=' << model[i];
    os << std::endl;
}

void printFarkas(std::ostream& os, const Problem& problem, const FarkasCertificate& farkas) {
    os << "farkas";
    for (const FarkasTerm& t : farkas)
        os << ' ' << problem.names[problem.numVars + t.constraint] << '=' << t.multiplier;
    os << std::endl;
}
