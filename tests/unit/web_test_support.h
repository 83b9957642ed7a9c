// A WebViewHost over the fake engine and a small model, with the shell's
// callbacks recorded. Tabs are shown through the model and the resulting
// actions applied, exactly as a click in the chrome does.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fake_web_engine.h"
#include "model/browser_state.h"
#include "web/webview_host.h"

namespace zelm::webtest {

inline constexpr SteadyNanos kSecond = 1'000'000'000;

// The tab `host` holds `view`'s page for; 0 when it holds it for none.
// Found through the page's own events: a live page's new-window event
// names the tab the host bound it to (a request never opened is refused,
// so the probe leaves nothing behind).
inline TabId TabOfPage(WebViewHost& host, fake::FakeView& view) {
  if (view.released || view.closed || !view.pageEvents.newWindowRequested) return 0;
  auto saved = std::move(host.onNewWindow);
  TabId asking = 0;
  host.onNewWindow = [&asking](TabId opener, NewWindowRequest&) { asking = opener; };
  NewWindowRequest probe;
  view.pageEvents.newWindowRequested(probe);
  host.onNewWindow = std::move(saved);
  return asking;
}

// The tab's live page.
inline fake::FakeView& PageOfTab(WebViewHost& host, fake::FakeEngine& engine, TabId id) {
  for (auto& view : engine.views) {
    if (TabOfPage(host, *view) == id) return *view;
  }
  throw std::runtime_error("tab " + std::to_string(id) + " has no live web view");
}

struct HostFixture {
  fake::FakeEngine engine;
  BrowserState model;
  WebViewHost host{engine, model};
  std::vector<std::string> statuses;
  int repaints = 0;
  std::uint64_t space = 0;
  SteadyNanos now = 1000 * kSecond;

  explicit HostFixture(bool ultraLight = false, bool isPrivate = false) {
    host.Initialize(nullptr, "/nonexistent/zelm_userdata", ultraLight,
                    [this](const std::u16string& text) { statuses.push_back(fake::Narrow(text)); },
                    isPrivate);
    host.onRepaint = [this] { ++repaints; };
    host.SetContentRect({0, 0, 1000, 600});
    space = model.AddSpace(u"Work");
  }

  TabId AddTab(std::u16string url) { return model.AddTab(space, u"Tab", std::move(url), false); }

  void Apply(const LifecycleActions& actions) { host.ApplyLifecycle(actions); }
  void Activate(TabId id) { Apply(model.ActivateTab(id, now)); }
  void ShowSplit(const std::vector<TabId>& ids) { Apply(model.JoinTabsAsSplit(ids, now)); }

  // Creates the environment and completes every outstanding controller.
  void CompleteAll() {
    while (engine.PendingEnvironments() > 0) engine.CompleteEnvironment();
    while (engine.PendingPages() > 0) engine.CompletePage();
  }

  // A tab shown and given its web view; returns its id and the view.
  TabId OpenTab(std::u16string url) {
    const TabId id = AddTab(std::move(url));
    Activate(id);
    CompleteAll();
    return id;
  }

  fake::FakeView& ViewOf(TabId id) { return PageOfTab(host, engine, id); }
};

}  // namespace zelm::webtest
