#!/usr/bin/env python3
"""Writes assets/sounds/call_ringtone.wav: the one-to-one call's ringtone, a 2 s loop of two soft
chimes (a major third apart) and a pause, 16-bit mono at 22 050 Hz. Each chime fades in and out, and
the loop ends in silence, so it repeats without a click."""
import math
import os
import struct
import wave

RATE = 22050
LOOP_SECONDS = 2.0
CHIMES = [(0.00, 659.25), (0.45, 830.61)]  # start (s), pitch (Hz): E5 then G#5
CHIME_SECONDS = 0.40
PEAK = 0.55


def sample(t):
    value = 0.0
    for start, pitch in CHIMES:
        u = t - start
        if 0.0 <= u < CHIME_SECONDS:
            envelope = min(1.0, u / 0.01) * math.exp(-5.0 * u) * min(1.0, (CHIME_SECONDS - u) / 0.05)
            value += envelope * (math.sin(2 * math.pi * pitch * u) + 0.3 * math.sin(4 * math.pi * pitch * u))
    return max(-1.0, min(1.0, PEAK * value))


def main():
    path = os.path.join(os.path.dirname(__file__), "..", "assets", "sounds", "call_ringtone.wav")
    frames = b"".join(struct.pack("<h", int(sample(i / RATE) * 32767)) for i in range(int(RATE * LOOP_SECONDS)))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


if __name__ == "__main__":
    main()
