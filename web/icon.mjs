// The game's icon, drawn here: a blue ring dropping over a wooden peg on the bar's dark wood, as a
// PNG of any size. "maskable" keeps the picture inside the middle 80 % that every launcher shape
// shows (the background fills the rest).
import zlib from 'node:zlib';

const background = [[0x4a, 0x2e, 0x1f], [0x1c, 0x14, 0x11]];  // centre, corners
const ringColour = [0x3f, 0xa9, 0xf5], ringShade = [0x1f, 0x6f, 0xb8];
const pegColour = [0xd0, 0x8a, 0x4e], pegShade = [0x9a, 0x5c, 0x30];

const mix = (a, b, t) => a.map((v, i) => v + (b[i] - v) * t);
const inEllipse = (x, y, cx, cy, rx, ry) => ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1;

// The colour at (x, y) in units of the icon's side (0..1, y down), painted back to front: the
// ring's far half, the peg, the ring's near half.
function colourAt(x, y, scale) {
  const c = 0.5, s = scale;
  let colour = mix(background[0], background[1], Math.min(1, Math.hypot(x - c, y - c) / 0.72));
  const ringY = c + 0.17 * s, outer = [0.32 * s, 0.14 * s], inner = [0.18 * s, 0.055 * s];
  const onRing = inEllipse(x, y, c, ringY, ...outer) && !inEllipse(x, y, c, ringY, ...inner);
  // Lit from the front: the far side of the ring in shade, the near side bright.
  const ringLight = Math.min(1, Math.max(0, (y - ringY + outer[1]) / (2 * outer[1])));
  if (onRing && y < ringY) colour = mix(ringShade, ringColour, ringLight);
  const pegHalf = 0.055 * s, pegTop = c - 0.3 * s;
  const onPeg = Math.abs(x - c) <= pegHalf && y >= pegTop && y <= ringY + 0.02 * s ||
                inEllipse(x, y, c, pegTop, pegHalf, pegHalf * 0.45);
  if (onPeg) colour = mix(pegColour, pegShade, Math.max(0, (x - c) / pegHalf));
  if (onRing && y >= ringY) colour = mix(ringShade, ringColour, ringLight);
  return colour;
}

function crc32(bytes) {
  let crc = ~0;
  for (const b of bytes) {
    crc ^= b;
    for (let k = 0; k < 8; k++) crc = crc >>> 1 ^ (crc & 1 ? 0xedb88320 : 0);
  }
  return ~crc >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8), tail = Buffer.alloc(4);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, tail]);
}

// An opaque RGB PNG, each pixel the average of 4 x 4 samples.
export function iconPng(size, maskable) {
  const scale = maskable ? 0.8 : 1, n = 4;
  const rows = Buffer.alloc(size * (size * 3 + 1));
  for (let py = 0; py < size; py++) {
    const row = py * (size * 3 + 1);
    for (let px = 0; px < size; px++) {
      const sum = [0, 0, 0];
      for (let sy = 0; sy < n; sy++)
        for (let sx = 0; sx < n; sx++) {
          const c = colourAt((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size, scale);
          for (let i = 0; i < 3; i++) sum[i] += c[i];
        }
      for (let i = 0; i < 3; i++) rows[row + 1 + px * 3 + i] = Math.round(sum[i] / (n * n));
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 2, 0, 0, 0], 8);  // 8 bits per channel, RGB, no interlace
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
                        chunk('IDAT', zlib.deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}
