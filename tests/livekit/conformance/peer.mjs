// One SDK participant for a test that puts its own client in the room: it publishes a sine of
// SEND_FREQUENCY Hz, listens to the other participant's audio, and reports what it hears and sees
// until the test closes its standard input.
import { Room, RoomEvent, TrackKind, dispose } from '@livekit/rtc-node';
import { hearsTone, listen, report, sineTrack } from './harness.mjs';

const { LIVEKIT_URL: url, TOKEN: token } = process.env;
const sendFrequency = Number(process.env.SEND_FREQUENCY);
const hearFrequency = Number(process.env.HEAR_FREQUENCY);

const room = new Room();
const sine = sineTrack('microphone', sendFrequency);
const listeners = [];
let heardReported = false;
let silenceReported = false;

room.on(RoomEvent.ParticipantConnected, (p) => report('participantConnected', { identity: p.identity, name: p.name }));
room.on(RoomEvent.ParticipantDisconnected, (p) => report('participantDisconnected', { identity: p.identity }));
room.on(RoomEvent.TrackMuted, (publication, p) => report('trackMuted', { identity: p.identity }));
room.on(RoomEvent.TrackUnmuted, (publication, p) => report('trackUnmuted', { identity: p.identity }));
room.on(RoomEvent.ActiveSpeakersChanged, (speakers) =>
  report('activeSpeakersChanged', { identities: speakers.map((p) => p.identity) }),
);
room.on(RoomEvent.Disconnected, (reason) => report('disconnected', { reason }));
room.on(RoomEvent.TrackSubscribed, (track, publication, p) => {
  report('trackSubscribed', { identity: p.identity });
  if (track.kind === TrackKind.KIND_AUDIO) listeners.push(listen(track));
});

const measuring = setInterval(() => {
  for (const measure of listeners) {
    if (!heardReported && hearsTone(measure, hearFrequency)) {
      heardReported = true;
      silenceReported = false;
      report('heardTone', measure.last());
    } else if (heardReported && !silenceReported && measure.last().rms < 0.01) {
      silenceReported = true;
      heardReported = false;
      report('heardSilence', measure.last());
    }
  }
}, 100);

try {
  await room.connect(url, token, { autoSubscribe: true, dynacast: false });
  report('connected');
  await room.localParticipant.publishTrack(sine.track, sine.options);
  report('published');
  await new Promise((resolve) => {
    process.stdin.on('end', resolve);
    process.stdin.resume();
  });
} catch (error) {
  report('failed', { message: String(error) });
  process.exitCode = 1;
} finally {
  clearInterval(measuring);
  for (const measure of listeners) measure.stop();
  await sine.stop();
  await room.disconnect();
  await dispose();
}
