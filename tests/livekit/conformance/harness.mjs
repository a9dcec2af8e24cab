// Shared pieces of the conformance scripts: a sine source, a listener that measures what a track
// carries, waiting with a limit, and one JSON line per event on stdout for the test that runs them.
import { AudioFrame, AudioSource, AudioStream, LocalAudioTrack, TrackPublishOptions, TrackSource } from '@livekit/rtc-node';

export const SAMPLE_RATE = 48000;

export function report(event, details = {}) {
  process.stdout.write(JSON.stringify({ event, ...details }) + '\n');
}

export function fail(message) {
  report('failed', { message });
  process.exitCode = 1;
  throw new Error(message);
}

/** Resolves when `condition()` holds, checked every 50 ms; fails with `what` after `ms`. */
export async function waitFor(what, condition, ms = 10000) {
  const start = Date.now();
  while (!condition()) {
    if (Date.now() - start > ms) fail(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

/** A microphone track that sends a sine of `frequency` Hz until `stop()`. */
export function sineTrack(name, frequency, amplitude = 0.5) {
  const source = new AudioSource(SAMPLE_RATE, 1);
  const track = LocalAudioTrack.createAudioTrack(name, source);
  let running = true;
  let phase = 0;
  const samplesPerFrame = SAMPLE_RATE / 100;
  const pump = (async () => {
    while (running) {
      const data = new Int16Array(samplesPerFrame);
      for (let i = 0; i < samplesPerFrame; i++) {
        data[i] = Math.round(Math.sin(phase) * amplitude * 32767);
        phase += (2 * Math.PI * frequency) / SAMPLE_RATE;
      }
      await source.captureFrame(new AudioFrame(data, SAMPLE_RATE, 1, samplesPerFrame));
    }
  })();
  return {
    track,
    options: Object.assign(new TrackPublishOptions(), { source: TrackSource.SOURCE_MICROPHONE }),
    async stop() {
      running = false;
      await pump;
    },
  };
}

/**
 * Measures a received audio track: `last()` gives the RMS (0..1) and the zero-crossing frequency
 * of the last 200 ms.
 */
export function listen(track) {
  const stream = new AudioStream(track, SAMPLE_RATE, 1);
  const window = [];
  let done = false;
  (async () => {
    for await (const frame of stream) {
      if (done) break;
      window.push(...frame.data);
      if (window.length > SAMPLE_RATE / 5) window.splice(0, window.length - SAMPLE_RATE / 5);
    }
  })();
  return {
    last() {
      if (window.length < SAMPLE_RATE / 10) return { rms: 0, frequency: 0 };
      let sum = 0;
      let crossings = 0;
      for (let i = 0; i < window.length; i++) {
        sum += (window[i] / 32768) ** 2;
        if (i > 0 && (window[i - 1] < 0) !== (window[i] < 0)) crossings++;
      }
      return { rms: Math.sqrt(sum / window.length), frequency: (crossings / 2) * (SAMPLE_RATE / window.length) };
    },
    stop() {
      done = true;
    },
  };
}

export function hearsTone(measure, frequency) {
  const { rms, frequency: heard } = measure.last();
  return rms > 0.05 && Math.abs(heard - frequency) < frequency * 0.08;
}
