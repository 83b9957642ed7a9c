#include "web/page_scripts.h"

namespace zelm {

const std::u16string_view kUltraLightBrowserArguments =
    u"--enable-low-end-device-mode --in-process-gpu --disable-background-networking "
    u"--disable-component-update --disable-domain-reliability --disable-extensions "
    u"--disable-sync --disable-gpu-shader-disk-cache "
    u"--disable-features=msSmartScreenProtection,Translate,OptimizationHints,MediaRouter,"
    u"BackForwardCache,SpareRendererForSitePerProcess --js-flags=--optimize-for-size "
    u"--media-cache-size=8388608 --disk-cache-size=16777216";

const std::u16string_view kVaultScript = uR"JS((function () {
  if (window.__zelmVaultInit) return;
  window.__zelmVaultInit = true;
  var activeInput = null;
  var popup = null;
  var USER_FIELDS = 'input[type="email"],input[type="text"],input[autocomplete="username"],input:not([type])';

  function formPair(el) {
    var scope = el.form || (el.closest && el.closest('form')) || document;
    var password = scope.querySelector('input[type="password"]');
    if (!password) return null;
    return { user: scope.querySelector(USER_FIELDS), password: password };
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

  function hidePopup() {
    if (popup && popup.parentNode) popup.parentNode.removeChild(popup);
    popup = null;
  }

  document.addEventListener('focusin', function (e) {
    var t = e.target;
    if (!t || t.tagName !== 'INPUT' || !formPair(t)) return;
    activeInput = t;
    post('ZELM_FOCUS\t' + location.origin);
  }, true);

  document.addEventListener('focusout', function () { setTimeout(hidePopup, 180); }, true);

  document.addEventListener('submit', function (e) {
    var form = e.target;
    if (!form || !form.querySelector) return;
    var password = form.querySelector('input[type="password"]');
    if (!password || !password.value) return;
    var user = form.querySelector(USER_FIELDS);
    post('ZELM_SUBMIT\t' + location.origin + '\t' + (user ? user.value : '') + '\t' + password.value);
  }, true);

  window.__zelmShowAutofill = function (items) {
    hidePopup();
    if (!activeInput || !items || !items.length) return;
    var rect = activeInput.getBoundingClientRect();
    var box = document.createElement('div');
    box.style.cssText = 'position:fixed;z-index:2147483647;background:#fff;color:#111;' +
        'border:1px solid #d4d4d8;border-radius:8px;box-shadow:0 6px 20px rgba(0,0,0,0.16);' +
        'font:13px Segoe UI,sans-serif;min-width:200px;overflow:hidden;';
    box.style.left = Math.max(4, rect.left) + 'px';
    box.style.top = (rect.bottom + 4) + 'px';
    items.forEach(function (item) {
      var row = document.createElement('div');
      row.textContent = 'Preencher: ' + (item.u || '(conta salva)');
      row.style.cssText = 'padding:8px 12px;cursor:pointer;border-bottom:1px solid #f0f0f0;';
      row.style.background = '#fff';
      row.addEventListener('mouseenter', function () { row.style.background = '#f4f4f5'; });
      row.addEventListener('mouseleave', function () { row.style.background = '#fff'; });
      row.addEventListener('mousedown', function (ev) {
        ev.preventDefault();
        var pair = activeInput && formPair(activeInput);
        if (pair) {
          setValue(pair.user, item.u);
          setValue(pair.password, item.p);
        }
        hidePopup();
      });
      box.appendChild(row);
    });
    (document.body || document.documentElement).appendChild(box);
    popup = box;
  };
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
