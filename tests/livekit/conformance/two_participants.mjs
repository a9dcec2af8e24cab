// Two SDK participants in one room of the stand-in server: B hears A's sine, sees A's identity and
// name, finds A among the active speakers while A sends, gets A's mute and sees A leave.
import { Room, RoomEvent, TrackKind, dispose } from '@livekit/rtc-node';
import { fail, hearsTone, listen, report, sineTrack, waitFor } from './harness.mjs';

const { LIVEKIT_URL: url, TOKEN_A: tokenA, TOKEN_B: tokenB, A_IDENTITY: aIdentity, A_NAME: aName } = process.env;

const b = new Room();
let joined = null;
let heard = null;
let mutedSeen = false;
let speaking = false;
let left = null;
b.on(RoomEvent.ParticipantConnected, (participant) => {
  joined = participant;
  report('participantConnected', { identity: participant.identity, name: participant.name });
});
b.on(RoomEvent.TrackSubscribed, (track, publication, participant) => {
  report('trackSubscribed', { identity: participant.identity, kind: track.kind });
  if (track.kind === TrackKind.KIND_AUDIO && participant.identity === aIdentity) heard = listen(track);
});
b.on(RoomEvent.ActiveSpeakersChanged, (speakers) => {
  const identities = speakers.map((p) => p.identity);
  report('activeSpeakersChanged', { identities });
  if (identities.includes(aIdentity)) speaking = true;
});
b.on(RoomEvent.TrackMuted, (publication, participant) => {
  report('trackMuted', { identity: participant.identity });
  if (participant.identity === aIdentity) mutedSeen = true;
});
b.on(RoomEvent.ParticipantDisconnected, (participant) => {
  report('participantDisconnected', { identity: participant.identity });
  left = participant.identity;
});

const a = new Room();
const sine = sineTrack('microphone', 440);
try {
  await b.connect(url, tokenB, { autoSubscribe: true, dynacast: false });
  report('connected', { who: 'B' });
  await a.connect(url, tokenA, { autoSubscribe: true, dynacast: false });
  report('connected', { who: 'A' });
  await a.localParticipant.publishTrack(sine.track, sine.options);
  report('published', { who: 'A' });

  await waitFor("A's arrival at B", () => joined);
  if (joined.identity !== aIdentity) fail(`B sees identity ${joined.identity}`);
  if (joined.name !== aName) fail(`B sees name ${joined.name}`);
  await waitFor("A's sine at B", () => heard && hearsTone(heard, 440));
  report('heard', heard.last());
  await waitFor('A among the active speakers', () => speaking);

  // This SDK version mutes a local track without telling the server, so A's microphone is muted
  // by the server, as its moderation does; the test running this script does it on this line.
  report('muteA');
  await waitFor("A's mute at B", () => mutedSeen);
  await a.disconnect();
  await waitFor("A's leave at B", () => left === aIdentity);
  report('passed');
} catch (error) {
  if (!process.exitCode) report('failed', { message: String(error) });
  process.exitCode = 1;
} finally {
  heard?.stop();
  await sine.stop();
  await b.disconnect();
  await dispose();
}
