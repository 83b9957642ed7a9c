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

const std::u16string_view kVaultScript = uR"JS((function () {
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
  // list opened on a hidden form.
  function usable(field) {
    if (!field || field.tagName !== 'INPUT' || field.disabled || field.readOnly) return false;
    var r = field.getBoundingClientRect();
    if (r.width < 4 || r.height < 4 || r.bottom <= 0 || r.right <= 0 ||
        r.top >= window.innerHeight || r.left >= window.innerWidth) return false;
    var style = window.getComputedStyle(field);
    if (style.visibility !== 'visible' || Number(style.opacity) < 0.5) return false;
    return !field.checkVisibility ||
        field.checkVisibility({ checkOpacity: true, checkVisibilityCSS: true });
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
