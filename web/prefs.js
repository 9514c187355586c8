// The page's settings, kept in the browser's localStorage where the page may keep data. The
// sound and picture settings are the desktop's, with its names, values and defaults: their rows
// here are checked against the settings' table (tests/webhost/PageSettingsTest.cpp).
'use strict';

const Space4SettingTable = [
  { name: 'volume', kind: 'range', min: 0, max: 100, fallback: 100 },
  { name: 'scaling', kind: 'choice', values: ['integer', 'fit'], fallback: 'integer' },
  { name: 'filter', kind: 'choice', values: ['sharp', 'smooth'], fallback: 'sharp' },
  { name: 'pause-when-hidden', kind: 'flag', fallback: false },
  { name: 'muted', kind: 'flag', fallback: false },
];

class Space4Prefs {
  constructor() {
    // A browser that blocks site data throws on the first touch of localStorage.
    try {
      this.storage = window.localStorage;
      this.storage.getItem('space4.volume');
      this.kept = true;
    } catch (e) {
      this.storage = null;
      this.kept = false;
    }
    this.values = {};
    for (const setting of Space4SettingTable) this.values[setting.name] = this.read(setting);
  }
  static valid(setting, value) {
    switch (setting.kind) {
    case 'range': return Number.isInteger(value) && value >= setting.min && value <= setting.max;
    case 'choice': return setting.values.includes(value);
    default: return typeof value === 'boolean';
    }
  }
  read(setting) {
    let text = null;
    try { text = this.storage && this.storage.getItem('space4.' + setting.name); } catch (e) { /* blocked */ }
    if (text === null) return setting.fallback;
    const value = setting.kind === 'range' ? Number(text) : setting.kind === 'flag' ? text === 'true' : text;
    return Space4Prefs.valid(setting, value) ? value : setting.fallback;
  }
  get(name) { return this.values[name]; }
  set(name, value) {
    const setting = Space4SettingTable.find((s) => s.name === name);
    if (!setting || !Space4Prefs.valid(setting, value)) return;
    this.values[name] = value;
    try { if (this.storage) this.storage.setItem('space4.' + name, String(value)); } catch (e) { /* full or blocked */ }
  }
}

self.Space4Prefs = Space4Prefs;
