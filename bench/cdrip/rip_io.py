#!/usr/bin/env python3
"""Rips a generated 3-track CUE/BIN image with sonvale-cli and reports, per
output form, the wall time (median of runs) and the bytes the process wrote
(its write() calls, from /proc/PID/io read before it is reaped).

  rip_io.py --cli build/bin/sonvale-cli [--before OLD/sonvale-cli] [--runs 3]
            [--seconds 30] [--formats wma,mp3]
"""
import argparse, math, os, shutil, statistics, struct, subprocess, sys, tempfile, time


def make_image(folder, seconds_per_track):
    rate, sectors = 44100, []
    pcm = bytearray()
    for i, secs in enumerate(seconds_per_track):
        frames = int(secs * 75) * 588  # whole sectors
        f = 220.0 * (i + 1)
        for n in range(frames):
            v = int(12000 * math.sin(2 * math.pi * f * n / rate))
            pcm += struct.pack('<hh', v, v)
        sectors.append(frames // 588)
    with open(os.path.join(folder, 'disc.bin'), 'wb') as out:
        out.write(pcm)
    lines = ['FILE "disc.bin" BINARY']
    start = 0
    for i, n in enumerate(sectors):
        mm, ss, ff = start // 4500, start // 75 % 60, start % 75
        lines += ['  TRACK %02d AUDIO' % (i + 1), '    INDEX 01 %02d:%02d:%02d' % (mm, ss, ff)]
        start += n
    cue = os.path.join(folder, 'disc.cue')
    with open(cue, 'w') as out:
        out.write('\n'.join(lines) + '\n')
    return cue, len(pcm)


def run_once(cli, cue, fmt, out):
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    t0 = time.perf_counter()
    p = subprocess.Popen([cli, 'rip', '--image', cue, '--format', fmt, '--out', out],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.waitid(os.P_PID, p.pid, os.WEXITED | os.WNOWAIT)  # a zombie still has its /proc/PID/io
    wall = time.perf_counter() - t0
    io = {}
    with open('/proc/%d/io' % p.pid) as f:
        for line in f:
            k, v = line.split(':')
            io[k.strip()] = int(v)
    code = p.wait()
    if code != 0:
        sys.exit('%s rip to %s failed with %d' % (cli, fmt, code))
    return wall, io['wchar']


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--cli', required=True)
    ap.add_argument('--before')
    ap.add_argument('--runs', type=int, default=3)
    ap.add_argument('--seconds', type=float, default=30)
    ap.add_argument('--formats', default='wma,mp3')
    a = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        cue, audio = make_image(tmp, [a.seconds] * 3)
        print('image: 3 tracks of %.0f s, %d bytes of audio' % (a.seconds, audio))
        print('%-6s %-7s %10s %16s %14s' % ('form', 'build', 'wall s', 'bytes written', 'x audio'))
        for fmt in a.formats.split(','):
            for name, cli in (('before', a.before), ('after', a.cli)):
                if not cli:
                    continue
                runs = [run_once(cli, cue, fmt, os.path.join(tmp, 'out')) for _ in range(a.runs)]
                wall = statistics.median(r[0] for r in runs)
                wrote = statistics.median(r[1] for r in runs)
                print('%-6s %-7s %10.2f %16d %14.2f' % (fmt, name, wall, wrote, wrote / audio))


if __name__ == '__main__':
    main()
