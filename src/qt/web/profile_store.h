// The two profiles of one environment: a persistent one whose storage and
// cache live under the user-data folder, and an off-the-record one for
// in-private web views. Each is made on first use, so a private window never
// touches the folder.
//
// QtWebEngine wants every page gone before its profile is deleted, while a
// web view may outlive the environment that made it (a controller released
// without Close leaves its view in the window). So the environment and every
// page share the store, and the profiles go only after the last of them.
#pragma once

#include <QString>

#include <memory>

class QObject;
class QWebEngineProfile;

namespace zelm {

class ProfileStore {
 public:
  explicit ProfileStore(QString userDataFolder);
  ~ProfileStore();
  ProfileStore(const ProfileStore&) = delete;
  ProfileStore& operator=(const ProfileStore&) = delete;

  QWebEngineProfile& Persistent();
  QWebEngineProfile& OffTheRecord();

 private:
  QString userDataFolder_;
  QWebEngineProfile* persistent_ = nullptr;
  QWebEngineProfile* offTheRecord_ = nullptr;
};

// Keeps `store` alive for as long as `owner` exists.
void ShareStoreWith(QObject& owner, std::shared_ptr<ProfileStore> store);

}  // namespace zelm
