#!/usr/bin/python3
"""The invariants' work done with numpy and scipy's cKDTree, to time beside bench_invariants.

Same sizes as the benchmarks: Cao's E1/E2 for d = 1..10 on 20,000 samples (tau 12), Rosenstein's
S(k) for k = 0..100 on 100,000 points in m = 3, and correlation sums for m = 1..10 at 48 radii on
50,000 samples. Maximum norm (p = inf) and every worker where scipy offers them.

    bench/invariants_peer.py [repetitions] [cao|rosenstein|sums]

scipy's count_neighbors runs on one thread: the correlation sums take minutes.
"""
import sys
import time

import numpy as np
from scipy.spatial import cKDTree


def lorenz(n, h=0.01, transient=2000):
    def f(s):
        return np.array([10 * (s[1] - s[0]), s[0] * (28 - s[2]) - s[1], s[0] * s[1] - 8.0 / 3 * s[2]])

    s = np.array([1.0, 1.0, 20.0])
    out = np.empty(n)
    for t in range(transient + n):
        if t >= transient:
            out[t - transient] = s[0]
        k1 = f(s)
        k2 = f(s + h / 2 * k1)
        k3 = f(s + h / 2 * k2)
        k4 = f(s + h * k3)
        s = s + h / 6 * (k1 + 2 * k2 + 2 * k3 + k4)
    return out


def embed(x, count, tau, d):
    return np.stack([x[k * tau:k * tau + count] for k in range(d)], axis=1)


def cao(x, tau):
    n = len(x)
    E = {}
    Estar = {}
    for d in range(1, 12):
        count = n - d * tau
        y = embed(x, count, tau, d)
        dist, idx = cKDTree(y).query(y, k=2, p=np.inf, workers=-1)
        j = idx[:, 1]
        r = dist[:, 1]
        i = np.arange(count)
        future = np.abs(x[i + d * tau] - x[j + d * tau])
        ok = r > 0
        E[d] = np.mean(np.maximum(r[ok], future[ok]) / r[ok])
        Estar[d] = np.mean(future[ok])
    return [E[d + 1] / E[d] for d in range(1, 11)], [Estar[d + 1] / Estar[d] for d in range(1, 11)]


def rosenstein(x, tau, m, K, w):
    count = len(x) - (m - 1) * tau - K
    y = embed(x, count, tau, m)
    # Enough candidates that one lies outside the Theiler window almost always.
    dist, idx = cKDTree(y).query(y, k=2 * w + 4, p=np.inf, workers=-1)
    i = np.arange(count)
    far = (np.abs(idx - i[:, None]) > w) & (dist > 0)
    first = np.argmax(far, axis=1)
    j = idx[i, first]
    full = embed(x, count + K, tau, m)
    S = np.empty(K + 1)
    for k in range(K + 1):
        S[k] = np.mean(np.log(np.max(np.abs(full[i + k] - full[j + k]), axis=1)))
    return S


def correlation_sums(x, tau, M, radii):
    count = len(x) - (M - 1) * tau
    sums = []
    for m in range(1, M + 1):
        tree = cKDTree(embed(x, count, tau, m))
        sums.append(tree.count_neighbors(tree, radii, p=np.inf))
    return sums


def timed(name, repetitions, work):
    if ONLY and ONLY not in name.lower():
        return
    best = float("inf")
    for _ in range(repetitions):
        start = time.perf_counter()
        work()
        best = min(best, time.perf_counter() - start)
    print(f"{name:40s} {best * 1000:10.1f} ms (best of {repetitions})")


ONLY = ""


def main():
    global ONLY
    repetitions = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    ONLY = {"cao": "cao", "rosenstein": "rosenstein", "sums": "correlation"}.get(sys.argv[2], "") if len(sys.argv) > 2 else ""
    rng = np.random.default_rng(17)
    x = lorenz(100000 + 300)
    noisy = x + rng.normal(0, 0.4, len(x))
    timed("Cao E1/E2 d=1..10, N=20000", repetitions, lambda: cao(noisy[:20000], 12))
    timed("Rosenstein S(k) k=0..100, N=100000, m=3", repetitions, lambda: rosenstein(x[:100000 + 2 * 16], 16, 3, 100, 50))
    span = x.max() - x.min()
    radii = span * 2.0 ** (-np.arange(1, 49) / 4.0)
    timed("Correlation sums m=1..10, 48 radii, N=50000", 1, lambda: correlation_sums(x[:50000], 16, 10, radii))


if __name__ == "__main__":
    main()
