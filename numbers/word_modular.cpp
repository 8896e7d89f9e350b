#include "numbers/word_modular.h"

#include <span>

namespace {

// b^e mod n.
mp_limb_t powerMod(mp_limb_t b, mp_limb_t e, mp_limb_t n, mp_limb_t ninv) {
    mp_limb_t r = 1 % n;
    for (b %= n; e != 0; e >>= 1) {
        if (e & 1)
            r = wordMulMod(r, b, n, ninv);
        b = wordMulMod(b, b, n, ninv);
    }
    return r;
}

} // namespace

// Miller and Rabin's test: to the bases 2, 7 and 61 below 4 759 123 141, which no composite
// there passes, and to the first twelve prime bases above, which no composite below 3.3e24
// passes.
bool wordIsPrime(mp_limb_t n) {
    static constexpr mp_limb_t small[] = {2, 7, 61};
    static constexpr mp_limb_t bases[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
    if (n < 2)
        return false;
    for (const mp_limb_t b : bases)
        if (n % b == 0)
            return n == b;
    if (n % 61 == 0)
        return n == 61;
    mp_limb_t odd = n - 1;
    int twos = 0;
    for (; (odd & 1) == 0; odd >>= 1)
        ++twos;
    const mp_limb_t ninv = wordPreinverse(n);
    const bool below = n < 4759123141u;
    for (const mp_limb_t b :
         below ? std::span<const mp_limb_t>(small) : std::span<const mp_limb_t>(bases)) {
        mp_limb_t x = powerMod(b, odd, n, ninv);
        if (x == 1 || x == n - 1)
            continue;
        bool witness = true;
        for (int i = 1; i < twos && witness; ++i) {
            x = wordMulMod(x, x, n, ninv);
            witness = x != n - 1;
        }
        if (witness)
            return false;
    }
    return true;
}

// Euclid's algorithm on (p, x), keeping the cofactor of x: r_i = t_i x mod p, |t_i| <= p.
mp_limb_t wordInverseMod(mp_limb_t x, mp_limb_t p) {
    std::int64_t t0 = 0, t1 = 1;
    mp_limb_t r0 = p, r1 = x;
    while (r1 != 0) {
        const mp_limb_t q = r0 / r1;
        const mp_limb_t r = r0 - q * r1;
        r0 = r1;
        r1 = r;
        const std::int64_t t = t0 - static_cast<std::int64_t>(q) * t1;
        t0 = t1;
        t1 = t;
    }
    return t0 < 0 ? static_cast<mp_limb_t>(t0 + static_cast<std::int64_t>(p))
                  : static_cast<mp_limb_t>(t0);
}

mp_limb_t wordNextPrime(mp_limb_t n) {
    do
        ++n;
    while (!wordIsPrime(n));
    return n;
}
