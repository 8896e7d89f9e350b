// Arithmetic modulo primes of up to 62 bits, one machine word: the primes of the exact side's
// factorizations, which lie just above 2^60.
//
// A remainder of a two-word number by p takes no division instruction. With p shifted left
// until its top bit is set, d = p 2^s, and its inverse v = floor((2^128 - 1) / d) - 2^64,
// Moller and Granlund's step finds u mod d for u = u1 2^64 + u0 with u1 < d from one product
// and two corrections; u mod p is then ((u 2^s) mod d) / 2^s, one or two such steps on the
// shifted number.
//
// A product by a fixed factor w < p takes one product more (Shoup): with w' = floor(w 2^64 / p),
// q = floor(w' t / 2^64) falls short of floor(w t / p) by at most one, so w t - q p, computed
// modulo 2^64, lies in [0, 2p).
//
// Every result is the exact residue: the same whatever way it was computed.
#pragma once

#include <gmp.h>

#include <cstdint>

__extension__ typedef unsigned __int128 WordPair;

// v = floor((2^128 - 1) / d) - 2^64 for d = p shifted until its top bit is set; p > 0.
inline mp_limb_t wordPreinverse(mp_limb_t p) {
    const mp_limb_t d = p << __builtin_clzl(p);
    return static_cast<mp_limb_t>(~static_cast<WordPair>(0) / d);
}

// (u1 2^64 + u0) mod d for d with its top bit set, v its inverse, u1 < d.
inline mp_limb_t wordRemainderNormalized(mp_limb_t u1, mp_limb_t u0, mp_limb_t d, mp_limb_t v) {
    const WordPair q = static_cast<WordPair>(v) * u1 + ((static_cast<WordPair>(u1) << 64) | u0);
    const mp_limb_t q1 = static_cast<mp_limb_t>(q >> 64) + 1;
    const mp_limb_t q0 = static_cast<mp_limb_t>(q);
    mp_limb_t r = u0 - q1 * d;
    if (r > q0)
        r += d;
    if (r >= d)
        r -= d;
    return r;
}

// (hi 2^64 + lo) mod p, any hi; pinv = wordPreinverse(p).
inline mp_limb_t wordReduce(mp_limb_t hi, mp_limb_t lo, mp_limb_t p, mp_limb_t pinv) {
    const int s = __builtin_clzl(p);
    const mp_limb_t d = p << s;
    if (s == 0)
        return wordRemainderNormalized(hi >= d ? hi - d : hi, lo, d, pinv);
    // (hi, lo) 2^s = top 2^128 + mid 2^64 + low, top < 2^s <= d.
    const mp_limb_t top = hi >> (64 - s);
    const mp_limb_t mid = (hi << s) | (lo >> (64 - s));
    const mp_limb_t low = lo << s;
    const mp_limb_t r =
        top == 0 ? (mid >= d ? mid - d : mid) : wordRemainderNormalized(top, mid, d, pinv);
    return wordRemainderNormalized(r, low, d, pinv) >> s;
}

// A two-word number mod p.
inline mp_limb_t wordReduce(WordPair u, mp_limb_t p, mp_limb_t pinv) {
    return wordReduce(static_cast<mp_limb_t>(u >> 64), static_cast<mp_limb_t>(u), p, pinv);
}

// (a b) mod p.
inline mp_limb_t wordMulMod(mp_limb_t a, mp_limb_t b, mp_limb_t p, mp_limb_t pinv) {
    return wordReduce(static_cast<WordPair>(a) * b, p, pinv);
}

// (a + b) mod p and (a - b) mod p, for a, b < p < 2^63.
inline mp_limb_t wordAddMod(mp_limb_t a, mp_limb_t b, mp_limb_t p) {
    const mp_limb_t t = a + b;
    return t >= p ? t - p : t;
}
inline mp_limb_t wordSubMod(mp_limb_t a, mp_limb_t b, mp_limb_t p) {
    return a >= b ? a - b : a - b + p;
}

// floor(w 2^64 / p): the companion of a fixed factor w < p in Shoup's product.
inline mp_limb_t wordShoupFactor(mp_limb_t w, mp_limb_t p) {
    return static_cast<mp_limb_t>((static_cast<WordPair>(w) << 64) / p);
}

// (w t) mod p by Shoup's method, wShoup = wordShoupFactor(w, p), p < 2^63.
inline mp_limb_t wordMulShoup(mp_limb_t w, mp_limb_t t, mp_limb_t wShoup, mp_limb_t p) {
    const mp_limb_t q = static_cast<mp_limb_t>((static_cast<WordPair>(wShoup) * t) >> 64);
    const mp_limb_t r = w * t - q * p;
    return r >= p ? r - p : r;
}

// x^-1 mod p for 0 < x < p, p prime below 2^62 (any width: the residue tableau's primes too).
mp_limb_t wordInverseMod(mp_limb_t x, mp_limb_t p);

// Whether n is prime, and the least prime above n, for n below 2^62.
bool wordIsPrime(mp_limb_t n);
mp_limb_t wordNextPrime(mp_limb_t n);
