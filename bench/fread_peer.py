#!/usr/bin/env python3
"""Times our text table and data base reading beside R's data.table fread, on the same files.

    bench/fread_peer.py [--bench build/bench/vespral_bench] [--files DIR] [--repeat N] [--quick]

Each round runs, one after the other, our benchmarks (bench_texttable, bench_databasereader:
every thread and one) and an Rscript that reads each file with fread, nThread = getDTthreads()
(its default) and nThread = 1, every column as double (the .vdb's numbers fread reads from the
CSV written beside it with the same texts). The files stay in DIR, so after the first round they
are in the page cache for both. Prints each round, then per case the medians over the rounds,
the ratio ours / fread, the load average before and after, and peak resident memory of one
reading in a process of its own (VmHWM, the whole process) for the 17-digit table.
Run it with Debian's interpreter and r-cran-data.table installed.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# (ours: benchmark name prefix, the file fread reads, the label)
CASES = [
    ('BM_OpenCsv100kBy20', 'bench-100000.csv', 'CSV 20 x 100k'),
    ('BM_OpenCsv1MBy20', 'bench-1000000.csv', 'CSV 20 x 1M'),
    ('BM_OpenRoundTripCsv1MBy20', 'bench-roundtrip-1000000.csv', '17-digit CSV 20 x 1M'),
    ('BM_ReadDataBase/100000', 'bench-vdb-100000.csv', '.vdb 20 x 100k'),
    ('BM_ReadDataBase/1000000', 'bench-vdb-1000000.csv', '.vdb 20 x 1M'),
]

FREAD = r'''
suppressMessages(library(data.table))
args <- commandArgs(TRUE)
runs <- as.integer(args[1])
files <- args[-1]
for (f in files) {
  for (threads in c(getDTthreads(), 1L)) {
    times <- numeric(runs)
    for (i in seq_len(runs)) {
      t0 <- proc.time()[["elapsed"]]
      table <- fread(f, colClasses = "double", nThread = threads, showProgress = FALSE)
      times[i] <- proc.time()[["elapsed"]] - t0
      rm(table)
      invisible(gc())
    }
    cat(sprintf("%s\t%d\t%.6f\n", basename(f), threads, median(times)))
  }
}
'''

PEAK_FREAD = r'''
suppressMessages(library(data.table))
table <- fread(commandArgs(TRUE)[1], colClasses = "double", showProgress = FALSE)
status <- readLines("/proc/self/status")
cat(sub("VmHWM:\\s*", "", status[grepl("^VmHWM", status)]), "\n")
'''


def ours(bench, files, filters):
    env = dict(os.environ, VESPRAL_BENCH_FILES=files, QT_QPA_PLATFORM='offscreen')
    out = subprocess.run([bench, '--benchmark_filter=' + filters, '--benchmark_format=json'], env=env,
                         capture_output=True, text=True, check=True).stdout
    times = {}
    for row in json.loads(out)['benchmarks']:
        if row.get('run_type', 'iteration') != 'iteration':
            continue
        times[row['name']] = row['real_time'] / {'ms': 1e3, 'us': 1e6, 'ns': 1e9}[row['time_unit']]
    return times


def ours_case(times, prefix, all_threads):
    # Text tables take their threads as the only argument, data bases as the second one.
    for name, seconds in times.items():
        parts = name.split('/')
        if not name.startswith(prefix + '/') and parts[0] != prefix:
            continue
        threads = parts[-2] if parts[-1] == 'real_time' else parts[-1]
        if (threads == '0') == all_threads:
            return seconds
    return None


def fread(files, runs):
    with tempfile.NamedTemporaryFile('w', suffix='.R', delete=False) as script:
        script.write(FREAD)
    try:
        out = subprocess.run(['Rscript', script.name, str(runs)] + [os.path.join(files, f) for _, f, _ in CASES],
                             capture_output=True, text=True, check=True).stdout
    finally:
        os.unlink(script.name)
    times = {}
    for line in out.splitlines():
        name, threads, seconds = line.split('\t')
        times[(name, threads != '1')] = float(seconds)
    return times


def peak_megabytes(command, env=None):
    out = subprocess.run(command, capture_output=True, text=True, env=env, check=True).stdout
    for line in out.splitlines():
        if line.strip().endswith('kB'):
            return float(line.split()[0]) / 1024
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--bench', default=os.path.join(HERE, 'build', 'bench', 'vespral_bench'))
    parser.add_argument('--files', help='where the files are kept (default: a temporary folder)')
    parser.add_argument('--repeat', type=int, default=5)
    parser.add_argument('--fread-runs', type=int, default=5, help='fread readings per round, their median')
    parser.add_argument('--quick', action='store_true', help='leave out the 20 x 1M cases')
    args = parser.parse_args()
    cases = [c for c in CASES if not (args.quick and '1M' in c[2])]
    temporary = None
    files = args.files
    if not files:
        temporary = tempfile.TemporaryDirectory()
        files = temporary.name
    filters = '|'.join('^' + prefix + '/' for prefix, _, _ in cases)
    print('load average before: %.2f %.2f %.2f' % os.getloadavg())
    ours(args.bench, files, filters)  # makes the files, and brings them into the page cache
    rounds = []
    for r in range(args.repeat):
        mine = ours(args.bench, files, filters)
        theirs = fread(files, args.fread_runs)
        rounds.append((mine, theirs))
        cells = []
        for prefix, csv, label in cases:
            for every in (True, False):
                a, b = ours_case(mine, prefix, every), theirs.get((csv, every))
                cells.append('%s %s %.1f/%.1f ms' % (label, 'all' if every else 'one', (a or 0) * 1e3, (b or 0) * 1e3))
        print('round %d: %s' % (r + 1, '; '.join(cells)), flush=True)
    print('load average after: %.2f %.2f %.2f' % os.getloadavg())
    print('%-22s %-8s %10s %10s %7s' % ('case', 'threads', 'ours ms', 'fread ms', 'ratio'))
    for prefix, csv, label in cases:
        for every in (True, False):
            a = statistics.median(ours_case(m, prefix, every) for m, _ in rounds)
            b = statistics.median(t[(csv, every)] for _, t in rounds)
            print('%-22s %-8s %10.1f %10.1f %7.2f' % (label, 'all' if every else 'one', a * 1e3, b * 1e3, a / b))
    if not args.quick:
        with tempfile.NamedTemporaryFile('w', suffix='.R', delete=False) as script:
            script.write(PEAK_FREAD)
        try:
            theirs = peak_megabytes(['Rscript', script.name, os.path.join(files, 'bench-roundtrip-1000000.csv')])
        finally:
            os.unlink(script.name)
        env = dict(os.environ, VESPRAL_BENCH_FILES=files, QT_QPA_PLATFORM='offscreen')
        out = subprocess.run([args.bench, '--benchmark_filter=^BM_PeakRoundTripCsv1MBy20$', '--benchmark_format=json'],
                             env=env, capture_output=True, text=True, check=True).stdout
        mine = json.loads(out)['benchmarks'][0].get('peak_rss_MB')
        print('peak memory, 17-digit CSV 20 x 1M: ours %.0f MB, fread %.0f MB' % (mine or 0, theirs or 0))
    if temporary:
        temporary.cleanup()


if __name__ == '__main__':
    sys.exit(main())
