// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// The screen's text for screen readers: the 25 rows as a mirror of the canvas, the art rows
// (boxes, blocks, the logo) hidden from the reader of the page but kept in the copy-text output,
// the menu's highlighted title marked as selected, and one live region that says only what is
// new once the screen has settled: the selected title after Up or Down, the new line after a
// scroll, nothing after F1 or F2 (which clear and redraw the same screen).
'use strict';
(() => {
  const kRows = 25;
  const kColumns = 80;
  // The screen must stand still this long before it is announced: F1 and F2 clear the screen
  // and draw it again through a 0.4 s flash.
  const kSettleMs = 250;

  // Box drawing, block elements and shades: drawing, not text (a row of arrows alone is hidden
  // too, as it holds no letter).
  const kArt = /[\u2500-\u259f\u25a0-\u25ff]/g;

  // What a row says aloud: its text without the drawing, blanks made one.
  function Spoken(row) {
    const text = row.replace(kArt, ' ').replace(/\s+/g, ' ').trim();
    return /[\p{L}\p{N}]/u.test(text) ? text : '';
  }

  // The highlighted run of the screen: the one run of cells, at least 8 long and holding
  // letters, whose background is not the screen's usual one (the menu's highlighted title).
  // Returns { row, left, right, text } or null.
  function Highlight(lines, attributes) {
    if (!attributes) return null;
    const counts = new Array(8).fill(0);
    for (let i = 0; i < kRows * kColumns; i++) counts[(attributes[i] >> 4) & 7]++;
    const usual = counts.indexOf(Math.max(...counts));
    const runs = [];
    for (let row = 0; row < kRows; row++) {
      const cells = Array.from(lines[row] || '');
      let left = -1;
      for (let column = 0; column <= kColumns; column++) {
        const marked = column < kColumns && ((attributes[row * kColumns + column] >> 4) & 7) !== usual;
        if (marked && left < 0) left = column;
        if (!marked && left >= 0) {
          const text = cells.slice(left, column).join('').replace(kArt, ' ').replace(/\s+/g, ' ').trim();
          if (column - left >= 8 && /\p{L}/u.test(text)) runs.push({ row, left, right: column - 1, text });
          left = -1;
        }
      }
    }
    return runs.length === 1 ? runs[0] : null;
  }

  class Mirror {
    constructor(rowsElement, announceElement) {
      this.rowsElement = rowsElement;
      this.announceElement = announceElement;
      this.rows = [];
      for (let i = 0; i < kRows; i++) {
        const row = document.createElement('div');
        rowsElement.appendChild(row);
        this.rows.push(row);
      }
      this.lines = new Array(kRows).fill('');
      this.highlight = null;
      this.announced = null;  // { spoken: [...], selected } of the last announcement
      this.timer = 0;
      this.announcements = [];  // every announcement of the run, for tests
    }

    // A new screen: its rows as UTF-8 lines, and its 2000 attribute bytes.
    Show(text, attributes) {
      const lines = text.split('\n');
      this.lines = Array.from({ length: kRows }, (_, i) => lines[i] || '');
      this.highlight = Highlight(this.lines, attributes);
      for (let i = 0; i < kRows; i++) {
        const row = this.rows[i];
        const spoken = Spoken(this.lines[i]);
        if (row.textContent !== spoken) row.textContent = spoken;
        row.hidden = spoken === '';
        row.dataset.text = this.lines[i];
        if (this.highlight && this.highlight.row === i) row.setAttribute('aria-current', 'true');
        else row.removeAttribute('aria-current');
      }
      clearTimeout(this.timer);
      this.timer = setTimeout(() => this.Announce(), kSettleMs);
    }

    // The whole screen as the copy-text buttons give it: every row, drawing included.
    Text() {
      return this.lines.map((line) => line.replace(/[ \u00a0]+$/, '')).join('\n') + '\n';
    }

    Reset() {
      clearTimeout(this.timer);
      this.announced = null;
      this.announcements = [];
      this.announceElement.textContent = '';
    }

    Say(text) {
      this.announcements.push(text);
      this.announceElement.textContent = text;
    }

    Announce() {
      const spoken = this.lines.map(Spoken);
      // A blank screen (the flash of F1 and F2 clears it) is no news, nor what comes after it.
      if (!spoken.some((line) => line)) return;
      const selected = this.highlight ? this.highlight.text : null;
      const was = this.announced;
      this.announced = { spoken, selected };
      if (was && selected && was.selected) {
        // Up or Down in the menu: the title, whatever scrolled with it.
        if (selected !== was.selected) this.Say(`${selected}, selected`);
        return;
      }
      // The lines that were nowhere on the last screen announced: one line after a scroll of
      // one, the page after a page, the whole screen when it is new, nothing when it is the same.
      const old = new Map();
      if (was) for (const line of was.spoken) if (line) old.set(line, (old.get(line) || 0) + 1);
      const fresh = [];
      for (const line of spoken) {
        if (!line) continue;
        const n = old.get(line) || 0;
        if (n > 0) old.set(line, n - 1);
        else fresh.push(line);
      }
      if (fresh.length === 0) return;
      let text = fresh.join('\n');
      if (selected && !(was && was.selected)) text += `\n${selected}, selected`;
      this.Say(text);
    }
  }

  window.VornakleMirror = { Mirror, Spoken, Highlight };
})();
