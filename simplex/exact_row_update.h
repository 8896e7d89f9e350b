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
//
// The concerns live in files of their own: exact_row_update.cpp the rows, the pivot's two
// steps and when residues are (re)loaded; exact_row_load.cpp the load into residues;
// exact_row_cache.cpp the determinant and the rationals brought back for reads;
// exact_basic_values.cpp the basic values recomputed after nonbasic variables move.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "numbers/eps_value.h"
#include "problem/linear_expr.h"
#include "simplex/kind.h"
#include "simplex/residue_tableau.h"

template <class Kind> struct Simplex;
template <class Kind> struct RowUpdateOf;

// Per-thread temporaries of the reads from residues.
struct ResidueScratch {
    mpz_class lifted, gcd;               // an integer read back, and its gcd with delta
    mpz_class sums[2];                   // a basic value's real and eps numerators
    std::vector<std::uint32_t> residues; // one word per prime
    // Allocated once per thread and reused by every read that thread makes.
    static ResidueScratch& ofThread();
};

struct ExactRowUpdate {
    using Row = LinearExpr<Rational>;
    using Move = std::pair<std::uint32_t, EpsValue<Rational>>;
    using Entries = std::vector<std::pair<std::uint32_t, Rational>>;

    bool residuesApply = true;                     // rows integral as added, none replaced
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
    // The same from the row's non-zero entries, written into the dense row: the tableau is dense.
    void addRow(Simplex<ExactKind>& e, std::uint32_t i, const Entries& entries);
    // The pivot's first step on the calling thread, before the sets change; a value step
    // theta moves the basic values here, reading the rows as rationals.
    void enter(Simplex<ExactKind>& e, std::uint32_t r, std::uint32_t c,
               const EpsValue<Rational>* theta);
    // Basic row b no longer mentions c (inside the parallel region, after the exchange); c's
    // own row is left as enter made it.
    void eliminate(Simplex<ExactKind>& e, std::uint32_t b, std::uint32_t r, std::uint32_t c,
                   const std::vector<std::uint32_t>& nonbasic, ProductScratch& scratch);

    // rows[b][j], computed if need be (on the thread that owns the engine).
    const Rational& entry(const Simplex<ExactKind>& e, std::uint32_t b, std::uint32_t j) const;
    // Whether rows[b][j] is not zero, without computing it.
    bool mentions(const Simplex<ExactKind>& e, std::uint32_t b, std::uint32_t j) const;
    // rows[i] and alphaRows[i], every entry computed.
    const Row& row(const Simplex<ExactKind>& e, std::uint32_t i) const;
    const Row& alphaRow(const Simplex<ExactKind>& e, std::uint32_t i) const;

    // Each nonbasic variable of moves goes to its value, every basic value following its row.
    void moveNonbasic(Simplex<ExactKind>& e, const std::vector<Move>& moves);

    // Every basic row and multiplier row back in `rows` and `alphaRows` as rationals; the
    // residues are dropped.
    void backToRationals(Simplex<ExactKind>& e);

  private:
    bool load(Simplex<ExactKind>& e, const mpz_class& nextDet);
    // Whether basic b's row (fresh = freshRow) or multipliers (freshAlpha) must be read
    // from the residues: rows[b] or alphaRows[b] is not current.
    bool stale(const Simplex<ExactKind>& e, std::uint32_t b,
               const std::vector<unsigned char>& fresh) const;
    void readDet(ResidueScratch& scratch) const;
    // out = sign(delta) * n / d in lowest terms, for d > 0 a multiple of |delta|; n is
    // consumed. The one way back from an integer read from residues to a rational.
    void toRational(Rational& out, mpz_class& n, const mpz_class& d, mpz_class& gcd) const;
    void materialise(Rational& out, std::uint32_t b, std::uint32_t s,
                     ResidueScratch& scratch) const;
    void materialiseRow(const Simplex<ExactKind>& e, std::uint32_t b,
                        ResidueScratch& scratch) const;
    void materialiseAlpha(const Simplex<ExactKind>& e, std::uint32_t b,
                          ResidueScratch& scratch) const;
};

template <> struct RowUpdateOf<ExactKind> { using type = ExactRowUpdate; };
