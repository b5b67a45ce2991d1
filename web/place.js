// SPDX-FileCopyrightText: 2026-2027 Vornakle developers
// SPDX-License-Identifier: MIT
// Where the reader is, as the page can tell from the keys it sent: the menu's highlighted
// article, the open article and the keys pressed in it, the tune and the font. The page
// remembers it (localStorage) to offer "continue where you left off", and gets back there by
// sending the keys a reader would press; the reader itself knows nothing of it.
'use strict';
(() => {
  const kArticles = 10;
  const kTunes = 7;
  const kMoves = new Set(['Up', 'Down', 'PgUp', 'PgDn']);
  const kMaxMoves = 2000;

  // The reader's name of a key the page sent: a key bar name as it is, a KeyboardEvent through
  // the same rules as the host's (the laptop alternatives included); null for keys that move
  // nothing here.
  function KeyName(text, modifiers) {
    const tab = text.indexOf('\t');
    const code = text.slice(0, tab);
    const key = text.slice(tab + 1);
    if (tab === 0) return key;
    if (modifiers === 4 && /^Digit[123]$/.test(code)) return 'F' + code.slice(5);
    if (modifiers !== 0 && !(modifiers === 1 && key.length === 1)) return null;
    const named = { ArrowUp: 'Up', ArrowDown: 'Down', PageUp: 'PgUp', PageDown: 'PgDn',
      Home: 'Home', End: 'End', ArrowLeft: 'Home', ArrowRight: 'End', Enter: 'Enter',
      NumpadEnter: 'Enter', Escape: 'Esc', F1: 'F1', F2: 'F2', F3: 'F3' };
    const keypad = code.startsWith('Numpad') && code !== 'NumpadEnter';
    if (!keypad && named[code]) return named[code];
    if (keypad && key.length > 1) return named[key] || null;
    if (key === ' ') return 'PgDn';
    if (key === 'b') return 'PgUp';
    return null;
  }

  class Place {
    constructor(music) {
      this.music = music;
      this.Reset();
    }

    Reset() {
      this.cursor = 1;        // the menu's highlighted article
      this.article = 0;       // the open article, 0 in the menu
      this.moves = [];        // keys pressed in the open article since Home or End
      this.tune = 0;          // F3 presses, modulo the tunes
      this.font = 'issue';    // or 'standard' after F1
      this.ended = false;
    }

    // Follows one key the reader was sent.
    Key(name) {
      if (this.ended || !name) return;
      if (this.article > 0) {
        if (name === 'Esc') {
          this.article = 0;
          this.moves = [];
        } else if (name === 'Home' || name === 'End') {
          this.moves = name === 'End' ? ['End'] : [];
        } else if (kMoves.has(name) && this.moves.length < kMaxMoves) {
          this.moves.push(name);
        }
        return;
      }
      if (name === 'Up') this.cursor = Math.max(1, this.cursor - 1);
      else if (name === 'Down') this.cursor = Math.min(kArticles, this.cursor + 1);
      else if (name === 'Enter') this.article = this.cursor;
      else if (name === 'F1') this.font = 'standard';
      else if (name === 'F2') this.font = 'issue';
      else if (name === 'F3' && this.music) this.tune = (this.tune + 1) % kTunes;
      else if (name === 'Esc') this.ended = true;
    }

    Save() {
      return { cursor: this.cursor, article: this.article, moves: this.moves.slice(),
        tune: this.tune, font: this.font };
    }

    // Anything to go back to: an article, another tune or font, a title other than the first.
    static Worth(saved) {
      return !!saved && (saved.article > 0 || saved.tune > 0 || saved.font === 'standard' ||
        saved.cursor > 1);
    }
  }

  // The keys that take a reader just started to the saved place: the font, the tune, the
  // article's title, Enter, and the keys pressed in the article.
  function KeysTo(saved, music) {
    const keys = [];
    if (!saved) return keys;
    if (saved.font === 'standard') keys.push('F1');
    if (music) for (let i = 0; i < (saved.tune | 0) % kTunes; i++) keys.push('F3');
    const target = Math.min(kArticles, Math.max(1, (saved.article | 0) || (saved.cursor | 0) || 1));
    for (let i = 1; i < target; i++) keys.push('Down');
    if ((saved.article | 0) > 0) {
      keys.push('Enter');
      for (const move of (saved.moves || []).slice(0, kMaxMoves)) {
        if (kMoves.has(move) || move === 'End') keys.push(move);
      }
    }
    return keys;
  }

  // The keys from where the reader is to article n: back to the menu, the highlight to n, Enter.
  function KeysToArticle(place, n) {
    const keys = [];
    if (place.article > 0) keys.push('Esc');
    const from = place.article > 0 ? place.article : place.cursor;
    for (let i = from; i < n; i++) keys.push('Down');
    for (let i = from; i > n; i--) keys.push('Up');
    keys.push('Enter');
    return keys;
  }

  function ArticleOfHash(hash) {
    const match = /^#article=(\d+)$/.exec(hash);
    if (!match) return 0;
    const n = Number(match[1]);
    return n >= 1 && n <= kArticles ? n : 0;
  }

  window.VornaklePlace = { Place, KeyName, KeysTo, KeysToArticle, ArticleOfHash };
})();
