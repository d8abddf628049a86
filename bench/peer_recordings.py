#!/usr/bin/env python3
"""A peer for bench_recordings: the same three recordings read into float64 arrays the way a numpy
user would, timed (best of a few runs, after one run that brings the file into the page cache).

  EDF   a 32-signal EDF of one hour at 512 Hz, written here from the published layout, read with
        numpy.fromfile and scaled to physical values as EDF readers do, plus its time column
  HDF5  20 datasets of 10 M doubles, written and read with h5py
  WAV   one hour of 16-bit stereo at 48 kHz, written and read with soundfile (float64), plus the
        time column numpy.arange(n) / rate

    bench/peer_recordings.py [FOLDER]
"""
import os
import sys
import tempfile
import time

import h5py
import numpy as np
import soundfile


def best(read, runs=3):
    read()
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        read()
        times.append(time.perf_counter() - start)
    return min(times)


def field(text, width):
    return text.ljust(width)[:width].encode("ascii")


def write_edf(path, signals=32, rate=512, seconds=3600):
    head = b"".join([field("0", 8), field("X X X X", 80), field("Startdate X X X X", 80), field("01.01.27", 8),
                     field("00.00.00", 8), field(str(256 * (signals + 1)), 8), field("", 44),
                     field(str(seconds), 8), field("1", 8), field(str(signals), 4)])
    per_signal = [("EEG %d" % s, 16) for s in range(signals)]
    head += b"".join(field(label, 16) for label, _ in per_signal)
    head += b"".join(field("", 80) for _ in range(signals))
    head += b"".join(field("uV", 8) for _ in range(signals))
    head += b"".join(field("-3000", 8) for _ in range(signals))
    head += b"".join(field("3000", 8) for _ in range(signals))
    head += b"".join(field("-32768", 8) for _ in range(signals))
    head += b"".join(field("32767", 8) for _ in range(signals))
    head += b"".join(field("", 80) for _ in range(signals))
    head += b"".join(field(str(rate), 8) for _ in range(signals))
    head += b"".join(field("", 32) for _ in range(signals))
    i = np.arange(seconds * rate)
    digital = np.empty((seconds, signals, rate), dtype="<i2")
    for s in range(signals):
        digital[:, s, :] = (10000 * np.sin(0.01 * i + s)).astype("<i2").reshape(seconds, rate)
    with open(path, "wb") as out:
        out.write(head)
        out.write(digital.tobytes())


def read_edf(path):
    with open(path, "rb") as f:
        head = f.read(256)
        signals = int(head[252:256])
        fields = f.read(256 * signals)
    def column(offset, width):
        return [fields[offset + width * s: offset + width * (s + 1)] for s in range(signals)]
    base = signals * (16 + 80 + 8)
    pmin = np.array([float(v) for v in column(base, 8)])
    pmax = np.array([float(v) for v in column(base + 8 * signals, 8)])
    dmin = np.array([float(v) for v in column(base + 16 * signals, 8)])
    dmax = np.array([float(v) for v in column(base + 24 * signals, 8)])
    samples = [int(v) for v in column(base + 32 * signals + 80 * signals, 8)]
    records = np.fromfile(path, dtype="<i2", offset=256 * (signals + 1)).reshape(-1, sum(samples))
    scale = (pmax - pmin) / (dmax - dmin)
    offset = pmax / scale - dmax
    values, at = [], 0
    for s in range(signals):
        values.append(scale[s] * (offset[s] + records[:, at:at + samples[s]].reshape(-1).astype(np.float64)))
        at += samples[s]
    times = np.arange(values[0].size) / float(samples[0])
    return values, times


def write_hdf5(path):
    with h5py.File(path, "w") as f:
        i = np.arange(10_000_000, dtype=np.float64)
        for d in range(20):
            f.create_dataset("d%d" % d, data=0.5 * i + d)


def read_hdf5(path):
    with h5py.File(path, "r") as f:
        return [f["d%d" % d][()] for d in range(20)]


def write_wav(path):
    n = 48000 * 3600
    i = np.arange(n)
    frames = np.empty((n, 2), dtype=np.int16)
    frames[:, 0] = (i % 65536 - 32768).astype(np.int16)
    frames[:, 1] = (-(i % 48000 % 30000)).astype(np.int16)
    soundfile.write(path, frames, 48000, subtype="PCM_16")


def read_wav(path):
    data, rate = soundfile.read(path, dtype="float64")
    return data, np.arange(data.shape[0]) / rate


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else tempfile.mkdtemp()
    for name, write, read in (("EDF", write_edf, read_edf), ("HDF5", write_hdf5, read_hdf5),
                              ("WAV", write_wav, read_wav)):
        path = os.path.join(folder, "peer." + name.lower())
        if not os.path.exists(path):
            write(path)
        print("%-5s %8.0f ms" % (name, 1000 * best(lambda: read(path))), flush=True)
        os.remove(path)


if __name__ == "__main__":
    main()
