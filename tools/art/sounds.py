"""Sound effects and the three music loops, synthesised with sox and encoded with lame.

sox runs in repeatable mode (-R: fixed seeds for noise) without dithering (-D), and lame with fixed
options and no tags, so the same script always writes the same bytes. Effects are normalised to a
peak of -3 dBFS; music to an average (RMS) of -12 dBFS, quieter than the effects.
"""

import os
import re
import subprocess

RATE = 44100
EFFECT_PEAK_DB = -3.0
MUSIC_RMS_DB = -12.0
MUSIC_PEAK_LIMIT_DB = -1.0


def _run(args):
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        raise RuntimeError("%s failed: %s" % (" ".join(args), result.stderr.strip()))
    return result


def sox(*args):
    return _run(["sox", "-R", "-D"] + [str(a) for a in args])


def synth(out, *effect, channels=1):
    sox("-n", "-r", RATE, "-c", channels, "-b", 16, out, "synth", *effect)


def stats(path):
    """Peak and RMS level (dBFS) of a sound file, as sox measures them."""
    text = _run(["sox", path, "-n", "stats"]).stderr
    peak = float(re.search(r"Pk lev dB\s+(-?[\d.]+|-inf)", text).group(1))
    rms = float(re.search(r"RMS lev dB\s+(-?[\d.]+|-inf)", text).group(1))
    return peak, rms


def _normalise_peak(src, dst, peak_db):
    sox(src, dst, "gain", "-n", peak_db)


def _encode(wav, mp3, bitrate, stereo=False):
    _run(["lame", "--quiet", "--noreplaygain", "-q", "2", "-b", str(bitrate),
          "-m", "j" if stereo else "m", wav, mp3])


# ---- effects ----

def _notes(tmp, name, notes, wave="triangle", extra=()):
    """Concatenates short notes (frequency, seconds, fade-out seconds) into one file."""
    parts = []
    for i, (freq, length, release) in enumerate(notes):
        part = os.path.join(tmp, "%s_%d.wav" % (name, i))
        synth(part, length, wave, freq, "fade", "q", 0.003, length, release, *extra)
        parts.append(part)
    out = os.path.join(tmp, name + "_notes.wav")
    sox(*parts, out)
    return out


def _mix(out, *inputs):
    args = ["-m"]
    for path, volume in inputs:
        args += ["-v", volume, path]
    sox(*args, out)


def _effect_sources(tmp):
    """Effect name -> raw (unnormalised) wav path and whether it is stereo."""
    j = lambda n: os.path.join(tmp, n)  # noqa: E731
    made = {}

    synth(j("button.wav"), 0.05, "square", 1200, "lowpass", 5000,
          "fade", "q", 0.002, 0.05, 0.04)
    made["SE_Button"] = (j("button.wav"), False)

    # Footsteps: a soft filtered tick, the left one a little lower and on the left.
    for side, (low, remix) in {"L": (1700, ("1v0.9", "1v0.35")),
                               "R": (2100, ("1v0.35", "1v0.9"))}.items():
        mono = j("foot_%s_mono.wav" % side)
        synth(mono, 0.035, "pinknoise", "highpass", 250, "lowpass", low,
              "fade", "q", 0.001, 0.035, 0.03)
        stereo = j("foot_%s.wav" % side)
        sox(mono, "-c", 2, stereo, "remix", *remix)
        made["SE_Foot_" + side] = (stereo, True)

    synth(j("jump.wav"), 0.14, "square", "320-880", "lowpass", 6000,
          "fade", "q", 0.003, 0.14, 0.06)
    made["SE_Jump"] = (j("jump.wav"), False)

    synth(j("superjump.wav"), 0.42, "square", "220-1500", "tremolo", 18, 40, "lowpass", 6000,
          "fade", "q", 0.005, 0.42, 0.15)
    made["SE_Superjump"] = (j("superjump.wav"), False)

    synth(j("thump.wav"), 0.13, "sine", "170-45", "fade", "q", 0.001, 0.13, 0.09)
    synth(j("slap.wav"), 0.13, "whitenoise", "lowpass", 2500, "fade", "q", 0.001, 0.04, 0.035)
    _mix(j("kick.wav"), (j("thump.wav"), 1.0), (j("slap.wav"), 0.5))
    made["SE_Jump2"] = (j("kick.wav"), False)

    synth(j("jet.wav"), 1.2, "brownnoise", "highpass", 500, "lowpass", 6000, "tremolo", 30, 25,
          "fade", "q", 0.05, 1.2, 0.35)
    made["SE_Jet"] = (j("jet.wav"), False)

    synth(j("dead.wav"), 0.7, "square", "700-90", "tremolo", 12, 60, "lowpass", 5000,
          "fade", "q", 0.005, 0.7, 0.3)
    made["SE_Dead"] = (j("dead.wav"), False)

    made["SE_Item"] = (_notes(tmp, "item", [(1047, 0.05, 0.02), (1319, 0.05, 0.02),
                                            (1568, 0.05, 0.02), (2093, 0.18, 0.15)],
                              wave="square", extra=("lowpass", 7000)), False)

    chime_a = _notes(tmp, "chime_tri", [(1319, 0.12, 0.08), (1976, 0.4, 0.35)])
    chime_b = _notes(tmp, "chime_sq", [(1319, 0.12, 0.08), (1976, 0.4, 0.35)], wave="square",
                     extra=("lowpass", 4000))
    _mix(j("bestscore.wav"), (chime_a, 1.0), (chime_b, 0.35))
    made["SE_Bestscore"] = (j("bestscore.wav"), False)

    lead = _notes(tmp, "fanfare", [(784, 0.09, 0.03), (1047, 0.09, 0.03), (1319, 0.09, 0.03),
                                   (1568, 0.09, 0.03), (2093, 0.55, 0.4)], wave="square",
                  extra=("lowpass", 6000))
    bass = _notes(tmp, "fanfare_bass", [(262, 0.36, 0.05), (523, 0.55, 0.4)])
    _mix(j("jingle.wav"), (lead, 0.8), (bass, 0.8))
    made["Jingle_HighScore"] = (j("jingle.wav"), False)

    synth(j("whoosh.wav"), 0.45, "pinknoise", "band", 1200, 900, "tremolo", 6, 40,
          "fade", "q", 0.15, 0.45, 0.25)
    synth(j("whoosh_tone.wav"), 0.45, "square", "900-300", "lowpass", 3000,
          "fade", "q", 0.05, 0.45, 0.3)
    _mix(j("tunnel.wav"), (j("whoosh.wav"), 1.0), (j("whoosh_tone.wav"), 0.25))
    made["SE_Tunnel"] = (j("tunnel.wav"), False)

    synth(j("missile.wav"), 0.6, "square", "1800-900", "tremolo", 25, 30, "lowpass", 3500,
          "fade", "q", 0.05, 0.6, 0.2)
    made["SE_Missile"] = (j("missile.wav"), False)
    return made


# ---- music ----

NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def frequency(note):
    """Equal-tempered frequency of a note name such as "A4" (440 Hz) or "F#3"."""
    name, octave = note[:-1], int(note[-1])
    semitone = NOTE_INDEX[name[0]] + (1 if name.endswith("#") else 0)
    midi = (octave + 1) * 12 + semitone
    return 440.0 * 2 ** ((midi - 69) / 12)


def parse_bars(bars):
    """Bars of eighth-note tokens ("C5", "-" holds the previous note, "." rests) into
    (note or None, length in eighths) events."""
    events = []
    for bar in bars:
        for token in bar.split():
            if token == "-":
                if not events:
                    raise ValueError("a bar cannot start a tune with a hold")
                note, length = events[-1]
                events[-1] = (note, length + 1)
            elif token == ".":
                events.append((None, 1))
            else:
                events.append((token, 1))
    return events


VOICES = {
    # wave, fade-out share of each note, low-pass cut-off
    "lead": ("square", 0.45, 5000),
    "harmony": ("square", 0.6, 3000),
    "bass": ("triangle", 0.25, 2500),
}


def _render_voice(tmp, tag, voice, events, eighth_samples, cache):
    wave, release_share, cutoff = VOICES[voice]
    parts = []
    for note, length in events:
        n = eighth_samples * length
        key = (voice, note, n)
        if key not in cache:
            path = os.path.join(tmp, "%s_%s_%d.wav" % (tag, voice, len(cache)))
            if note is None:
                synth(path, "%ds" % n, "sine", 0, "vol", 0)
            else:
                release = n * release_share / RATE
                synth(path, "%ds" % n, wave, "%.3f" % frequency(note), "lowpass", cutoff,
                      "fade", "q", 0.004, "%ds" % n, "%.4f" % release)
            cache[key] = path
        parts.append(cache[key])
    out = os.path.join(tmp, "%s_%s.wav" % (tag, voice))
    sox(*parts, out)
    return out


def _render_drums(tmp, tag, pattern, eighth_samples, cache):
    """Drums from a string per bar: k kick, s snare, h hat, . nothing (one character an eighth)."""
    hits = {
        "k": ("sine", "150-50", 0.12, ()),
        "s": ("whitenoise", None, 0.09, ("band", 1800, 1200)),
        "h": ("whitenoise", None, 0.03, ("highpass", 6000)),
    }
    parts = []
    for bar in pattern:
        for ch in bar:
            key = ("drum", ch, eighth_samples)
            if key not in cache:
                path = os.path.join(tmp, "%s_drum_%d.wav" % (tag, len(cache)))
                if ch == ".":
                    synth(path, "%ds" % eighth_samples, "sine", 0, "vol", 0)
                else:
                    wave, freq, decay, filters = hits[ch]
                    args = ["%ds" % eighth_samples, wave] + ([freq] if freq else [])
                    synth(path, *args, *filters, "fade", "q", 0.001, decay, decay * 0.9,
                          "pad", 0, "%ds" % eighth_samples, "trim", 0, "%ds" % eighth_samples)
                cache[key] = path
            parts.append(cache[key])
    out = os.path.join(tmp, "%s_drums.wav" % tag)
    sox(*parts, out)
    return out


# Three loops in C major / A minor; eighth notes last a whole number of samples at each tempo
# (120, 147 and 105 beats a minute), so the voices stay in step to the sample. Each loop ends on a
# held note followed by rests, and starts softly, so the loop point does not click.
TUNES = {
    "BGM_Title": dict(
        bpm=120,
        lead=["C5 . E5 G5 C6 . G5 E5", "A4 . C5 E5 A5 - G5 E5", "F5 - A5 - C6 - A5 F5",
              "G5 - - D5 G5 - B5 -", "C6 - B5 G5 E5 - G5 C6", "E6 - D6 C6 A5 - C6 E6",
              "F5 A5 C6 A5 G5 B5 D6 B5", "C6 - - - . . . ."],
        harmony=[". E4 . E4 . G4 . G4", ". C4 . C4 . E4 . E4", ". A4 . A4 . C5 . C5",
                 ". B4 . B4 . D5 . D5", ". E4 . E4 . G4 . G4", ". C4 . C4 . E4 . E4",
                 ". A4 . C5 . B4 . D5", ". E4 . . . . . ."],
        bass=["C3 . C3 . G2 . C3 .", "A2 . A2 . E2 . A2 .", "F2 . F2 . C3 . F2 .",
              "G2 . G2 . D3 . G2 .", "C3 . C3 . G2 . C3 .", "A2 . A2 . E2 . A2 .",
              "F2 . F2 . G2 . G2 .", "C3 - - - . . . ."],
        drums=["k.h.s.h.", "k.h.s.h.", "k.h.s.h.", "k.h.s.hh", "k.h.s.h.", "k.h.s.h.",
               "k.h.s.hh", "k......."],
        levels=dict(lead=0.55, harmony=0.25, bass=0.7, drums=0.45),
    ),
    "BGM_InGame": dict(
        bpm=147,
        lead=["A5 . A5 C6 E6 . D6 C6", "A5 . F5 A5 C6 - A5 .", "G5 . E5 G5 C6 . B5 C6",
              "D6 - B5 - G5 - B5 D6", "E6 . E6 D6 C6 . A5 C6", "F5 - E5 C5 A4 - C5 -",
              "D5 C5 B4 G4 B4 D5 G5 -", "G5 - - - . . . ."],
        harmony=["E4 . E4 . E4 . E4 .", "C4 . C4 . C4 . C4 .", "E4 . E4 . E4 . E4 .",
                 "D4 . D4 . D4 . D4 .", "E4 . E4 . E4 . E4 .", "C4 . C4 . C4 . C4 .",
                 "D4 . D4 . D4 . D4 .", "D4 . . . . . . ."],
        bass=["A2 A3 A2 A3 A2 A3 A2 A3", "F2 F3 F2 F3 F2 F3 F2 F3", "C3 C4 C3 C4 C3 C4 C3 C4",
              "G2 G3 G2 G3 G2 G3 G2 G3", "A2 A3 A2 A3 A2 A3 A2 A3", "F2 F3 F2 F3 F2 F3 F2 F3",
              "G2 G3 G2 G3 G2 G3 G2 G3", "G2 - - - . . . ."],
        drums=["khshkhsh", "khshkhsh", "khshkhsh", "khshkhss", "khshkhsh", "khshkhsh",
               "khshkhss", "k......."],
        levels=dict(lead=0.5, harmony=0.2, bass=0.6, drums=0.4),
    ),
    "BGM_Result": dict(
        bpm=105,
        lead=["E5 - G5 - C6 - - -", "A5 - F5 - C6 - A5 -", "G5 - B5 - D6 - B5 G5",
              "C6 - - - . . . ."],
        harmony=["G4 - - - E4 - - -", "C5 - - - A4 - - -", "D5 - - - B4 - - -",
                 "E4 - - - . . . ."],
        bass=["C3 - - - G2 - - -", "F2 - - - C3 - - -", "G2 - - - D3 - - -",
              "C3 - - - . . . ."],
        drums=["h.h.h.h.", "h.h.h.h.", "h.h.h.hh", "h......."],
        levels=dict(lead=0.55, harmony=0.3, bass=0.7, drums=0.3),
    ),
}


def _render_tune(tmp, name, tune):
    eighth = RATE * 60 // (tune["bpm"] * 2)
    if RATE * 60 % (tune["bpm"] * 2):
        raise ValueError("%s: an eighth note at %d bpm is not a whole number of samples"
                         % (name, tune["bpm"]))
    cache = {}
    tracks = []
    for voice in ("lead", "harmony", "bass"):
        path = _render_voice(tmp, name, voice, parse_bars(tune[voice]), eighth, cache)
        tracks.append((path, tune["levels"][voice]))
    drums = _render_drums(tmp, name, tune["drums"], eighth, cache)
    tracks.append((drums, tune["levels"]["drums"]))
    mixed = os.path.join(tmp, name + "_mix.wav")
    _mix(mixed, *tracks)
    total = eighth * 8 * len(tune["lead"])
    shaped = os.path.join(tmp, name + "_shaped.wav")
    # Trim to the exact loop length and let both ends of the loop rise and fall linearly.
    sox(mixed, shaped, "trim", 0, "%ds" % total, "fade", "t", 0.1, "%ds" % total, 0.1)
    peak, rms = stats(shaped)
    gain = min(MUSIC_RMS_DB - rms, MUSIC_PEAK_LIMIT_DB - peak)
    out = os.path.join(tmp, name + ".wav")
    sox(shaped, out, "gain", "%.2f" % gain)
    return out


def build(out_dir, tmp):
    """Writes every effect and music file as MP3 into `out_dir`; returns their names."""
    os.makedirs(out_dir, exist_ok=True)
    written = []
    for name, (raw, stereo) in sorted(_effect_sources(tmp).items()):
        level = os.path.join(tmp, name + "_level.wav")
        _normalise_peak(raw, level, EFFECT_PEAK_DB)
        target = os.path.join(out_dir, name + ".mp3")
        _encode(level, target, 96, stereo)
        written.append(name + ".mp3")
    for name, tune in sorted(TUNES.items()):
        wav = _render_tune(tmp, name, tune)
        target = os.path.join(out_dir, name + ".mp3")
        _encode(wav, target, 128)
        written.append(name + ".mp3")
    return written
