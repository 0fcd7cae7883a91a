"""Recorded audio (the disk driver's 48 kHz signed 16-bit samples) read and
analysed, and the sound board's game checked by its speaker: tones by
Goertzel, clicks by onsets, counts and orders within one recording."""
import math
import statistics
import struct


RATE = 48000


def read_samples(path):
    with open(path, "rb") as f:
        data = f.read()
    return list(struct.unpack("<%dh" % (len(data) // 2), data[:len(data) // 2 * 2]))


def tone_power(samples, start, n, hz):
    """The share of the window's energy at hz (Goertzel), 0..1."""
    w = 2 * math.pi * hz / RATE
    coeff = 2 * math.cos(w)
    s1 = s2 = 0.0
    energy = 0.0
    for i in range(start, start + n):
        x = samples[i]
        energy += x * x
        s0 = x + coeff * s1 - s2
        s2, s1 = s1, s0
    if energy == 0:
        return 0.0
    power = s1 * s1 + s2 * s2 - coeff * s1 * s2
    return 2 * power / (n * energy)


def segments(samples, hz, window=240, hop=48, share=0.5, level=300.0):
    """Stretches (start s, end s) where hz carries most of a loud enough signal."""
    out = []
    current = None
    for start in range(0, len(samples) - window, hop):
        chunk = samples[start:start + window]
        rms = math.sqrt(sum(x * x for x in chunk) / window)
        on = rms > level and tone_power(samples, start, window, hz) > share
        t = (start + window / 2) / RATE
        if on and current is None:
            current = [t, t]
        elif on:
            current[1] = t
        elif current is not None:
            out.append(tuple(current))
            current = None
    if current is not None:
        out.append(tuple(current))
    return out


def onsets(samples, window=48, level=400.0, quiet_before=0.02):
    """Times (s) where 1 ms windows turn loud after at least quiet_before of quiet."""
    out = []
    quiet_since = 0.0
    loud = False
    for start in range(0, len(samples) - window, window):
        chunk = samples[start:start + window]
        rms = math.sqrt(sum(x * x for x in chunk) / window)
        t = start / RATE
        if rms > level:
            if not loud and t - quiet_since >= quiet_before:
                out.append(t)
            loud = True
        else:
            if loud:
                quiet_since = t
            loud = False
    return out


def check_speaker(test, samples, frame_s, frames_seen):
    """The sound of the sound board's game, on either PC: one eat tone, ended by
    the frame's click, the clicks a frame apart, then the 800/800/650 Hz jingle.
    Counts and orders within the one recording: a late frame on a busy host
    lengthens the tone and shifts the clicks, never the order. frames_seen:
    (host seconds, retrace number) of each frame the PC began, from its own log."""
    eat = segments(samples, 2000)
    test.assertEqual(len(eat), 1, "eat tones (start, end s): %r" % eat)

    jingle = [(s, e, 800) for s, e in segments(samples, 800)] + [(s, e, 650) for s, e in segments(samples, 650)]
    jingle.sort()
    test.assertEqual([hz for _, _, hz in jingle], [800, 800, 650], jingle)

    clicks = [t for t in onsets(samples) if eat[0][1] < t < jingle[0][0] - 0.05]
    test.assertGreaterEqual(len(clicks), 10, clicks)
    period = statistics.median(b - a for a, b in zip(clicks, clicks[1:]))
    # Five retraces a frame, counted on the game's own clock, never fewer: a
    # loaded host's late frame takes a sixth or more (the frame period's own
    # entries count the typical frame over a hundred of them).
    # (Not on the clicks: a sound card that a loaded host runs behind real time plays
    # the same clicks closer together, in a recording that is slower throughout.
    # What follows is measured on the recording's own clock.)
    frames = sorted(frames_seen)
    test.assertGreaterEqual(len(frames), 10, "frames logged")
    retraces = [b - a for (_, a), (_, b) in zip(frames, frames[1:])]
    test.assertEqual(min(retraces), 5, "retraces a frame: %r" % retraces)
    gaps = [b - a for (a, _), (b, _) in zip(frames, frames[1:])]
    frame_period = statistics.median(gaps)
    # The jingle's tones are 100 ms and its gaps 20 ms; a late delay moves a
    # tone's end and the next delay makes the time up, so each is measured
    # against the clicks: 1.4 periods, give or take half a period.
    for s, e, _ in jingle:
        test.assertLess(abs((e - s) / period - 0.100 / frame_s), 0.5, "jingle %r, click period %.4f s" % (jingle, period))
    for (s0, e0, _), (s1, _, _) in zip(jingle, jingle[1:]):
        test.assertLess(s1 - e0, e0 - s0, "a gap as long as a tone: %r" % jingle)
    # The tone starts in a frame and lasts through its 69 ms delay; the next
    # frame's speaker change ends it, one click period before the first click.
    test.assertGreater((eat[0][1] - eat[0][0]) / period, 0.75, "eat tone %r, click period %.4f s" % (eat, period))
    # A host that ran that one frame late (it logged a longer frame) delays that
    # click by as much; the bound takes in its slowest frame's overrun, no more,
    # taken onto the recording's clock.
    gap = clicks[0] - eat[0][1]
    overrun = max(0.0, max(gaps) - frame_period) * period / frame_period
    test.assertGreater(gap, 0.5 * period, "the eat tone ends %.4f s before the first click, a period is %.4f s"
                       % (gap, period))
    test.assertLess(gap, 1.5 * period + overrun, "the eat tone ends %.4f s before the first click, a period is"
                    " %.4f s, the host's slowest frame overran it by %.4f s" % (gap, period, overrun))
