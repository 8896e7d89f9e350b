// The reads of a row update that computes tableau entries where they are read (the two
// factorized kinds, U): rows[b][j] of basic b and nonbasic j comes from b's row once it has
// been read, else from the one column kept (when it is j's); otherwise a walk along row b (b
// was the last miss too) reads the row, and anything else, a walk down column j above all,
// reads the column. U offers rowRead, lastMiss, columnOf, column (by basic variable), and
// readRow and readColumn.
#pragma once

#include <cstdint>

template <class U, class Engine>
const typename Engine::Number& entryOnDemand(const U& u, const Engine& e, std::uint32_t b,
                                             std::uint32_t j) {
    static const typename Engine::Number zero = 0;
    if (!e.basic.contains(b) || !e.nonbasic.contains(j))
        return zero;
    if (u.rowRead[b])
        return e.rows[b].coeffs[j];
    const bool alongRow = b == u.lastMiss && u.columnOf != j;
    u.lastMiss = b;
    if (alongRow) {
        u.readRow(e, b);
        return e.rows[b].coeffs[j];
    }
    if (u.columnOf != j)
        u.readColumn(e, j);
    return u.column[b];
}

// Whether rows[b][j] is not zero: b's row is read for it.
template <class U, class Engine>
bool mentionsOnDemand(const U& u, const Engine& e, std::uint32_t b, std::uint32_t j) {
    if (!e.basic.contains(b) || !e.nonbasic.contains(j))
        return false;
    if (!u.rowRead[b])
        u.readRow(e, b);
    return !(e.rows[b].coeffs[j] == 0);
}
