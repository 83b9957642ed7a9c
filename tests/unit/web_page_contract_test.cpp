// The page contract (tests/contract/web_page_contract.h) on the fake
// engine: whatever the fake does for the host's tests, the real adapter
// does too.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "../contract/web_page_contract.h"
#include "fake_web_engine.h"

namespace zelm {
namespace {

class FakeEngineUnderTest {
 public:
  FakeEngineUnderTest() {
    for (const contract::SitePage& page : contract::kContractSite) {
      fake::FakeSitePage& served = engine_.site[Url(page.path)];
      served.title = page.title;
      for (std::string_view image : page.images) served.resources.push_back(Url(image));
    }
    engine_.CreateEnvironment("/nonexistent/contract", std::nullopt,
                              [this](std::unique_ptr<WebEnvironment> made) { environment_ = std::move(made); });
    engine_.RunPending();
  }

  std::unique_ptr<WebPage> NewPage() {
    std::unique_ptr<WebPage> page;
    if (!environment_) return page;
    environment_->CreatePage(nullptr, false, [&page](std::unique_ptr<WebPage> made) { page = std::move(made); });
    engine_.RunPending();
    return page;
  }
  std::u16string Origin() const { return u"https://contract.test"; }
  std::u16string Url(std::string_view path) const { return Origin() + std::u16string(path.begin(), path.end()); }
  bool WaitFor(const std::function<bool()>& done) {
    engine_.RunPending();
    return done();
  }
  void Settle() { engine_.RunPending(); }
  void PressIn(WebPage& page) {
    for (const auto& view : engine_.views) {
      if (!view->released && !view->closed && view->visible.value_or(false)) view->FireUserInput();
    }
    (void)page;
  }
  bool Fetched(std::string_view path) const {
    return std::find(engine_.fetched.begin(), engine_.fetched.end(), Url(path)) != engine_.fetched.end();
  }

 private:
  fake::FakeEngine engine_;
  std::unique_ptr<WebEnvironment> environment_;
};

}  // namespace

namespace contract {
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, WebPageContract, FakeEngineUnderTest);
}  // namespace contract
}  // namespace zelm
