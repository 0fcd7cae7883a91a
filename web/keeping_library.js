// The module's imports for what the page keeps (web/main.cpp): Save picture's
// PNG (picture_save.js) and the best games' order (scores.js).
mergeInto(LibraryManager.library, {
  page_picture_made: function(bytes, size) { Module.page.pictures.made(HEAPU8.slice(bytes, bytes + size)); },
  page_best_order: function(indices, n) {
    Module.page.scores.ordered(Array.from(HEAP32.subarray(indices >> 2, (indices >> 2) + n)));
  },
});
