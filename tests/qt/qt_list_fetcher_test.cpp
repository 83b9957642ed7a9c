// The list updater with the real Qt downloads, against a local HTTP server
// run by the test: a good list replaces the old one, a broken download
// leaves the old list byte for byte, and a conditional request answered
// "304 Not Modified" changes nothing but the time of the check.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../unit/temp_folder_support.h"
#include "local_http_server.h"
#include "qt/web/qt_list_fetcher.h"
#include "web/filter_lists.h"
#include "web/filter_updater.h"

namespace zelm {
namespace {

using qttest::LocalHttpServer;
using qttest::SeenRequest;
using qttest::WaitFor;

// Answers each path with scripted raw bytes (status line, headers, body),
// which may break the protocol on purpose.
class ListServer {
 public:
  std::string Url(const char* path) const { return http_.Url(path); }
  // `answer` gets the request and returns the bytes to send.
  void Serve(const QByteArray& path, std::function<QByteArray(const SeenRequest&)> answer) {
    answers_[path] = std::move(answer);
  }
  const std::vector<SeenRequest>& Requests() const { return http_.Requests(); }

 private:
  QByteArray Answer(const SeenRequest& seen) const {
    const auto found = answers_.find(seen.path);
    return found != answers_.end() ? found->second(seen)
                                   : QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  }

  std::map<QByteArray, std::function<QByteArray(const SeenRequest&)>> answers_;
  LocalHttpServer http_{[this](const SeenRequest& seen) { return Answer(seen); }};
};

QByteArray Response(const QByteArray& status, const QByteArray& body, const QByteArray& headers = {}) {
  return "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
         "\r\nConnection: close\r\n" + headers + "\r\n" + body;
}

// The fetcher the browser uses, reporting when the updater has acted on
// its answer: the event the tests wait for.
class ObservedFetcher final : public ListFetcher {
 public:
  void Fetch(const ListFetchRequest& request, std::function<void(ListFetchResponse)> done) override {
    real_.Fetch(request, [this, done = std::move(done)](ListFetchResponse response) {
      done(std::move(response));
      ++handled;
    });
  }
  int handled = 0;

 private:
  QtListFetcher real_;
};

std::string ListOf(int rules, const std::string& host) {
  std::string text = "[Adblock Plus 2.0]\n! Title: test list\n";
  for (int i = 0; i < rules; ++i) text += "||ads" + std::to_string(i) + "." + host + "^\n";
  return text;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

constexpr std::int64_t kLastCheck = 1'700'000'000;
constexpr std::int64_t kNow = kLastCheck + kListUpdateIntervalSeconds + 60;
const char* const kOldEtag = "\"v1\"";
const char* const kOldModified = "Mon, 01 Jan 2024 00:00:00 GMT";

// A data folder whose list "alpha", last fetched four days ago with a
// version tag and a date, is updated from the local server's `path`.
class UpdateRound {
 public:
  UpdateRound(ListServer& server, const char* path) {
    std::filesystem::create_directory(folder_ + "/filters");
    WriteText(folder_ + "/filters/lists.conf", "alpha " + server.Url(path) + "\n");
    WriteText(ListPath(), ListOf(40, "old.example"));
    EXPECT_TRUE(WriteListState(folder_, "alpha", FilterListState{kOldEtag, kOldModified, kLastCheck, kLastCheck}));
  }
  UpdateRound(const UpdateRound&) = delete;
  UpdateRound& operator=(const UpdateRound&) = delete;

  std::string ListPath() const { return folder_ + "/filters/alpha.txt"; }
  FilterListState State() const { return ReadListState(folder_, "alpha"); }
  // Runs the updater until it has acted on the server's answer; returns
  // whether it reported the list replaced.
  bool Run() {
    bool replaced = false;
    updater_.UpdateDue(folder_, kNow, [] { return kNow; }, [&replaced] { replaced = true; });
    EXPECT_TRUE(WaitFor([this] { return fetcher_.handled == 1; })) << "no answer acted on";
    return replaced;
  }

 private:
  test::TempFolder temp_{"zelm-list-fetch"};
  const std::string& folder_ = temp_.Path();
  ObservedFetcher fetcher_;
  FilterListUpdater updater_{fetcher_};
};

TEST(QtListFetcher, GoodListReplacesTheOldOneWithItsVersion) {
  ListServer server;
  const std::string fresh = ListOf(42, "new.example");
  server.Serve("/alpha.txt", [&fresh](const SeenRequest&) {
    return Response("200 OK", QByteArray::fromStdString(fresh),
                    "ETag: \"v2\"\r\nLast-Modified: Tue, 02 Jan 2024 00:00:00 GMT\r\n");
  });
  UpdateRound round(server, "/alpha.txt");
  EXPECT_TRUE(round.Run());
  EXPECT_EQ(ReadText(round.ListPath()), fresh);
  const FilterListState state = round.State();
  EXPECT_EQ(state.etag, "\"v2\"");
  EXPECT_EQ(state.lastModified, "Tue, 02 Jan 2024 00:00:00 GMT");
  EXPECT_EQ(state.updated, kNow);
  // The request was conditional on the version in hand.
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].Header("if-none-match"), kOldEtag);
  EXPECT_EQ(server.Requests()[0].Header("if-modified-since"), kOldModified);
}

TEST(QtListFetcher, BrokenDownloadsKeepTheOldListByteForByte) {
  ListServer server;
  const QByteArray good = QByteArray::fromStdString(ListOf(42, "new.example"));
  struct Row {
    const char* path;
    QByteArray answer;
  };
  const Row rows[] = {
      // The connection closes after half the announced length.
      {"/truncated.txt", Response("200 OK", good).chopped(good.size() / 2)},
      // Whole lines, enough rules, but less than the announced length.
      {"/short.txt", "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(good.size() + 100) +
                         "\r\nConnection: close\r\n\r\n" + good},
      // All that arrives, but no length announced and the last line cut.
      {"/cut.txt", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + good.left(good.size() - 7)},
      {"/garbage.txt", Response("200 OK", QByteArray("\x7f" "ELF\x02\x01\x01\x00\x00\x00||x.example^\n", 23))},
      {"/error-page.txt", Response("200 OK", "<html><body>Service unavailable</body></html>\n")},
      {"/too-few.txt", Response("200 OK", QByteArray::fromStdString(ListOf(10, "new.example")))},
      {"/unavailable.txt", Response("503 Service Unavailable", good)},
      {"/not-http.txt", "these bytes are no HTTP answer\r\n\r\n"},
  };
  for (const Row& row : rows) {
    server.Serve(row.path, [answer = row.answer](const SeenRequest&) { return answer; });
    UpdateRound round(server, row.path);
    const std::string before = ReadText(round.ListPath());
    EXPECT_FALSE(round.Run()) << row.path;
    EXPECT_EQ(ReadText(round.ListPath()), before) << row.path;
    const FilterListState state = round.State();
    EXPECT_EQ(state.etag, kOldEtag) << row.path;
    EXPECT_EQ(state.updated, kLastCheck) << row.path;
  }
}

TEST(QtListFetcher, NotModifiedAnswerChangesOnlyTheCheckTime) {
  ListServer server;
  // Like a real server: "304" only to a request that names the version in
  // hand; a plain request would get a different list.
  server.Serve("/alpha.txt", [](const SeenRequest& request) {
    if (request.Header("if-none-match") == kOldEtag && request.Header("if-modified-since") == kOldModified) {
      return QByteArray("HTTP/1.1 304 Not Modified\r\nETag: \"v1\"\r\nConnection: close\r\n\r\n");
    }
    return Response("200 OK", QByteArray::fromStdString(ListOf(45, "other.example")), "ETag: \"v9\"\r\n");
  });
  UpdateRound round(server, "/alpha.txt");
  const std::string before = ReadText(round.ListPath());
  EXPECT_FALSE(round.Run());
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(ReadText(round.ListPath()), before);
  const FilterListState state = round.State();
  EXPECT_EQ(state.etag, kOldEtag);
  EXPECT_EQ(state.lastModified, kOldModified);
  EXPECT_EQ(state.updated, kLastCheck);
  EXPECT_EQ(state.checked, kNow);
}

}  // namespace
}  // namespace zelm

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
