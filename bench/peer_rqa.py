#!/usr/bin/python3
"""A peer for bench_rqa written with numpy: the same computations as the benchmarks, done the
way a numpy user would (rows of the plot as arrays, numpy's FFT and argsort for IAAFT), timed
on the same series. Prints seconds per task and the values, so both can be compared.

    bench/peer_rqa.py [POINTS_RQA] [POINTS_SWEEP] [VALUES_IAAFT]
"""
import sys
import time

import numpy as np


def lorenz(n, step):
    def f(s):
        return np.array([10 * (s[1] - s[0]), s[0] * (28 - s[2]) - s[1], s[0] * s[1] - 8.0 / 3 * s[2]])

    s = np.array([1.0, 1.0, 20.0])

    def advance(s):
        k1 = f(s)
        k2 = f(s + step / 2 * k1)
        k3 = f(s + step / 2 * k2)
        k4 = f(s + step * k3)
        return s + step / 6 * (k1 + 2 * k2 + 2 * k3 + k4)

    for _ in range(2000):
        s = advance(s)
    x = np.empty(n)
    for t in range(n):
        x[t] = s[0]
        s = advance(s)
    return x


def embed(x, m, tau):
    n = len(x) - (m - 1) * tau
    return np.stack([x[c * tau:c * tau + n] for c in range(m)], axis=1)


def runs(flags):
    """Lengths of the runs of True in a boolean vector."""
    padded = np.concatenate(([False], flags, [False]))
    edges = np.flatnonzero(padded[1:] != padded[:-1])
    return edges[1::2] - edges[::2]


def rqa(y, eps, lmin=2, vmin=2):
    """Max norm, Theiler window 1, border lines counted: rows for the vertical lines, diagonals
    for the diagonal ones."""
    n = len(y)
    diag = np.zeros(n + 1, dtype=np.int64)
    vert = np.zeros(n + 1, dtype=np.int64)
    rec = 0
    for k in range(1, n):
        d = np.max(np.abs(y[:n - k] - y[k:]), axis=1)
        r = d <= eps
        rec += int(r.sum())
        np.add.at(diag, runs(r), 2)
    for j in range(n):
        r = np.max(np.abs(y - y[j]), axis=1) <= eps
        r[j] = False
        np.add.at(vert, runs(r), 1)
    l = np.arange(n + 1)
    det = (l[lmin:] * diag[lmin:]).sum() / (l * diag).sum()
    lam = (l[vmin:] * vert[vmin:]).sum() / (l * vert).sum()
    return 2 * rec / (n * (n - 1)), det, lam


def sweep(y, thresholds, lmin=2):
    """RR and DET for every threshold, distances computed once per diagonal."""
    n = len(y)
    rr = np.zeros(len(thresholds))
    inl = np.zeros(len(thresholds))
    for k in range(1, n):
        d = np.max(np.abs(y[:n - k] - y[k:]), axis=1)
        for i, e in enumerate(thresholds):
            r = d <= e
            rr[i] += r.sum()
            lengths = runs(r)
            inl[i] += lengths[lengths >= lmin].sum()
    return 2 * rr / (n * (n - 1)), inl / rr


def iaaft(x, count, iterations, seed):
    rng = np.random.default_rng(seed)
    amplitude = np.abs(np.fft.rfft(x))
    sorted_x = np.sort(x)
    out = []
    for _ in range(count):
        r = rng.permutation(x)
        for _ in range(iterations):
            spectrum = np.fft.rfft(r)
            spectrum = amplitude * np.exp(1j * np.angle(spectrum))
            s = np.fft.irfft(spectrum, len(x))
            r = np.empty_like(x)
            r[np.argsort(s, kind="stable")] = sorted_x
        out.append(r)
    return out


def main():
    n_rqa = int(sys.argv[1]) if len(sys.argv) > 1 else 20000
    n_sweep = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    n_iaaft = int(sys.argv[3]) if len(sys.argv) > 3 else 100000
    noise = np.random.default_rng(17).normal(0.0, 0.4, max(n_rqa, n_sweep, n_iaaft) + 30)
    m, tau = 3, 15

    x = lorenz(n_rqa + 2 * tau, 0.01) + noise[:n_rqa + 2 * tau]
    y = embed(x, m, tau)
    n = len(y)
    # epsilon for RR 3 %: from a sample of the pairs, as numpy users do
    i = np.random.default_rng(1).integers(0, n, 2000000)
    j = np.random.default_rng(2).integers(0, n, 2000000)
    keep = i != j
    eps = np.quantile(np.max(np.abs(y[i[keep]] - y[j[keep]]), axis=1), 0.03)
    start = time.perf_counter()
    rr, det, lam = rqa(y, eps)
    print(f"rqa N={n}: {time.perf_counter() - start:.2f} s  RR={rr:.5f} DET={det:.6f} LAM={lam:.6f} eps={eps!r}")

    x = lorenz(n_sweep + 2 * tau, 0.01) + noise[:n_sweep + 2 * tau]
    y = embed(x, m, tau)
    diameter = max(np.ptp(y[:, c]) for c in range(m))
    thresholds = 0.25 * diameter * np.arange(1, 49) / 48
    start = time.perf_counter()
    rr, det = sweep(y, thresholds)
    print(f"sweep N={len(y)} x 48: {time.perf_counter() - start:.2f} s  DET[10]={det[10]:.6f}")

    x = lorenz(n_iaaft, 0.01) + noise[:n_iaaft]
    start = time.perf_counter()
    iaaft(x, 39, 100, 1)
    print(f"iaaft 39 x {n_iaaft} x 100: {time.perf_counter() - start:.2f} s")


if __name__ == "__main__":
    main()
