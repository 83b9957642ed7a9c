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
    host.contentRect = {0, 0, 1000, 600};
    space = model.AddSpace(u"Work");
  }

  TabId AddTab(std::u16string url) { return model.AddTab(space, u"Tab", std::move(url), false); }

  void Apply(const LifecycleActions& actions) { host.ApplyLifecycle(actions); }
  void Activate(TabId id) { Apply(model.ActivateTab(id, now)); }
  void ShowSplit(const std::vector<TabId>& ids) { Apply(model.JoinTabsAsSplit(ids, now)); }

  // Creates the environment and completes every outstanding controller.
  void CompleteAll() {
    while (engine.PendingEnvironments() > 0) engine.CompleteEnvironment();
    while (engine.PendingControllers() > 0) engine.CompleteController();
  }

  // A tab shown and given its web view; returns its id and the view.
  TabId OpenTab(std::u16string url) {
    const TabId id = AddTab(std::move(url));
    Activate(id);
    CompleteAll();
    return id;
  }

  fake::FakeView& ViewOf(TabId id) {
    for (auto& view : engine.views) {
      if (!view->released && host.entries.contains(id) && host.entries.at(id).webView == view.get()) {
        return *view;
      }
    }
    throw std::runtime_error("tab " + std::to_string(id) + " has no live web view");
  }
};

}  // namespace zelm::webtest
