// HTTPS on libcurl against the local platform: certificates checked against the CA given in
// code, no redirects, time-outs and a size cap, the headers in the order given, and answers
// that reach the main loop without blocking a frame.
#include <gtest/gtest.h>

#include "engine/core/Version.h"
#include "engine/services/Https.h"
#include "tests/duv/LocalPlatform.h"
#include "tests/harness/Harness.h"

namespace {

using namespace engine;

class HttpsTest : protected duvtest::WithLocalPlatform, public harness::EngineTest {
protected:
    // The body runs after the `client` initialiser, so the authority is set before a test can
    // send. With this file the certificate of `server` verifies and the one of `selfSigned` does
    // not.
    HttpsTest() {
        client.trustedCaFile = Platform().certs.caFile;
    }
    // A wait that runs out after five real seconds marks the test failed but still returns the
    // operation, so the caller's own checks run and show its state.
    std::shared_ptr<HttpOperation> Fetch(HttpRequest request) {
        auto op = client.Send(std::move(request));
        EXPECT_TRUE(duvtest::RunUntilReal(engine, [&] { return op->IsDone(); }));
        return op;
    }
    static HttpRequest Get(const std::string& url) {
        HttpRequest r;
        r.url = url;
        return r;
    }

    CurlHttpClient& client = engine.Make<CurlHttpClient>(engine);
};

TEST_F(HttpsTest, AnAnswerArrivesOnALaterFrameAndSendsTheHeadersInTheOrderGiven) {
    HttpRequest post;
    post.method = "POST";
    post.url = Platform().server->Address("/api/v1/Participations/abcd/Validations");
    post.body = "{\"a\":1}";
    post.headers = {{"Accept", "application/json"}, {"Content-Type", "application/json; charset=UTF-8"}};
    auto op = client.Send(post);
    EXPECT_FALSE(op->IsDone());  // sending never waits for the network
    // The fixture makes the client through the engine and registers it nowhere by hand.
    EXPECT_EQ(&HttpClient::Current(), &client);
    ASSERT_TRUE(duvtest::RunUntilReal(engine, [&] { return op->IsDone(); }));
    EXPECT_TRUE(op->Succeeded()) << op->error;
    EXPECT_EQ(op->body, "{\"ok\":true}");
    // Each search includes the line end, so a value with something added behind it would not
    // match; the two offsets then prove the order.
    const auto accept = op->sentHeaders.find("Accept: application/json\r\n");
    const auto type = op->sentHeaders.find("Content-Type: application/json; charset=UTF-8\r\n");
    ASSERT_NE(accept, std::string::npos) << op->sentHeaders;
    ASSERT_NE(type, std::string::npos) << op->sentHeaders;
    EXPECT_LT(accept, type);
    // libcurl can add "Expect: 100-continue" to a POST by itself and then hold the body back for
    // the server's go-ahead.
    EXPECT_EQ(op->sentHeaders.find("Expect:"), std::string::npos);
    // The server's logs tell which game and version asked.
    EXPECT_NE(op->sentHeaders.find("User-Agent: Curlshot/" + std::string(AppVersion()) + "\r\n"), std::string::npos)
        << op->sentHeaders;
    ASSERT_EQ(Platform().server->Requests().size(), 1u);
    EXPECT_EQ(Platform().server->Requests()[0].body, "{\"a\":1}");
    EXPECT_EQ(client.Pending(), 0u);
}

TEST_F(HttpsTest, ACertificateNotSignedByTheTrustedAuthorityIsRefused) {
    auto op = Fetch(Get(Platform().selfSigned->Address("/version.txt")));
    EXPECT_FALSE(op->Completed());
    EXPECT_FALSE(op->error.empty());
    // The handshake fails before a request is sent, so the server has none to note.
    EXPECT_EQ(Platform().selfSigned->Requests().size(), 0u);
}

TEST_F(HttpsTest, ARedirectIsAnAnswerOfItsOwnNotFollowedAndNoSuccess) {
    auto op = Fetch(Get(Platform().server->Address("/redirect")));
    // Completed and Succeeded differ here: a 302 is a full answer with a status, yet no success,
    // while a refused certificate does not even complete.
    EXPECT_TRUE(op->Completed());
    EXPECT_EQ(op->status, 302);
    EXPECT_FALSE(op->Succeeded());
    EXPECT_EQ(Platform().server->Hits("/version.txt"), 0);
}

TEST_F(HttpsTest, OnlyHttpsAddressesAreFetched) {
    for (const char* url : {"http://127.0.0.1:1/version.txt", "file:///etc/passwd", "ftp://x/y", ""}) {
        SCOPED_TRACE(url);
        auto op = client.Send(Get(url));
        // The refusal comes from within Send, so the operation is done before a frame has run. The
        // empty address ends the same way.
        EXPECT_TRUE(op->IsDone());
        EXPECT_EQ(op->error, "only https:// addresses are fetched");
    }
}

TEST_F(HttpsTest, ASlowServerRunsIntoTheTimeOutAndALargeAnswerIntoTheCap) {
    HttpRequest slow = Get(Platform().server->Address("/slow"));
    // Far below the five seconds Fetch waits, so the request's own limit is what ends it.
    slow.totalTimeoutMs = 200;
    auto late = Fetch(slow);
    EXPECT_FALSE(late->Completed());
    EXPECT_NE(late->error.find("timed out"), std::string::npos) << late->error;

    HttpRequest big = Get(Platform().server->Address("/big"));
    big.maxResponseBytes = 1000;
    auto large = Fetch(big);
    EXPECT_EQ(large->error, "the answer is larger than 1000 bytes");
    // What had arrived before the cap is not left in the body, where it could pass for a whole
    // answer.
    EXPECT_TRUE(large->body.empty());
}

}  // namespace
