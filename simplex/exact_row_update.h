// The exact engine's row update: pivots on residues, rationals only where they are read.
//
// Rows added with integral coefficients, each once, form an integral system M (one equation
// x_i - expr_i = 0 per row, as added). For every basis B of M, every tableau entry and every
// multiplier is a ratio of two minors of M with the basis determinant delta = det M_B as
// denominator; so entry * delta is an integer, and Hadamard's inequality bounds it, and delta,
// by H = the product of the m largest column norms of M (m rows; norms below 1 count as 1).
// While that holds the tableau lives in a `ResidueTableau` over primes whose product exceeds
// 2H + 1, and every pivot is one word multiply-add per prime per entry.
//
// `rows` and `alphaRows` then serve as a cache: a basic row marked fresh holds its reduced
// rationals, any other entry is computed when read, R = entry * delta by Chinese remaindering
// and entry = R / delta brought to lowest terms by one gcd. Zero tests need no integer at all.
// Basis installation moves nonbasic values wholesale and recomputes every basic value as its
// row at the nonbasic values, summing integers R * V over one common denominator.
//
// The multipliers need no residues of their own when every row was added for a slack
// variable s_k = firstSlack + k over an expression without slack variables: the equation of
// s_k is then the only one to mention s_k, with coefficient 1, so comparing coefficients of
// s_k on both sides of "b - rows[b] = sum_k alphaRows[b][k] * (s_k - expr_k)" gives
//     alphaRows[b][k] = 1 if b = s_k,  0 if s_k is another basic variable,  -rows[b][s_k] else.
//
// A row added with a non-integral coefficient, or for a variable that was already basic,
// ends the scheme for the engine's life: the textbook update on rationals takes over. A row
// added while residues are in use brings every row back to rationals first.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "numbers/eps_value.h"
#include "problem/linear_expr.h"
#include "simplex/residue_tableau.h"

struct ExactKind;
template <class Kind> struct Simplex;

// Per-thread temporaries of the exact row update and of the value arithmetic.
struct ExactScratch {
    mpz_class numerator, denominator, term, gcd; // of addProduct
    mpz_class lifted, sumReal, sumEps;           // integers read back from residues
    std::vector<std::uint32_t> residues;         // one word per prime
};

struct ExactRowUpdate {
    using Row = LinearExpr<Rational>;
    using Move = std::pair<std::uint32_t, EpsValue<Rational>>;

    bool known = true;                             // rows integral as added, none replaced
    bool slackForm = true;                         // every row added for a slack, over no slack
    bool active = false;                           // residues hold the basic rows
    std::uint32_t primeLimit = 1u << 31;           // every prime lies below it
    std::uint32_t loads = 0;                       // times the residues were loaded from rationals
    std::vector<mpz_class> columnNorms;            // squared norms of the columns of M, by variable
    mpz_class hadamard;                            // H of the loaded tableau
    std::uint32_t valueHeadroom = 64;              // bits of the primes' product beyond 2H + 1
    ResidueTableau tableau;                        // the basic rows while active
    mutable mpz_class det = 1;                     // |delta|, current unless detStale
    mutable int detSign = 1;                       // the sign of delta
    mutable bool detStale = false;                 // det is to be read back from the residues
    mutable std::vector<unsigned char> freshRow;   // by variable: rows[b] holds rationals
    mutable std::vector<unsigned char> freshAlpha; // the same for alphaRows[b]

    // rows[i] becomes expr; M gains its equation.
    void addRow(Simplex<ExactKind>& e, std::uint32_t i, const Row& expr);
    // The pivot's first step on the calling thread, before the sets change; a value step
    // theta moves the basic values here, reading the rows as rationals.
    void enter(Simplex<ExactKind>& e, std::uint32_t r, std::uint32_t c,
               const EpsValue<Rational>* theta);
    // Basic row b no longer mentions c (inside the parallel region, after the exchange); c's
    // own row is left as enter made it.
    void eliminate(Simplex<ExactKind>& e, std::uint32_t b, std::uint32_t r, std::uint32_t c,
                   const std::vector<std::uint32_t>& nonbasic, const EpsValue<Rational>* theta,
                   ExactScratch& scratch);

    // rows[b][j], computed if need be (on the thread that owns the engine).
    const Rational& entry(const Simplex<ExactKind>& e, std::uint32_t b, std::uint32_t j) const;
    // Whether rows[b][j] is not zero, without computing it.
    bool mentions(const Simplex<ExactKind>& e, std::uint32_t b, std::uint32_t j) const;
    // rows[i] and alphaRows[i], every entry computed.
    const Row& row(const Simplex<ExactKind>& e, std::uint32_t i) const;
    const Row& alphaRow(const Simplex<ExactKind>& e, std::uint32_t i) const;

    // Each nonbasic variable of moves goes to its value, every basic value following its row.
    void moveNonbasic(Simplex<ExactKind>& e, const std::vector<Move>& moves);

    // Every basic row and multiplier row back in `rows` and `alphaRows`; residues dropped.
    void settle(Simplex<ExactKind>& e);

  private:
    bool load(Simplex<ExactKind>& e, const mpz_class& nextDet);
    void readDet(ExactScratch& scratch) const;
    void materialise(Rational& out, std::uint32_t b, std::uint32_t s, ExactScratch& scratch) const;
    void materialiseRow(const Simplex<ExactKind>& e, std::uint32_t b, ExactScratch& scratch) const;
    void materialiseAlpha(const Simplex<ExactKind>& e, std::uint32_t b,
                          ExactScratch& scratch) const;
};
