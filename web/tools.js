// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The page's helpers that know nothing of the reader: files fetched with their bytes counted,
// downloads, the screenshot's names and its 4:3 picture as the window makes it, and the
// screen's size on the page.
'use strict';
(() => {
  const kWidth = 720;
  const kHeight = 400;
  const kTall = 540;  // the 4:3 picture's height

  // Fetches a file, counting its bytes into the loading bar; its HTTP status when it fails.
  async function FetchCounted(name, options, progress, shown) {
    let response;
    try {
      response = await fetch(name, options);
    } catch (e) {
      return { ok: false, why: 'no connection' };
    }
    if (!response.ok) return { ok: false, why: String(response.status) };
    const length = Number(response.headers.get('Content-Length')) || 0;
    progress.total += length;
    shown();
    if (!response.body || !response.body.getReader) {
      const bytes = new Uint8Array(await response.arrayBuffer());
      progress.loaded += bytes.length;
      shown();
      return { ok: true, bytes };
    }
    const reader = response.body.getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      size += value.length;
      progress.loaded += value.length;
      if (!length) progress.total += value.length;
      shown();
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const part of parts) { bytes.set(part, at); at += part.length; }
    return { ok: true, bytes };
  }

  function LoadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error(`${src} could not be loaded`));
      document.head.appendChild(script);
    });
  }


  // The local date and time as the window's screenshots name them: YYYYMMDD-HHMMSS.
  function Stamp(d = new Date()) {
    const two = (n) => String(n).padStart(2, '0');
    return `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-` +
      `${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}`;
  }

  function Download(blob, name) {
    const url = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  // The 720 x 540 picture of a 720 x 400 one (RGBA bytes) as the window's screenshot makes it:
  // each row the area-weighted mix of the one or two picture rows it covers (20 units a row of
  // the result, 27 a row of the picture).
  function FourByThree(from) {
    const out = new ImageData(kWidth, kTall);
    const o = out.data;
    for (let y = 0; y < kTall; y++) {
      const top = y * 20;
      const first = Math.floor(top / 27);
      const second = Math.min(first + 1, kHeight - 1);
      const w2 = Math.max(0, top + 20 - (first + 1) * 27);
      const w1 = 20 - w2;
      for (let x = 0; x < kWidth; x++) {
        const a = (first * kWidth + x) * 4;
        const b = (second * kWidth + x) * 4;
        const d = (y * kWidth + x) * 4;
        for (let c = 0; c < 3; c++) o[d + c] = Math.floor((from[a + c] * w1 + from[b + c] * w2 + 10) / 20);
        o[d + 3] = 255;
      }
    }
    const canvas = document.createElement('canvas');
    canvas.width = kWidth;
    canvas.height = kTall;
    canvas.getContext('2d').putImageData(out, 0, 0);
    return canvas;
  }

  // The screen's size in CSS pixels in a room of width x height: whole device pixels of the
  // picture (3 x 4, 5 x 7, 6 x 8 times 720 x 400, each near 4:3) when one fits, else the largest
  // 4:3 size, its pixels kept hard.
  const kWholeFactors = [[6, 8], [5, 7], [3, 4]];
  function Fit(width, height, dpr) {
    for (const [x, y] of kWholeFactors) {
      if (kWidth * x / dpr <= width && kHeight * y / dpr <= height) {
        return { width: kWidth * x / dpr, height: kHeight * y / dpr, whole: true };
      }
    }
    const w = Math.floor(Math.min(width, height * 4 / 3));
    return { width: w, height: Math.floor(w * 3 / 4), whole: false };
  }

  window.VornakleTools = { FetchCounted, LoadScript, Stamp, Download, FourByThree, Fit };
})();
