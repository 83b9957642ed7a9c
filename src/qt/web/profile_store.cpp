#include "qt/web/profile_store.h"

#include <QDir>
#include <QObject>
#include <QWebEngineProfile>

#include <utility>

namespace zelm {
namespace {

class StoreShare final : public QObject {
 public:
  StoreShare(QObject& owner, std::shared_ptr<ProfileStore> store)
      : QObject(&owner), store_(std::move(store)) {}

 private:
  std::shared_ptr<ProfileStore> store_;
};

}  // namespace

ProfileStore::ProfileStore(QString userDataFolder) : userDataFolder_(std::move(userDataFolder)) {}

ProfileStore::~ProfileStore() {
  // Deferred: the last page may be releasing the store from inside its own
  // destruction.
  if (persistent_) persistent_->deleteLater();
  if (offTheRecord_) offTheRecord_->deleteLater();
}

QWebEngineProfile& ProfileStore::Persistent() {
  if (!persistent_) {
    const QDir folder(userDataFolder_);
    persistent_ = new QWebEngineProfile(QStringLiteral("Default"));
    persistent_->setPersistentStoragePath(folder.filePath(QStringLiteral("WebEngine")));
    persistent_->setCachePath(folder.filePath(QStringLiteral("WebEngine/Cache")));
  }
  return *persistent_;
}

QWebEngineProfile& ProfileStore::OffTheRecord() {
  if (!offTheRecord_) offTheRecord_ = new QWebEngineProfile();
  return *offTheRecord_;
}

void ShareStoreWith(QObject& owner, std::shared_ptr<ProfileStore> store) {
  new StoreShare(owner, std::move(store));
}

}  // namespace zelm
