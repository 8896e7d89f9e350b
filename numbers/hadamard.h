// Hadamard's bound on the minors of an integral matrix, kept column by column as rows arrive.
//
// For an integral matrix M and any m x m submatrix A, |det A| is at most the product of the
// Euclidean norms of A's columns, hence at most H = the product of the m largest column norms
// of M, each taken as at least 1. The norms are kept squared, so that the sums stay integral.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <gmpxx.h>

#include "numbers/rational.h"

// squaredNorms[j] += (d_ij - num(coeffs[j]))^2 for every j (d_ij = 1 if i == j, else 0): the
// matrix gains the row of the equation x_i - expr = 0, expr having the integral coefficients
// coeffs.
void addEquationNorms(std::vector<mpz_class>& squaredNorms, std::uint32_t i,
                      const std::vector<Rational>& coeffs);

// floor(sqrt(product of the m largest squared norms, each taken as at least 1)).
mpz_class hadamardBound(const std::vector<mpz_class>& squaredNorms, std::size_t m);
