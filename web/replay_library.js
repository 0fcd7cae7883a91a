// The module's replay imports (web/main.cpp): each hands over to the page's Replays (replay.js).
mergeInto(LibraryManager.library, {
  page_replay_made: function(bytes, size) { Module.page.replays.made(HEAPU8.slice(bytes, bytes + size)); },
  page_replay_played: function(verdict, ok) { Module.page.replays.played(UTF8ToString(verdict), ok !== 0); },
  page_replay_checked: function(refusal) { Module.page.replays.checked(refusal ? UTF8ToString(refusal) : null); },
});
