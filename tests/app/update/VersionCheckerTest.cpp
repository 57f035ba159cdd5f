// The update check's exchange against a local stand-in server: the request, the reply handed on,
// and every way a check ends without one (no server, the cap, the time limit, a shutdown).
#include "VersionChecker.h"

#include "ProcessGlobals.h"
#include "Settings.h"
#include "TextConversion.h"
#include "UpdateServer.h"

#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace
{
// OnVersion is called by the check's own thread while the test thread reads Replies. The mutex
// keeps the two apart.
class RecordingListener : public IVersionListener
{
public:
    void OnVersion(const std::string& reply) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        replies.push_back(reply);
    }
    std::vector<std::string> Replies()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Returns a copy, so the caller uses it after the lock is released.
        return replies;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> replies;
};

// Milliseconds until the check has ended, or -1 when it runs after limitMs.
long long WaitForEnd(const CVersionChecker& checker, DWORD limitMs)
{
    const ULONGLONG start = GetTickCount64();
    // A check counts as ended only when it is not running and its thread is gone, so no reply can
    // still arrive afterwards. For example, if it ends 120 ms in, about 120 is returned; if it
    // runs past limitMs, the result is -1.
    while (checker.IsRunning() || !checker.HasThreadEnded())
    {
        if (GetTickCount64() - start > limitMs)
            return -1;
        Sleep(5);
    }
    return static_cast<long long>(GetTickCount64() - start);
}

class VersionCheck : public ::testing::Test
{
protected:
    // One server serves the whole suite; each test picks its own scenario.
    static void SetUpTestSuite() { s_server = new UpdateServer; }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_server->IsRunning()) << "update_server.py did not start";
        // Every test starts with the checker aimed at the local server. Stats are recorded so
        // later counts can be compared as differences.
        checker.SetServer(s_server->Address());
        before = s_server->GetStats();
    }

    static UpdateServer* s_server;
    CVersionChecker checker;
    RecordingListener listener;
    UpdateServer::Stats before;
};

UpdateServer* VersionCheck::s_server = nullptr;
} // namespace

TEST_F(VersionCheck, TheRequestNamesTheVersionAndServerAndTheReplyIsHandedOnFromItsDeclaration)
{
    ASSERT_TRUE(s_server->SetScenario("newer"));
    ASSERT_TRUE(checker.Start(&listener));
    ASSERT_GE(WaitForEnd(checker, 10000), 0);
    const UpdateServer::Stats stats = s_server->GetStats();
    EXPECT_EQ(stats.requests, before.requests + 1);
    // The exact HTTP/1.0 request: a GET carrying the running version, then Host set to the
    // server's address, Accept and User-Agent, and a blank line.
    EXPECT_EQ(stats.lastRequest, "GET /cgi-bin/tarn_version.cgi?id=2&ver=2.9.0 HTTP/1.0\r\nHost: " +
                                     s_server->Address() +
                                     "\r\nAccept: text/*\r\nUser-Agent: Tollgate 2.9.0\r\n\r\n");
    // The same bytes must come from FormatRequest for g_Version, so the format and the request
    // actually sent agree.
    EXPECT_EQ(stats.lastRequest, CVersionChecker::FormatRequest(g_Version, s_server->Address()));
    const std::vector<std::string> replies = listener.Replies();
    ASSERT_EQ(replies.size(), 1u);
    // rfind at 0 tests for a prefix: what is handed on begins at the XML declaration.
    EXPECT_EQ(replies[0].rfind("<?xml version=\"1.0\"?>\n<Tollgate><Version>2.9.1</Version>", 0),
              0u);
    // The non-ASCII part of the changes is handed on as raw UTF-8 bytes, still undecoded at this
    // stage.
    EXPECT_NE(replies[0].find("\xC3\x9Cn\xC3\xAF"
                              "code"),
              std::string::npos);
}

TEST_F(VersionCheck, AReplyArrivingInSmallPiecesIsPutTogether)
{
    // "split" sends the reply in small pieces. Finding the closing root tag shows the pieces were
    // joined into one reply.
    ASSERT_TRUE(s_server->SetScenario("split"));
    ASSERT_TRUE(checker.Start(&listener));
    ASSERT_GE(WaitForEnd(checker, 15000), 0);
    ASSERT_EQ(listener.Replies().size(), 1u);
    EXPECT_NE(listener.Replies()[0].find("</Tollgate>"), std::string::npos);
}

TEST_F(VersionCheck, ADeclarationWithMoreAttributesIsNotRecognised)
{
    // The server is asked once, but a declaration with more attributes than the expected one hands
    // nothing on.
    ASSERT_TRUE(s_server->SetScenario("encoding"));
    ASSERT_TRUE(checker.Start(&listener));
    ASSERT_GE(WaitForEnd(checker, 10000), 0);
    EXPECT_EQ(s_server->GetStats().requests, before.requests + 1);
    EXPECT_TRUE(listener.Replies().empty());
}

TEST_F(VersionCheck, AnEndlessReplyEndsTheCheckOnceItPassesTheCap)
{
    ASSERT_TRUE(s_server->SetScenario("endless"));
    ASSERT_TRUE(checker.Start(&listener));
    // Far below the 15 s limit: the cap ends it.
    const long long took = WaitForEnd(checker, 8000);
    ASSERT_GE(took, 0);
    EXPECT_TRUE(listener.Replies().empty());
    const UpdateServer::Stats stats = s_server->GetStats();
    // The server must have sent at least the cap less 4096 bytes since the test began. This shows
    // the check read nearly up to the cap before stopping.
    EXPECT_GE(stats.endless - before.endless, (long long)(CVersionChecker::kMaxReply)-4096);
    std::printf("endless reply: check ended after %lld ms, %lld bytes sent by then\n", took,
                stats.endless - before.endless);
}

TEST_F(VersionCheck, AServerThatNeverAnswersIsLeftAtTheTimeLimit)
{
    ASSERT_TRUE(s_server->SetScenario("silent"));
    // The check is given a 1500 ms limit, and the test expects it to end between 1400 and 3000 ms.
    checker.SetTimeLimits(5000, 1500);
    ASSERT_TRUE(checker.Start(&listener));
    const long long took = WaitForEnd(checker, 6000);
    // The limit, plus at most the last one-second wait for data.
    EXPECT_GE(took, 1400);
    EXPECT_LE(took, 3000);
    EXPECT_TRUE(listener.Replies().empty());
    // 200 ms later the server must count no open connection.
    Sleep(200);
    EXPECT_EQ(s_server->GetStats().open, 0); // the connection was closed
}

TEST_F(VersionCheck, NoServerEndsTheCheckQuietly)
{
    // Nothing listens on this port, so the connection is refused.
    checker.SetServer(UpdateServer::UnusedAddress());
    ASSERT_TRUE(checker.Start(&listener));
    EXPECT_GE(WaitForEnd(checker, 5000), 0);
    EXPECT_TRUE(listener.Replies().empty());
    // A server that closes without a word, and a name that is no address.
    checker.SetServer(s_server->Address());
    ASSERT_TRUE(s_server->SetScenario("refuse"));
    ASSERT_TRUE(checker.Start(&listener));
    EXPECT_GE(WaitForEnd(checker, 5000), 0);
    // 256 is out of range for a part of an IPv4 address, so this string is not an address.
    checker.SetServer("256.1.1.1");
    ASSERT_TRUE(checker.Start(&listener));
    EXPECT_GE(WaitForEnd(checker, 5000), 0);
    EXPECT_TRUE(listener.Replies().empty());
}

TEST_F(VersionCheck, TheDefaultServerNameNeverResolvesAndTheCheckEndsQuietlyAtTheLookup)
{
    // The reserved domain .example resolves nowhere: a check with the default setting ends at
    // the name lookup, sending nothing to anybody.
    const std::string server = ToUtf8(Settings{}.Update_Server);
    // The default server setting must end in ".example", and a direct lookup of it must fail.
    const std::string reserved = ".example";
    ASSERT_GT(server.size(), reserved.size());
    EXPECT_EQ(server.substr(server.size() - reserved.size()), reserved);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    EXPECT_NE(getaddrinfo(server.c_str(), "80", &hints, &found), 0);
    if (found)
        freeaddrinfo(found);

    checker.SetServer(server);
    ASSERT_TRUE(checker.Start(&listener));
    // 30 s allows for a slow failing name lookup.
    EXPECT_GE(WaitForEnd(checker, 30000), 0);
    EXPECT_TRUE(listener.Replies().empty());
}

TEST_F(VersionCheck, OnlyOneCheckRunsAtATime)
{
    ASSERT_TRUE(s_server->SetScenario("silent"));
    ASSERT_TRUE(checker.Start(&listener));
    EXPECT_TRUE(checker.IsRunning());
    // A second Start while one is running returns false and sends no request. Shutdown(2000) then
    // ends the silent check so it does not outlive the test.
    EXPECT_FALSE(checker.Start(&listener));
    Sleep(300);
    EXPECT_EQ(s_server->GetStats().requests, before.requests + 1);
    EXPECT_TRUE(checker.Shutdown(2000));
}

TEST_F(VersionCheck, ShutdownEndsACheckAtOnceClosesItsConnectionAndReportsNothing)
{
    ASSERT_TRUE(s_server->SetScenario("silent"));
    ASSERT_TRUE(checker.Start(&listener));
    // Waits up to about 2 s for the server to see the connection open.
    for (int i = 0; i < 200 && s_server->GetStats().open < 1; ++i)
        Sleep(10);
    ASSERT_EQ(s_server->GetStats().open, 1);
    const ULONGLONG start = GetTickCount64();
    // Shutdown must return within 500 ms with the thread ended. The server must see the connection
    // closed, and no reply may be reported.
    EXPECT_TRUE(checker.Shutdown(CVersionChecker::kShutdownWaitMs));
    EXPECT_LT(GetTickCount64() - start, 500u);
    EXPECT_TRUE(checker.HasThreadEnded());
    EXPECT_FALSE(checker.IsRunning());
    Sleep(200);
    EXPECT_EQ(s_server->GetStats().open, 0);
    EXPECT_TRUE(listener.Replies().empty());
}
