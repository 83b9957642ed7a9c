// Filter-list downloads over Qt's network stack, for the list updater.
#pragma once

#include <QNetworkAccessManager>

#include "web/filter_updater.h"

namespace zelm {

class QtListFetcher final : public ListFetcher {
 public:
  void Fetch(const ListFetchRequest& request, std::function<void(ListFetchResponse)> done) override;

 private:
  QNetworkAccessManager network_;
};

}  // namespace zelm
