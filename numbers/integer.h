// An integer in one word while its magnitude stays below 2^62, on the heap beyond: the
// coefficients of the exact side's rows, most of them small.
//
// The word holds 2x + 1 for a small x, and otherwise points (an even address) to a GMP
// integer of its own.
#pragma once

#include <gmp.h>
#include <gmpxx.h>

#include <cstdint>
#include <utility>

class Integer {
  public:
    static constexpr std::int64_t wordLimit = (std::int64_t(1) << 62) - 1; // largest |x| in a word

    Integer() = default;
    explicit Integer(const mpz_class& x) {
        if (mpz_fits_slong_p(x.get_mpz_t())) {
            const long w = mpz_get_si(x.get_mpz_t());
            if (w >= -wordLimit && w <= wordLimit) {
                v_ = tag(w);
                return;
            }
        }
        v_ = reinterpret_cast<std::intptr_t>(copy(x.get_mpz_t()));
    }
    Integer(const Integer& o)
        : v_(o.isWord() ? o.v_ : reinterpret_cast<std::intptr_t>(copy(o.big()))) {}
    Integer(Integer&& o) noexcept : v_(o.v_) { o.v_ = tag(0); }
    Integer& operator=(const Integer& o) {
        if (this != &o) {
            Integer c(o);
            std::swap(v_, c.v_);
        }
        return *this;
    }
    Integer& operator=(Integer&& o) noexcept {
        std::swap(v_, o.v_);
        return *this;
    }
    ~Integer() {
        if (!isWord()) {
            mpz_clear(big());
            delete big();
        }
    }

    bool isWord() const { return (v_ & 1) != 0; }
    std::int64_t word() const { return v_ >> 1; } // the value, when isWord()

    // The value mod p, in [0, p).
    mp_limb_t residue(mp_limb_t p) const {
        if (!isWord())
            return mpz_fdiv_ui(big(), p);
        const std::int64_t w = word();
        const mp_limb_t m = static_cast<mp_limb_t>(w < 0 ? -w : w) % p;
        return w < 0 && m != 0 ? p - m : m;
    }
    // sum += y * this, sum -= y * this
    void addProductTo(mpz_ptr sum, mpz_srcptr y) const { accumulate(sum, y, true); }
    void subProductFrom(mpz_ptr sum, mpz_srcptr y) const { accumulate(sum, y, false); }
    void toMpz(mpz_ptr out) const {
        if (isWord())
            mpz_set_si(out, static_cast<long>(word()));
        else
            mpz_set(out, big());
    }

  private:
    // sum += y * this when add, sum -= y * this otherwise.
    void accumulate(mpz_ptr sum, mpz_srcptr y, bool add) const {
        if (!isWord()) {
            (add ? mpz_addmul : mpz_submul)(sum, y, big());
            return;
        }
        const std::int64_t w = word();
        const unsigned long magnitude = static_cast<unsigned long>(w < 0 ? -w : w);
        (add == (w >= 0) ? mpz_addmul_ui : mpz_submul_ui)(sum, y, magnitude);
    }
    static std::intptr_t tag(std::int64_t w) { return static_cast<std::intptr_t>(w * 2 + 1); }
    static mpz_ptr copy(mpz_srcptr x) {
        mpz_ptr z = new __mpz_struct;
        mpz_init_set(z, x);
        return z;
    }
    mpz_ptr big() const { return reinterpret_cast<mpz_ptr>(v_); }

    std::intptr_t v_ = tag(0);
};
