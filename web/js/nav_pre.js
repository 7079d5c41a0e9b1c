// Loads the navigation module (@recast-navigation) before main runs: in a page from the
// page's own folder (an import map in index.html names its files), under node from
// web/node_modules (CAFE_NODE_MODULES, set by the tests' runner).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  addRunDependency('cafe-navigation');
  var isNode = typeof process === 'object' && process.versions && process.versions.node;
  var base = isNode
    ? 'file://' + (process.env.CAFE_NODE_MODULES || '') + '/@recast-navigation/'
    : '';
  var core = isNode ? base + 'core/dist/index.mjs' : '@recast-navigation/core';
  var generators = isNode ? base + 'generators/dist/index.mjs' : '@recast-navigation/generators';
  Promise.all([import(core), import(generators)])
    .then(function (m) {
      return m[0].init().then(function () {
        Module.cafeRecast = { core: m[0], generators: m[1] };
      });
    })
    .catch(function (e) {
      console.error('navigation: the module did not load: ' + e);
    })
    .then(function () { removeRunDependency('cafe-navigation'); });
});
