#!/usr/bin/env python3
"""The Spectrum tab's work done with scipy.signal, to time beside bench_spectrum.

Same sizes and settings as the benchmarks: the plain periodogram of 10 million values (mean
removed, no window, one-sided density) and Welch's method on 10 million values with Hann segments
of 4096 at 50 % overlap.

    bench/peer_spectrum.py [repetitions] [periodogram|welch]
"""
import sys
import time

import numpy as np
from scipy import signal


def noisy_sines(n):
    t = np.arange(n, dtype=np.float64)
    rng = np.random.default_rng(3)
    return np.sin(0.0123 * t) + 0.5 * np.sin(0.4 * t) + rng.normal(0.0, 0.3, n)


def timed(name, repetitions, work):
    best = float("inf")
    for _ in range(repetitions):
        start = time.perf_counter()
        work()
        best = min(best, time.perf_counter() - start)
    print(f"{name:40s} {best * 1000:10.1f} ms (best of {repetitions})")


def main():
    repetitions = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    only = sys.argv[2] if len(sys.argv) > 2 else ""
    x = noisy_sines(10_000_000)
    if only in ("", "periodogram"):
        timed("periodogram N=10000000", repetitions, lambda: signal.periodogram(x, detrend="constant"))
    if only in ("", "welch"):
        timed("Welch N=10000000, segments 4096", repetitions,
              lambda: signal.welch(x, window="hann", nperseg=4096, detrend="constant"))


if __name__ == "__main__":
    main()
