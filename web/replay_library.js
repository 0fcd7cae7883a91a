// The module's replay and settings imports (web/main.cpp): each hands over to
// the page's Replays (replay.js) or Settings (settings.js).
mergeInto(LibraryManager.library, {
  page_settings_read: function(complaints) { Module.page.settings.read(UTF8ToString(complaints)); },
  page_key_named: function(name) { Module.page.settings.named = UTF8ToString(name); },
  page_replay_made: function(bytes, size, score) {
    Module.page.replays.made(HEAPU8.slice(bytes, bytes + size), score);
  },
  page_replay_played: function(verdict, ok) { Module.page.replays.played(UTF8ToString(verdict), ok !== 0); },
  page_replay_checked: function(refusal) { Module.page.replays.checked(refusal ? UTF8ToString(refusal) : null); },
  // and to the world board's (world.js)
  page_world_level: function(level) { Module.page.world.levelNamed(level ? UTF8ToString(level) : null); },
  page_world_embedded: function(bytes, size, error) {
    Module.page.world.embedded(error ? null : HEAPU8.slice(bytes, bytes + size), error ? UTF8ToString(error) : null);
  },
});
