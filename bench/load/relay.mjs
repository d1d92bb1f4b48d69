#!/usr/bin/env node
// A minimal relay of the duel protocol (game/online/protocol.h) on Node's ws, written only to measure
// ringduel-server beside it under the same load (rd_load_duels --server bench/load/relay.mjs). It
// pairs players in the order they queue and relays throws; it does not judge taps by the needle,
// only by a cheap stand-in (about a third of taps hit), and keeps no ratings. Loopback only.
//   node bench/load/relay.mjs --port 0
import { WebSocketServer } from 'ws';

const portAt = process.argv.indexOf('--port');
const port = portAt > 0 ? Number(process.argv[portAt + 1]) : 8091;
const wss = new WebSocketServer({ host: '127.0.0.1', port, maxPayload: 512 });
wss.on('listening', () => console.log(`relay listening on 127.0.0.1:${wss.address().port}`));

let waiting = null;
let nextMatch = 1;
const send = (ws, m) => ws.readyState === 1 && ws.send(JSON.stringify(m));
const both = (match, m) => match.sides.forEach((ws) => send(ws, m));

wss.on('connection', (ws) => {
  ws.on('message', (data) => {
    let m;
    try {
      m = JSON.parse(data);
    } catch {
      return ws.close(1008, 'not a JSON object');
    }
    if (m.type === 'hello') return send(ws, { type: 'welcome', v: 1 });
    if (m.type === 'ping') return send(ws, { type: 'pong', t: m.t });
    if (m.type === 'queue') {
      if (!waiting || waiting.readyState !== 1 || waiting === ws) return void (waiting = ws);
      const match = { id: `m${nextMatch++}`, sides: [waiting, ws], glass: 0 };
      waiting = null;
      match.sides.forEach((side, s) => {
        side.match = match;
        side.side = s;
        send(side, { type: 'matched', match: match.id, token: 'relay', side: s, nick: 'Load', flag: 1, level: 1, seed: 1 });
      });
      return;
    }
    const match = ws.match;
    if (m.type !== 'tap' || !match) return;
    const hit = m.claim === 'hit' && Math.floor(m.elapsed / 100) % 3 === 0;
    both(match, { type: 'throw', side: ws.side, n: m.n, hit });
    if (!hit) return;
    match.glass += ws.side === 0 ? 1 : -1;
    both(match, { type: 'glass', position: match.glass });
    if (Math.abs(match.glass) > 2) {
      both(match, { type: 'finish', winner: ws.side, reason: 'glass' });
      match.sides.forEach((side) => (side.match = null));
    }
  });
  ws.on('close', () => {
    if (waiting === ws) waiting = null;
  });
});
process.on('SIGTERM', () => process.exit(0));
