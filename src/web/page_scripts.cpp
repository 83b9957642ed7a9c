#include "web/page_scripts.h"

namespace zelm {

const std::u16string_view kUltraLightBrowserArguments =
    u"--enable-low-end-device-mode --in-process-gpu --disable-background-networking "
    u"--disable-component-update --disable-domain-reliability --disable-extensions "
    u"--disable-sync --disable-gpu-shader-disk-cache "
    u"--disable-features=msSmartScreenProtection,Translate,OptimizationHints,MediaRouter,"
    u"BackForwardCache,SpareRendererForSitePerProcess --js-flags=--optimize-for-size "
    u"--media-cache-size=8388608 --disk-cache-size=16777216";

const std::u16string_view kNormalBrowserArguments =
    u"--site-per-process --process-per-site --disable-features=SpareRendererForSitePerProcess";

const std::u16string_view kVaultScript =
    uR"JS((function () {
  if (window.__zelmVaultInit) return;
  window.__zelmVaultInit = true;
  // Only the top frame's own fields: a frame is another page the user may
  // not even see.
  if (window !== window.top) return;
  var activeInput = null;
  var USER_FIELDS = 'input[type="email"],input[type="text"],input[autocomplete="username"],input:not([type])';

  function formPair(el) {
    var scope = el.form || (el.closest && el.closest('form')) || document;
    var password = scope.querySelector('input[type="password"]');
    if (!password) return null;
    return { user: scope.querySelector(USER_FIELDS), password: password };
  }

  // A field the user can see and type into: a page must not get a login
  // list opened on a hidden, tiny or covered form. At least a few
  // characters wide and a line high, in the field's own font too.
  function usable(field) {
    if (!field || field.tagName !== 'INPUT' || field.disabled || field.readOnly) return false;
    var r = field.getBoundingClientRect();
    var style = window.getComputedStyle(field);
    var font = parseFloat(style.fontSize) || 13;
    if (r.width < Math.max(24, 2 * font) || r.height < Math.max(12, font) || r.bottom <= 0 || r.right <= 0 ||
        r.top >= window.innerHeight || r.left >= window.innerWidth) return false;
    if (style.visibility !== 'visible') return false;
    var opacity = 1;
    for (var e = field; e; e = e.parentElement) opacity *= Number(window.getComputedStyle(e).opacity);
    if (opacity < 0.5) return false;
    return uncovered(field, r);
  }

  // Nothing of the page lies over the field. This world's elementFromPoint
  // is the browser's own: page code cannot replace it.
  function uncovered(field, r) {
    var spots = [[0.5, 0.5], [0.25, 0.25], [0.75, 0.25], [0.25, 0.75], [0.75, 0.75]];
    for (var i = 0; i < spots.length; i++) {
      var hit = document.elementFromPoint(r.left + r.width * spots[i][0], r.top + r.height * spots[i][1]);
      if (!hit || (hit !== field && !field.contains(hit))) return false;
    }
    return true;
  }

  // Script can focus a field and submit a form and the browser still marks
  // those events trusted; only a recent real click or key gives the page
  // user activation.
  function byUser(e) {
    return e.isTrusted && !!navigator.userActivation && navigator.userActivation.isActive;
  }

  // Goes through the prototype's setter so that page frameworks tracking
  // the value see a real change.
  function setValue(field, value) {
    if (!field) return;
    var desc = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value');
    if (desc && desc.set) desc.set.call(field, value); else field.value = value;
    field.dispatchEvent(new Event('input', { bubbles: true }));
    field.dispatchEvent(new Event('change', { bubbles: true }));
  }

  function post(text) {
    if (window.chrome && window.chrome.webview) window.chrome.webview.postMessage(text);
  }

  document.addEventListener('focusin', function (e) {
    var t = e.target;
    if (!byUser(e) || !usable(t) || !formPair(t)) return;
    activeInput = t;
    var r = t.getBoundingClientRect();
    post('ZELM_FOCUS\t' + location.origin + '\t' + Math.round(r.left) + '\t' + Math.round(r.top) +
         '\t' + Math.round(r.width) + '\t' + Math.round(r.height));
  }, true);

  document.addEventListener('focusout', function (e) {
    if (activeInput && e.target === activeInput) post('ZELM_BLUR\t' + location.origin);
  }, true);

  document.addEventListener('submit', function (e) {
    var form = e.target;
    if (!byUser(e) || !form || !form.querySelector) return;
    var password = form.querySelector('input[type="password"]');
    if (!password || !password.value) return;
    var user = form.querySelector(USER_FIELDS);
    post('ZELM_SUBMIT\t' + location.origin + '\t' + (user ? user.value : '') + '\t' + password.value);
  }, true);

  // Called by the browser with the one login the user picked in its list.
  window.__zelmFill = function (user, password) {
    var pair = activeInput && activeInput.isConnected && formPair(activeInput);
    if (!pair || !usable(pair.password)) return;
    setValue(pair.user, user);
    setValue(pair.password, password);
  };
})();
)JS";

namespace {

// The token stands where "@TOKEN@" is.
constexpr std::u16string_view kCosmeticFrameScript =
    uR"JS((function () {
  if (window.__zelmCosmetic) return;
  window.__zelmCosmetic = true;
  if (typeof CSSStyleSheet !== 'function' || !('adoptedStyleSheets' in document)) return;
  var ASK = 'zelm-cosmetic:@TOKEN@?';
  // MAX_ITEM counts UTF-8 bytes, as the browser reads the question.
  var MAX_ITEM = 256, MAX_URL = 4096, MAX_QUESTION = 8000;
  var sheet = new CSSStyleSheet();
  function adopt() {
    var list = document.adoptedStyleSheets;
    if (list.indexOf(sheet) < 0) {
      try { document.adoptedStyleSheets = list.concat([sheet]); } catch (e) {}
    }
  }
  adopt();
  // A frame without an address of its own (about:blank, srcdoc) is its
  // parent's document.
  var frameUrl = /^https?:/.test(location.href) ? location.href : document.baseURI;
  // The rules go by host; an address too long for a question is asked
  // about by its origin.
  var askedUrl = encodeURIComponent(frameUrl);
  if (askedUrl.length > MAX_URL) {
    try { askedUrl = encodeURIComponent(new URL(frameUrl).origin + '/'); } catch (e) { askedUrl = ''; }
  }
  var asked = new Set();
  var pending = { c: [], i: [], h: [] };
  var waiting = 0, busy = false, generic = true, observer = null;

  function hide(text) {
    var lines = text.split('\n');
    if (lines[0] === 'generic 0') {
      generic = false;
      if (observer) observer.disconnect();
    }
    for (var k = 1; k < lines.length; ++k) {
      if (!lines[k]) continue;
      try { sheet.insertRule(lines[k] + '{display:none!important}', sheet.cssRules.length); } catch (e) {}
    }
    adopt();
  }

  function ask(query, wait) {
    var request = new XMLHttpRequest();
    request.open('GET', ASK + query, !wait);
    request.onload = function () {
      busy = false;
      hide(request.responseText || '');
      more();
    };
    // A refused question costs its own items only: the rest is asked on.
    request.onerror = function () {
      busy = false;
      more();
    };
    busy = true;
    try { request.send(); } catch (e) { busy = false; }
  }

  // One question at a time, each within the address limit; the rest waits
  // for the answer.
  function more() {
    if (busy || !generic || waiting === 0) return;
    var query = 'f=0&u=' + askedUrl;
    var kinds = ['c', 'i', 'h'];
    for (var n = 0; n < kinds.length; ++n) {
      var list = pending[kinds[n]], taken = [];
      while (list.length && query.length < MAX_QUESTION) {
        var item = list.pop();
        query += (taken.length ? '+' : '&' + kinds[n] + '=') + item;
        taken.push(item);
        --waiting;
      }
    }
    ask(query);
  }

  // Items wait percent-encoded; a name no rule could hold (too long, or
  // not text at all) is never asked about.
  function note(kind, value) {
    if (!value || value.length > MAX_ITEM) return;
    var key = kind + value;
    if (asked.has(key)) return;
    asked.add(key);
    var encoded;
    try { encoded = encodeURIComponent(value); } catch (e) { return; }
    if (encoded.replace(/%../g, '.').length > MAX_ITEM) return;
    pending[kind].push(encoded);
    ++waiting;
  }

  function look(element) {
    var classes = element.classList;
    if (classes) for (var k = 0; k < classes.length; ++k) note('c', classes[k]);
    if (element.id) note('i', element.id);
    var href = element.getAttribute && element.getAttribute('href');
    if (href) {
      var tokens = href.match(/[A-Za-z0-9%]+/g);
      if (tokens) for (var t = 0; t < tokens.length; ++t) note('h', tokens[t]);
    }
  }

  function lookAll(node) {
    if (node.nodeType !== 1) return;
    look(node);
    var inside = node.querySelectorAll('[class],[id],[href]');
    for (var k = 0; k < inside.length; ++k) look(inside[k]);
  }

  // The top page waits for its host's rules (a millisecond or two), so
  // that its first paint already hides what they name; a frame asks
  // without waiting, as a page may hold dozens of frames.
  ask('f=1&u=' + askedUrl, window === window.top);
  observer = new MutationObserver(function (records) {
    for (var r = 0; r < records.length; ++r) {
      var record = records[r];
      if (record.type === 'attributes') {
        look(record.target);
      } else {
        for (var a = 0; a < record.addedNodes.length; ++a) lookAll(record.addedNodes[a]);
      }
    }
    adopt();
    more();
  });
  observer.observe(document, { childList: true, subtree: true, attributes: true,
                               attributeFilter: ['class', 'id', 'href'] });
})();
)JS";

}  // namespace

std::u16string CosmeticFrameScript(std::u16string_view token) {
  std::u16string script(kCosmeticFrameScript);
  const auto at = script.find(u"@TOKEN@");
  script.replace(at, 7, token);
  return script;
}

const std::u16string_view kTypingScript =
    uR"JS((function () {
  if (window.__zelmTypingInit) return;
  window.__zelmTypingInit = true;
  var typedInto = null;
  function editable(el) {
    if (!el) return false;
    if (el.isContentEditable || el.tagName === 'TEXTAREA') return true;
    return el.tagName === 'INPUT' && !/^(button|checkbox|color|file|hidden|image|radio|range|reset|submit)$/i.test(el.type);
  }
  // Only the user's own typing counts; a page's script filling fields does not.
  document.addEventListener('input', function (e) {
    if (e.isTrusted && editable(e.target)) typedInto = e.target;
  }, true);
  document.addEventListener('submit', function () { typedInto = null; }, true);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState !== 'hidden' || !window.chrome || !window.chrome.webview) return;
    var typing = typedInto !== null && typedInto === document.activeElement;
    window.chrome.webview.postMessage('ZELM_TYPING\t' + location.origin + '\t' + (typing ? '1' : '0'));
  });
})();
)JS";

const std::u16string_view kCleanupScript = uR"JS((function () {
  if (location.hostname.indexOf('youtube') === -1) return;
  var style = document.createElement('style');
  style.textContent = '#cinematics, #cinematics-container, ytd-merch-shelf-renderer, ' +
      'ytd-mealbar-promo-renderer, tp-yt-paper-dialog, .ytp-ce-element { display: none !important; }';
  function attach() { (document.head || document.documentElement).appendChild(style); }
  // At document creation the root element may not exist yet.
  if (document.head || document.documentElement) attach();
  else document.addEventListener('DOMContentLoaded', attach);
})();
)JS";

namespace {
constexpr std::u16string_view kVideoWatchMarker = u"youtube.com/watch";
constexpr std::u16string_view kEmbedPlayerPrefix = u"https://www.youtube-nocookie.com/embed/";
constexpr std::u16string_view kEmbedPlayerParameters = u"?autoplay=1&rel=0&modestbranding=1";
}  // namespace

const std::u16string_view kEmbedPlayerMarker = u"youtube-nocookie.com/embed/";

void AppendJsStringLiteral(std::u16string_view text, std::u16string& out) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  out += u'"';
  for (char16_t c : text) {
    if (c == u'"' || c == u'\\') {
      out += u'\\';
      out += c;
    } else if (c < 0x20 || c == 0x2028 || c == 0x2029) {
      out += u"\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
    } else {
      out += c;
    }
  }
  out += u'"';
}

std::u16string JsStringLiteral(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + 2);
  AppendJsStringLiteral(text, out);
  return out;
}

std::u16string ExtractVideoId(std::u16string_view url) {
  if (url.find(kVideoWatchMarker) == std::u16string_view::npos) return {};
  const auto v = url.find(u"v=");
  if (v == std::u16string_view::npos) return {};
  std::u16string_view id = url.substr(v + 2);
  id = id.substr(0, id.find_first_of(u"&#"));
  if (id.size() < 6 || id.size() > 20) return {};
  return std::u16string(id);
}

std::u16string RewriteForUltraLight(std::u16string_view url, bool on) {
  const std::u16string id = on ? ExtractVideoId(url) : std::u16string();
  if (id.empty()) return std::u16string(url);
  std::u16string out(kEmbedPlayerPrefix);
  out += id;
  out += kEmbedPlayerParameters;
  return out;
}

}  // namespace zelm
