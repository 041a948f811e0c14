// The full map page: builds the Leaflet map from the page's JSON element (#map-data), with
// one marker at the link's position, a scale bar, the four map types and the copy button.
// window.gondrelMap exposes the map's state, for tests and for the benchmark's timing.
(function () {
  'use strict';

  var data = JSON.parse(document.getElementById('map-data').textContent);
  var state = { ready: false, markerShownAt: null, type: data.type };
  window.gondrelMap = state;

  function escapeHtml(text) {
    return String(text).replace(/[&<>"']/g, function (c) {
      return { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c];
    });
  }

  // Leaflet puts attributions into the page as HTML: give it escaped text only.
  function attributionHtml(source) {
    var text = escapeHtml(source.attribution);
    if (!source.attributionUrl) {
      return text;
    }
    return '<a href="' + escapeHtml(source.attributionUrl) + '" rel="noreferrer">' + text + '</a>';
  }

  // The page sends no referrer, so links never carry the position elsewhere; tile requests
  // name this site alone (the origin), which tile services' usage policies ask for.
  // Leaflet's own createTile, with the policy set before the source: an image already in
  // the browser's memory is fetched at once, under the policy it has at that moment.
  var OriginReferrerTileLayer = L.TileLayer.extend({
    createTile: function (coords, done) {
      var tile = document.createElement('img');
      tile.referrerPolicy = 'origin';
      L.DomEvent.on(tile, 'load', L.Util.bind(this._tileOnLoad, this, done, tile));
      L.DomEvent.on(tile, 'error', L.Util.bind(this._tileOnError, this, done, tile));
      tile.alt = '';
      tile.setAttribute('role', 'presentation');
      tile.src = this.getTileUrl(coords);
      return tile;
    }
  });

  // A layer takes any zoom and asks its source only for the zooms it has (maxNativeZoom):
  // Leaflet's layer control would grey out a type whose layer refuses the map's zoom, and a
  // type chosen at a zoom it lacks zooms the map out to its deepest (baselayerchange).
  function tileLayer(url, source, withAttribution) {
    return new OriginReferrerTileLayer(url, {
      maxZoom: Infinity,
      maxNativeZoom: source.maxZoom,
      subdomains: source.subdomains || 'abc',
      attribution: withAttribution ? attributionHtml(source) : ''
    });
  }

  function layerOf(source) {
    var layers = [tileLayer(source.url, source, true)];
    source.overlays.forEach(function (url) {
      layers.push(tileLayer(url, source, false));
    });
    return layers.length === 1 ? layers[0] : L.layerGroup(layers);
  }

  function buildMap() {
    var here = [data.lat, data.lon];
    var map = L.map('map', { zoomControl: true, attributionControl: true });
    var types = {};
    var byName = {};
    Object.keys(data.sources).forEach(function (type) {
      var source = data.sources[type];
      types[type] = layerOf(source);
      byName[source.name] = type;
    });
    types[data.type].addTo(map);
    map.setView(here, data.zoom);
    var names = {};
    Object.keys(types).forEach(function (type) {
      names[data.sources[type].name] = types[type];
    });
    L.control.layers(names, null, { collapsed: false }).addTo(map);
    L.control.scale().addTo(map);

    map.on('baselayerchange', function (event) {
      var type = byName[event.name];
      var deepest = data.sources[type].maxZoom;
      state.type = type;
      map.setMaxZoom(deepest);
      if (map.getZoom() > deepest) {
        map.setZoom(deepest);
      }
      // The address bar keeps the chosen type, so a link copied from it shows the same map.
      var url = new URL(window.location.href);
      url.searchParams.set('t', type);
      window.history.replaceState(null, '', url.toString());
    });
    map.setMaxZoom(data.sources[data.type].maxZoom);

    var marker = L.marker(here, {
      icon: L.divIcon({ className: 'pin-icon', html: '<span class="pin"></span>',
                        iconSize: [20, 20], iconAnchor: [10, 10] }),
      keyboard: false,
      title: document.querySelector('.dms').textContent
    }).addTo(map);
    state.map = map;
    state.marker = marker;
    state.layers = types;
    window.requestAnimationFrame(function () {
      state.markerShownAt = window.performance.now();
      state.ready = true;
      document.documentElement.setAttribute('data-map-ready', '1');
    });
  }

  function copyText(text) {
    if (navigator.clipboard && window.isSecureContext) {
      return navigator.clipboard.writeText(text);
    }
    // Pages served over plain http have no clipboard API: copy through a selected field.
    return new Promise(function (resolve, reject) {
      var field = document.createElement('textarea');
      field.value = text;
      field.setAttribute('readonly', '');
      field.style.position = 'fixed';
      field.style.opacity = '0';
      document.body.appendChild(field);
      field.select();
      var copied = false;
      try {
        copied = document.execCommand('copy');
      } catch (e) {
        copied = false;
      }
      document.body.removeChild(field);
      if (copied) {
        resolve();
      } else {
        reject(new Error('copy refused'));
      }
    });
  }

  function setUpCopyButton() {
    var button = document.getElementById('copy');
    var text = document.getElementById('decimal').textContent;
    button.hidden = false;
    button.addEventListener('click', function () {
      copyText(text).then(function () {
        button.textContent = 'Copied';
        button.classList.add('done');
      }, function () {
        button.textContent = 'Select and copy the text';
      });
    });
  }

  setUpCopyButton();
  buildMap();
}());
