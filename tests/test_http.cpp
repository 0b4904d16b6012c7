// Web requests through libcurl against a server in the test process: answers and statuses,
// the time-outs and the size cap, the address rules (plain http and headless runs reach this
// machine only), answers handed over on the main thread in start order, and cancelling.
#include <gtest/gtest.h>

#include <optional>

#include "http_stub.h"
#include "platform/curl/curlhttp.h"
#include "platform/http.h"

using plat::HttpRequest;
using plat::HttpResponse;
using testing_support::HttpStub;

namespace {

// Each test gets its own stub server and client, so routes, logged requests and restrictions never
// carry over from one test to the next.
class Http : public ::testing::Test {
 protected:
  Http() : client(plat::curl::makeCurlHttp()) {}

  // One request, waited for; its answer.
  HttpResponse fetch(const std::string& url, int timeoutMs = 2000, size_t maxBytes = 1 << 20) {
    // The callback writes into this local by reference, so the answer has to arrive before fetch
    // returns. The waiting deliver below sees to that.
    std::optional<HttpResponse> got;
    HttpRequest r;
    r.url = url;
    r.connectTimeoutMs = timeoutMs;
    r.timeoutMs = timeoutMs;
    r.maxBytes = maxBytes;
    client->get(r, [&got](const HttpResponse& a) { got = a; });
    client->deliver(true);
    EXPECT_TRUE(got.has_value()) << url;
    // If no callback ran, the check above has already recorded the failure, and an empty response
    // lets the test go on without reading an empty optional.
    return got.value_or(HttpResponse{});
  }

  // Declared before the client, so it is destroyed after it: the server is still there while the
  // client shuts down.
  HttpStub server;
  std::unique_ptr<plat::HttpClient> client;
};

TEST_F(Http, AnswersCarryTheirStatusAndBodyAndNeverFailForAStatusAlone) {
  server.route("/a.txt", 200, "hello");
  server.route("/gone", 503, "<html>busy</html>", "text/html");
  HttpResponse ok = fetch(server.url("/a.txt"));
  EXPECT_FALSE(ok.failed()) << ok.error;
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, "hello");
  // No route was set for /nowhere, so the stub answers 404. Like the 503, that is a completed
  // exchange: failed() stays false and the caller has to look at the status.
  for (const char* path : {"/gone", "/nowhere"}) {
    const HttpResponse r = fetch(server.url(path));
    EXPECT_FALSE(r.failed()) << path << ": " << r.error;
    EXPECT_EQ(r.status, std::string(path) == "/gone" ? 503 : 404);
  }
  EXPECT_EQ(server.requests(), (std::vector<std::string>{"/a.txt", "/gone", "/nowhere"}));
}

TEST_F(Http, ASilentServerTimesOutAndALargeBodyIsRefused) {
  server.hang("/silent");
  server.route("/big", 200, std::string(5000, 'x'));
  const HttpResponse silent = fetch(server.url("/silent"), 300);
  EXPECT_TRUE(silent.failed());
  // With no answer there is no HTTP status, and -1 marks that.
  EXPECT_EQ(silent.status, -1);
  // The body is 5000 bytes against a cap of 4096. The request fails and leaves the body empty, not
  // cut off at the cap.
  const HttpResponse big = fetch(server.url("/big"), 2000, 4096);
  EXPECT_TRUE(big.failed());
  EXPECT_NE(big.error.find("larger than 4096"), std::string::npos) << big.error;
  EXPECT_TRUE(big.body.empty());
  EXPECT_FALSE(fetch(server.url("/big"), 2000, 5000).failed()) << "exactly the cap is taken";
}

TEST_F(Http, OnlyWebAddressesAreFetchedAndPlainHttpOnlyFromThisMachine) {
  struct Case {
    std::string url;
    bool loopbackOnly;
    std::string why;
  };
  const std::vector<Case> refused = {
      {"file:///etc/passwd", false, "only http and https"},
      {"ftp://127.0.0.1/x", false, "only http and https"},
      {"gopher://127.0.0.1/", false, ""},
      {"http://www.example.com/promote/x.txt", false, "plain http"},
      {"http://10.0.0.1/x", false, "plain http"},
      {"https://www.example.com/promote/x.txt", true, "this machine's own"},
      {"not a url", false, ""},
  };
  for (const Case& c : refused) {
    // A new client for each case, so that a loopback restriction set for one does not decide the
    // next.
    client = plat::curl::makeCurlHttp();
    if (c.loopbackOnly) client->restrictToLoopback();
    const HttpResponse r = fetch(c.url);
    EXPECT_TRUE(r.failed()) << c.url;
    EXPECT_NE(r.error.find(c.why), std::string::npos) << c.url << ": " << r.error;
  }
  EXPECT_TRUE(server.requests().empty());
  // The last case left its client unrestricted, so the restriction is set here. Plain http to
  // localhost must still pass under it.
  client->restrictToLoopback();
  server.route("/here", 200, "ok");
  EXPECT_EQ(fetch("http://localhost:" + std::to_string(server.port()) + "/here").body, "ok");
}

TEST_F(Http, AnswersComeOnlyFromDeliverInStartOrderAndCancelledOnesNever) {
  server.route("/1", 200, "one");
  server.route("/2", 200, "two");
  server.route("/3", 200, "three");
  std::vector<std::string> got;
  auto keep = [&got](const HttpResponse& r) { got.push_back(r.body); };
  // Started as 3, 2, 1, so that start order cannot be mistaken for the order of the paths or of
  // the routes.
  client->get(HttpRequest{server.url("/3")}, keep);
  const plat::HttpRequestId two = client->get(HttpRequest{server.url("/2")}, keep);
  client->get(HttpRequest{server.url("/1")}, keep);
  EXPECT_TRUE(got.empty()) << "never inside the call that started it";
  EXPECT_EQ(client->pending(), 3u);
  // Cancelled after it was started but before any delivery: its callback must not run, and the
  // other two keep their order.
  client->cancel(two);
  client->deliver(true);
  EXPECT_EQ(got, (std::vector<std::string>{"three", "one"}));
  EXPECT_EQ(client->pending(), 0u);
}

TEST_F(Http, TheGameThreadIsNotHeldWhileAServerTakesItsTime) {
  // The server holds its answer until the test has gone on: a non-waiting frame hands nothing
  // over, and the answer comes in a later one.
  server.hang("/slow");
  bool answered = false;
  HttpRequest r{server.url("/slow")};
  // The callback ignores what it is given and runs for failures too, so this time-out bounds the
  // waiting deliver below even if the server stays silent.
  r.timeoutMs = 400;
  client->get(r, [&answered](const HttpResponse&) { answered = true; });
  client->deliver(false);
  EXPECT_FALSE(answered);
  client->deliver(true);
  EXPECT_TRUE(answered);
}

TEST_F(Http, AnOwnersListCancelsWhatItStartedWhenItGoes) {
  server.route("/x", 200, "x");
  bool called = false;
  {
    // The list goes at the end of this block, before anything is delivered, and takes its request
    // with it. The client outlives the list.
    plat::HttpList list(*client);
    list.get(HttpRequest{server.url("/x")}, [&called](const HttpResponse&) { called = true; });
  }
  client->deliver(true);
  EXPECT_FALSE(called);
  EXPECT_EQ(client->pending(), 0u);
}

TEST(HttpOffline, EveryRequestFailsInTheNextDelivery) {
  auto client = plat::makeOfflineHttp();
  std::optional<HttpResponse> got;
  client->get(HttpRequest{"https://www.example.com/"}, [&got](const HttpResponse& r) { got = r; });
  EXPECT_FALSE(got);
  // A delivery that does not wait is enough here, as there is no transfer to wait for. Even so,
  // the failure is not reported from inside get.
  client->deliver(false);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->failed());
}

TEST(UrlEncode, KeepsOnlyTheUnreservedCharacters) {
  EXPECT_EQ(plat::urlEncode("com.kestrano.meriwen_google"), "com.kestrano.meriwen_google");
  // A space becomes %20, not a plus sign, and the tilde stays as it is.
  EXPECT_EQ(plat::urlEncode("a b&c=d?e/f%~"), "a%20b%26c%3Dd%3Fe%2Ff%25~");
  // Encoding goes byte by byte: the two UTF-8 bytes of one letter give two escapes, in upper-case
  // hex, and the newline keeps its leading zero as %0A.
  EXPECT_EQ(plat::urlEncode("\xC3\xA9\n"), "%C3%A9%0A");
}

}  // namespace
