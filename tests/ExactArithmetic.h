/*
 * Fits a polynomial to integer samples without rounding until the last step: exactFit builds and
 * solves the normal equations in BigInt, and ratio turns pairs of integers into long doubles at
 * the end. BigInt holds a sign beside a magnitude of 32-bit limbs. Its static helpers work on
 * magnitudes alone, the operators settle the sign, and make restores the canonical form that
 * compare and leading rely on. A division that leaves a remainder ends the program through
 * exactDiv.
 */
#pragma once
// Reference results computed exactly, in big-integer arithmetic, for the suites that check what
// the smoothing gives against values known without the program.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include <QtGlobal>

// Just enough of a signed big integer for fraction-free elimination: +, -, *, exact /.
class BigInt
{
public:
    BigInt(long long value = 0) : negative_(value < 0)
    {
        // Negated in unsigned arithmetic, because the most negative long long has no positive
        // counterpart in its own type.
        unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value;
        while (magnitude) {
            limbs_.push_back(static_cast<std::uint32_t>(magnitude));
            magnitude >>= 32;
        }
    }

    bool isZero() const { return limbs_.empty(); }

    friend BigInt operator+(const BigInt &a, const BigInt &b)
    {
        // Equal signs add magnitudes; otherwise the smaller is taken from the larger, whose sign
        // wins. 5 + (-7) gives 7 - 5 = 2 with b's sign, so -2.
        if (a.negative_ == b.negative_)
            return make(add(a.limbs_, b.limbs_), a.negative_);
        if (compare(a.limbs_, b.limbs_) >= 0)
            return make(subtract(a.limbs_, b.limbs_), a.negative_);
        return make(subtract(b.limbs_, a.limbs_), b.negative_);
    }
    friend BigInt operator-(const BigInt &a, const BigInt &b) { return a + (-b); }
    BigInt operator-() const { return make(limbs_, !negative_); }
    friend BigInt operator*(const BigInt &a, const BigInt &b)
    {
        return make(multiply(a.limbs_, b.limbs_), a.negative_ != b.negative_);
    }
    // Division that must leave no remainder.
    BigInt exactDiv(const BigInt &divisor) const
    {
        // The divisor must not be zero, since divide reads its top limb.
        Limbs remainder;
        BigInt quotient = make(divide(limbs_, divisor.limbs_, remainder), negative_ != divisor.negative_);
        if (!remainder.empty())
            qFatal("inexact division in the reference fit");
        return quotient;
    }

    // num / den to about 19 significant digits.
    friend long double ratio(const BigInt &num, const BigInt &den)
    {
        // Zero has no limbs, and leading reads the top one; den must therefore be non-zero as
        // well.
        if (num.isZero())
            return 0.0L;
        int numExponent = 0, denExponent = 0;
        const long double n = num.leading(numExponent), d = den.leading(denExponent);
        // Just the difference of the exponents is applied, so two integers far beyond the range of
        // long double still give a usable quotient.
        const long double q = std::ldexp(n / d, numExponent - denExponent);
        return num.negative_ != den.negative_ ? -q : q;
    }

private:
    using Limbs = std::vector<std::uint32_t>;

    // Strips high zero limbs and clears the sign of zero, so each value has one representation;
    // the helpers may therefore return untrimmed results.
    static BigInt make(Limbs limbs, bool negative)
    {
        while (!limbs.empty() && limbs.back() == 0)
            limbs.pop_back();
        BigInt result;
        result.limbs_ = std::move(limbs);
        result.negative_ = negative && !result.limbs_.empty();
        return result;
    }
    // The top 64 bits as a long double times 2^exponent.
    long double leading(int &exponent) const
    {
        // Bit length: limbs {0, 1} give 64 - 31 = 33. Beyond 64 bits the lower ones are cut off,
        // not rounded; 100 bits give a shift of 36.
        const int bits = static_cast<int>(32 * limbs_.size()) - std::countl_zero(limbs_.back());
        const int shift = std::max(0, bits - 64);
        unsigned long long top = 0;
        for (int bit = bits - 1; bit >= shift; --bit)
            top = (top << 1) | ((limbs_[bit / 32] >> (bit % 32)) & 1u);
        exponent = shift;
        return static_cast<long double>(top);
    }
    static int compare(const Limbs &a, const Limbs &b)
    {
        // More limbs means a larger number only because neither operand has high zero limbs.
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
        for (std::size_t i = a.size(); i-- > 0;)
            if (a[i] != b[i])
                return a[i] < b[i] ? -1 : 1;
        return 0;
    }
    static Limbs add(const Limbs &a, const Limbs &b)
    {
        // One limb more than the longer operand takes the last carry.
        Limbs r(std::max(a.size(), b.size()) + 1, 0);
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i + 1 < r.size(); ++i) {
            carry += static_cast<std::uint64_t>(i < a.size() ? a[i] : 0) + (i < b.size() ? b[i] : 0);
            r[i] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        r.back() = static_cast<std::uint32_t>(carry);
        return r;
    }
    static Limbs subtract(const Limbs &a, const Limbs &b) // |a| >= |b|
    {
        Limbs r(a.size(), 0);
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            std::int64_t d = static_cast<std::int64_t>(a[i]) - (i < b.size() ? b[i] : 0) - borrow;
            // A negative digit borrows 2^32 from the next: {0, 1} - {1} gives 2^32 - 1 in the low
            // limb and 0 in the high one.
            borrow = d < 0;
            r[i] = static_cast<std::uint32_t>(d + (borrow << 32));
        }
        return r;
    }
    static Limbs multiply(const Limbs &a, const Limbs &b)
    {
        Limbs r(a.size() + b.size(), 0);
        for (std::size_t i = 0; i < a.size(); ++i) {
            std::uint64_t carry = 0;
            for (std::size_t j = 0; j < b.size(); ++j) {
                // Cannot overflow: (2^32 - 1)^2 plus two more terms of at most 2^32 - 1 is exactly
                // 2^64 - 1.
                carry += static_cast<std::uint64_t>(a[i]) * b[j] + r[i + j];
                r[i + j] = static_cast<std::uint32_t>(carry);
                carry >>= 32;
            }
            // Assigned, not added, because earlier rows have not reached this limb.
            r[i + b.size()] = static_cast<std::uint32_t>(carry);
        }
        return r;
    }
    // Knuth's algorithm D.
    static Limbs divide(const Limbs &u, const Limbs &v, Limbs &remainder)
    {
        // Also guarantees m >= n below, so that m - n + 1 does not wrap.
        if (compare(u, v) < 0) {
            remainder = u;
            return {};
        }
        const std::size_t n = v.size(), m = u.size();
        // Shifting both operands until the divisor's top bit is set leaves the quotient unchanged
        // and keeps the trial digit at most 2 too large. The dividend gains a limb for the bits
        // shifted out.
        const int s = std::countl_zero(v.back());
        Limbs vn(n), un(m + 1);
        for (std::size_t i = n; i-- > 0;)
            vn[i] = (v[i] << s) | (s && i ? static_cast<std::uint32_t>(static_cast<std::uint64_t>(v[i - 1]) >> (32 - s)) : 0);
        un[m] = s ? static_cast<std::uint32_t>(static_cast<std::uint64_t>(u[m - 1]) >> (32 - s)) : 0;
        for (std::size_t i = m; i-- > 0;)
            un[i] = (u[i] << s) | (s && i ? static_cast<std::uint32_t>(static_cast<std::uint64_t>(u[i - 1]) >> (32 - s)) : 0);
        Limbs q(m - n + 1, 0);
        constexpr std::uint64_t base = 1ULL << 32;
        for (std::size_t j = m - n + 1; j-- > 0;) {
            const std::uint64_t top = (static_cast<std::uint64_t>(un[j + n]) << 32) | un[j + n - 1];
            std::uint64_t qhat = top / vn[n - 1];
            std::uint64_t rhat = top % vn[n - 1];
            // Lowers the trial digit by testing it against the divisor's second limb, which a
            // one-limb divisor lacks. Once rhat reaches the base the test can no longer hold, and
            // rhat << 32 would lose bits.
            while (qhat >= base || (n >= 2 && qhat * vn[n - 2] > ((rhat << 32) | un[j + n - 2]))) {
                --qhat;
                rhat += vn[n - 1];
                if (rhat >= base)
                    break;
            }
            std::int64_t k = 0, t = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint64_t p = qhat * vn[i];
                t = static_cast<std::int64_t>(un[i + j]) - k - static_cast<std::int64_t>(p & 0xFFFFFFFFu);
                un[i + j] = static_cast<std::uint32_t>(t);
                // k carries the high half of the product plus the borrow from t into the next
                // limb.
                k = static_cast<std::int64_t>(p >> 32) - (t >> 32);
            }
            t = static_cast<std::int64_t>(un[j + n]) - k;
            un[j + n] = static_cast<std::uint32_t>(t);
            q[j] = static_cast<std::uint32_t>(qhat);
            // A negative top means the digit was still one too large: the divisor is added back
            // once, and the carry out of the top limb cancels the borrow.
            if (t < 0) {
                --q[j];
                std::uint64_t carry = 0;
                for (std::size_t i = 0; i < n; ++i) {
                    carry += static_cast<std::uint64_t>(un[i + j]) + vn[i];
                    un[i + j] = static_cast<std::uint32_t>(carry);
                    carry >>= 32;
                }
                un[j + n] = static_cast<std::uint32_t>(un[j + n] + carry);
            }
        }
        remainder.assign(n, 0);
        // Undoes the normalising shift; un[i + 1] exists for the last i because un has m + 1
        // limbs.
        for (std::size_t i = 0; i < n; ++i)
            remainder[i] = (un[i] >> s) | (s ? static_cast<std::uint32_t>(static_cast<std::uint64_t>(un[i + 1]) << (32 - s)) : 0);
        // exactDiv recognises an exact division by an empty remainder, so zero limbs must go.
        while (!remainder.empty() && remainder.back() == 0)
            remainder.pop_back();
        while (!q.empty() && q.back() == 0)
            q.pop_back();
        return q;
    }

    // Least significant limb first; zero is the empty vector.
    Limbs limbs_;
    bool negative_ = false;
};

// Coefficients run from the constant term upwards; values and derivatives hold one entry per
// sample, the derivative being per sample step.
struct ExactFit
{
    std::vector<long double> coefficients, values, derivatives;
};

// The least-squares polynomial of degree min(degree, n-1) in k through integer samples, from the
// normal equations in the raw basis k^l solved by Bareiss' fraction-free elimination: every
// number stays an integer, and the coefficients come out as X_l / det with integer X_l.
inline ExactFit exactFit(const std::vector<long long> &samples, int degree)
{
    const int n = static_cast<int>(samples.size());
    // Needs at least one sample and a degree of 0 or more. Three samples with degree 5 give 3
    // terms, a parabola through them all.
    const int terms = std::min(degree, n - 1) + 1;
    std::vector<std::vector<BigInt>> powers(static_cast<std::size_t>(n)); // k^e, e = 0 .. 2 degree
    for (int k = 0; k < n; ++k) {
        BigInt p = 1;
        // The matrix needs exponents up to r + c = 2 (terms - 1). Starting from 1 makes 0^0 equal
        // 1.
        for (int e = 0; e < 2 * terms - 1; ++e) {
            powers[k].push_back(p);
            p = p * BigInt(k);
        }
    }
    // The last column holds the right side. Samples 1, 3, 5 with degree 1 give rows 3 3 9 and 3 5
    // 13.
    std::vector<std::vector<BigInt>> m(static_cast<std::size_t>(terms), std::vector<BigInt>(terms + 1));
    for (int r = 0; r < terms; ++r) {
        for (int c = 0; c < terms; ++c)
            for (int k = 0; k < n; ++k)
                m[r][c] = m[r][c] + powers[k][r + c];
        for (int k = 0; k < n; ++k)
            m[r][terms] = m[r][terms] + BigInt(samples[k]) * powers[k][r];
    }
    // Dividing by the previous pivot is exact because the entries are minors of the original
    // matrix. No row exchange is needed: with distinct k and no more terms than samples, the
    // pivots are positive. The example's second row becomes 0 6 12.
    BigInt previous = 1;
    for (int p = 0; p + 1 < terms; ++p) {
        for (int r = p + 1; r < terms; ++r) {
            for (int c = p + 1; c <= terms; ++c)
                m[r][c] = (m[r][c] * m[p][p] - m[r][p] * m[p][c]).exactDiv(previous);
            // Cleared after the column loop, which still reads it as the multiplier.
            m[r][p] = 0;
        }
        previous = m[p][p];
    }
    // The last pivot is the determinant. Scaling the unknowns by it keeps them integers: in the
    // example det = 6, x[1] = 6 * 12 / 6 = 12 and x[0] = (6 * 9 - 3 * 12) / 3 = 6, hence 1 + 2k.
    const BigInt det = m[terms - 1][terms - 1];
    std::vector<BigInt> x(static_cast<std::size_t>(terms)); // det * P_l
    for (int r = terms - 1; r >= 0; --r) {
        BigInt sum = det * m[r][terms];
        for (int c = r + 1; c < terms; ++c)
            sum = sum - m[r][c] * x[c];
        x[r] = sum.exactDiv(m[r][r]);
    }
    ExactFit fit;
    for (int l = 0; l < terms; ++l)
        fit.coefficients.push_back(ratio(x[l], det));
    for (int k = 0; k < n; ++k) {
        // Horner's scheme on the integers, so each result is rounded once, in ratio. At k = 2 the
        // example gives 30 / 6 = 5 and slope 12 / 6 = 2.
        BigInt value = 0, slope = 0;
        for (int l = terms - 1; l >= 0; --l) {
            value = value * BigInt(k) + x[l];
            if (l > 0)
                slope = slope * BigInt(k) + x[l] * BigInt(l);
        }
        fit.values.push_back(ratio(value, det));
        fit.derivatives.push_back(ratio(slope, det));
    }
    return fit;
}
