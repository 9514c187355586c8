// Keys without a keyboard: buttons for the thumbs on a touch screen, and a game controller
// through the Gamepad API. Both hand the game the very key events a keyboard would, so the game
// and its host cannot tell them apart.
'use strict';

(() => {
  // A held cursor key repeats as the PC's keyboard did: after half a second, 10.9 times a second.
  const kRepeatDelayMs = 500;
  const kRepeatEveryMs = 92;
  const kStickDeadZone = 0.5;

  function press(key) {
    window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
  }

  // One key held by a button, a stick or a pad: pressed now, repeated while held if it repeats.
  class HeldKey {
    constructor(key, repeats) {
      this.key = key;
      press(key);
      if (repeats) {
        this.timer = setTimeout(() => {
          this.timer = setInterval(() => press(key), kRepeatEveryMs);
        }, kRepeatDelayMs);
      }
    }
    release() {
      clearTimeout(this.timer);
      clearInterval(this.timer);
    }
  }
  const repeats = (key) => key.startsWith('Arrow');

  // Touch buttons: every element with data-key below #touch.
  function setUpTouch() {
    const held = new Map();  // pointerId -> HeldKey
    const release = (e) => {
      const h = held.get(e.pointerId);
      if (h) { h.release(); held.delete(e.pointerId); }
    };
    for (const button of document.querySelectorAll('[data-key]')) {
      button.addEventListener('pointerdown', (e) => {
        e.preventDefault();  // no focus, no text selection, no double-tap zoom
        release(e);
        button.releasePointerCapture?.(e.pointerId);
        held.set(e.pointerId, new HeldKey(button.dataset.key, repeats(button.dataset.key)));
      });
      for (const type of ['pointerup', 'pointercancel', 'pointerleave']) button.addEventListener(type, release);
      button.addEventListener('contextmenu', (e) => e.preventDefault());
    }
  }

  // The standard mapping's buttons: A space, B Esc, X and Y the answers yes and no, the rest the
  // letters of the episodes' choices. The legend on the page says the same.
  const PadButtonTable = [
    { button: 0, key: ' ' }, { button: 1, key: 'Escape' }, { button: 2, key: 'y' }, { button: 3, key: 'n' },
    { button: 4, key: 'h' }, { button: 5, key: 'a' }, { button: 6, key: 'l' }, { button: 7, key: 'p' },
    { button: 8, key: 'r' }, { button: 9, key: 'e' },
    { button: 12, key: 'ArrowUp' }, { button: 13, key: 'ArrowDown' },
    { button: 14, key: 'ArrowLeft' }, { button: 15, key: 'ArrowRight' },
  ];

  // The pads are read once a frame while one is connected, and not at all otherwise.
  function setUpGamepads(onFirst) {
    const held = new Map();  // "pad:what" -> HeldKey
    let polling = false;
    const hold = (id, down, key) => {
      const h = held.get(id);
      if (down && !h) held.set(id, new HeldKey(key, repeats(key)));
      else if (!down && h) { h.release(); held.delete(id); }
    };
    const poll = () => {
      const pads = [...(navigator.getGamepads ? navigator.getGamepads() : [])].filter(Boolean);
      for (const pad of pads) {
        for (const { button, key } of PadButtonTable) hold(`${pad.index}:b${button}`, !!pad.buttons[button]?.pressed, key);
        const [x = 0, y = 0] = pad.axes;
        hold(`${pad.index}:left`, x < -kStickDeadZone, 'ArrowLeft');
        hold(`${pad.index}:right`, x > kStickDeadZone, 'ArrowRight');
        hold(`${pad.index}:up`, y < -kStickDeadZone, 'ArrowUp');
        hold(`${pad.index}:down`, y > kStickDeadZone, 'ArrowDown');
      }
      if (pads.length) requestAnimationFrame(poll);
      else {
        polling = false;
        for (const h of held.values()) h.release();
        held.clear();
      }
    };
    window.addEventListener('gamepadconnected', () => {
      onFirst();
      if (!polling) { polling = true; requestAnimationFrame(poll); }
    });
  }

  window.space4Controls = { setUpTouch, setUpGamepads, PadButtonTable };
})();
