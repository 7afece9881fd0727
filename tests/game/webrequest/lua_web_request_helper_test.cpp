// The scripts' web messages end to end: a real Lua host, the game's agent
// and a cpp-httplib server on 127.0.0.1 (plain http and https with a
// certificate of its own).
#include "game/webrequest/lua_web_request_helper.h"

#include <httplib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/template/memory_asset_source.h"
#include "engine/template/template_asset.h"
#include "framework/components/web_request_component.h"
#include "game/webrequest/custom_send_message_data.h"
#include "tests/framework/webrequest/test_http_server.h"
#include "tests/framework/webrequest/test_tls_cert.h"
#include "tests/game/luahost/luahost_fixture.h"

namespace Brackenly::test {
namespace {

using framework::test::TestHttpServer;

// Each reply is appended to a global as "code id bytes;", for example "0 42 [0001ff];". Hex makes
// zero bytes visible, and "nil" stays distinct from "[]", an empty payload. WaitReplies counts the
// semicolons, so a callback that replaces this one must write one per reply. Later scripts reuse
// the global helper.
constexpr const char* kInit = R"(
  replies = ""
  helper = Brackenly.GameEntry.LuaMgr.GetLuaWebRequestHelper
  helper:LuaInit(function(code, id, bytes)
    local shown = bytes == nil and "nil" or ("[" .. bytes:gsub(".", function(c) return string.format("%02x", c:byte()) end) .. "]")
    replies = replies .. string.format("%d %d %s;", code, id, shown)
  end)
)";

// Two sides meet here: the HTTP handlers run on the server's threads, while Lua and its callbacks
// run on the test thread inside Step. The mutex guards the reply text and the recorded bodies,
// which both sides touch. A test boots the scene, sets a reply if the default does not fit, runs a
// script and then steps frames until the outcome has arrived.
class LuaWebRequestHelperTest : public LuaHostTest {
 protected:
  void SetUp() override {
    LuaHostTest::SetUp();
    auto reply = [this](const httplib::Request& q, httplib::Response& r) {
      std::lock_guard lock(m_Mutex);
      m_Bodies.push_back(q.body);  // the pre-routing record has no body yet
      r.set_content(m_Reply, "application/json");
    };
    // The routes are set before the server starts, so no request can run while the route table is
    // still changing.
    m_Server.Routes().Put(R"(/api/(\w+))", reply);
    m_Server.Routes().Post(R"(/api/(\w+))", reply);
    m_Server.Routes().Get("/api/version", reply);
    // Answers with an error status and no body, to show how an HTTP failure reaches Lua.
    m_Server.Routes().Put("/fail", [](const httplib::Request&, httplib::Response& r) { r.status = 500; });
    m_Server.Start();
  }

  // A boot scene with the web-request component served by the game's agent.
  void BootWithWeb(const std::string& caFile = "") {
    // The certificate path is pasted into the JSON as it is, so it must not contain quotes or
    // backslashes. Without a path the setting is an empty string.
    const std::string scene = R"({
      "name": "Root",
      "components": [
        { "type": "GameEntry" }, { "type": "BaseComponent", "editorResourceMode": true },
        { "type": "EventComponent" }, { "type": "ResourceComponent" }, { "type": "SettingComponent" },
        { "type": "WebRequestComponent", "webRequestAgentHelperTypeName": "BRKWebRequestAgentHelper",
          "webRequestAgentHelperCount": 1, "timeout": 10.0, "caFile": ")" + caFile + R"(" },
        { "type": "LocalizationComponent", "localizationHelperTypeName": "XmlLocalizationHelper" },
        { "type": "ProcedureComponent" } ],
      "children": [ { "name": "Customs" } ] })";
    engine::MemoryAssetSource assets(m_World->TypesPtr());
    auto boot = engine::TemplateAsset::Parse("Boot.scene", scene, m_World->TypesPtr(), &assets);
    engine::LoadScene(*boot, *m_World);
    Step();
    ASSERT_NE(GameEntry::WebRequest(), nullptr);
    // The launch script has to be written before the host starts. An empty InitLuaFramework is
    // enough for these tests.
    WriteScript("Base/LuaLaunch", "function InitLuaFramework() end\n");
    ASSERT_NE(StartHost(), nullptr);
    Run(kInit);
  }

  // Steps frames until the scripts have `count` replies (or ten seconds pass).
  std::string WaitReplies(int count) {
    // The reply is delivered during Step, so waiting without stepping would never see it. The
    // count is the total since the global was last cleared, not the number of new replies. On
    // timeout the partial text is returned, and the caller's comparison then shows what was
    // missing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string replies;
    while (std::chrono::steady_clock::now() < deadline) {
      Step();
      replies = Global<std::string>("replies").value_or("");
      if (std::count(replies.begin(), replies.end(), ';') >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return replies;
  }
  // Steps until the server has seen `count` requests and a few frames more.
  void WaitSeen(std::size_t count) {
    // For tests in which no reply may reach Lua, so there is nothing in the script to wait for.
    // The count is a total over the whole test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_Server.SeenCount() < count && std::chrono::steady_clock::now() < deadline) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The server records a request before its answer is back. These extra frames give the answer
    // time to arrive, so an unwanted callback would show up.
    for (int i = 0; i < 20; ++i) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  void SetReply(const std::string& reply) {
    std::lock_guard lock(m_Mutex);
    m_Reply = reply;
  }
  std::string Body(std::size_t i) {
    std::lock_guard lock(m_Mutex);
    // Returns a copy made under the lock. An index past the end gives the marker, so a missing
    // request fails a comparison instead of reading out of bounds.
    return i < m_Bodies.size() ? m_Bodies[i] : "<none>";
  }

  TestHttpServer m_Server;
  std::mutex m_Mutex;
  // The data "AAH/" is Base64 for the bytes 00 01 ff.
  std::string m_Reply = R"({"code":0,"data":"AAH/"})";
  std::vector<std::string> m_Bodies;
};

TEST_F(LuaWebRequestHelperTest, BinaryPutWithoutAuthorizationCarriesNoHeadersOfOurs) {
  BootWithWeb();
  // The first argument of SendMessage replaces {0} in the root, which gives /api/login. The
  // doubled backslashes leave the escapes to Lua, so the payload is the three bytes 0, 1 and 2.
  Run("helper:SetWebRequestUriRoot('" + m_Server.Url("/api/{0}") + "')\n"
      "helper:SendMessage('login', 42, 0, '\\0\\1\\2')");
  EXPECT_EQ(WaitReplies(1), "0 42 [0001ff];");
  ASSERT_EQ(m_Server.SeenCount(), 1U);
  const auto seen = m_Server.Seen()[0];
  EXPECT_EQ(seen.method, "PUT");
  EXPECT_EQ(seen.path, "/api/login");
  // The length is given because the body starts with a zero byte, which would otherwise end the
  // string at once.
  EXPECT_EQ(Body(0), std::string("\0\1\2", 3));
  EXPECT_EQ(seen.Header("authorization"), "<none>");
  EXPECT_NE(seen.Header("Content-Type"), "application/octet-stream");
}

TEST_F(LuaWebRequestHelperTest, AuthorisedJsonPostCarriesTheHeadersAndTheSecretIsNeverLogged) {
  std::string logged;
  // Installed before the boot so that startup lines are captured as well. The lambda refers to a
  // local string, so the capture has to be removed before the test ends.
  engine::SetLogCapture([&](engine::LogLevel, const std::string& line) { logged += line + "\n"; });
  engine::SetLogLevel(engine::LogLevel::Debug);
  BootWithWeb();
  // The data would decode, but the code is not 0, so Lua must receive the code together with nil.
  SetReply(R"({"code":7,"data":"AAAA"})");
  Run("helper:SetAuthorization('Bearer s3cr3t-t0ken')\n"
      "helper:SendCustomMessage('" + m_Server.Url("/api/buy") + "', 9, 0, '{\"item\":3}')");
  EXPECT_EQ(WaitReplies(1), "7 9 nil;");
  // The capture and the level outlive the test, so both are put back here.
  engine::SetLogCapture({});
  engine::SetLogLevel(engine::LogLevel::Info);
  ASSERT_EQ(m_Server.SeenCount(), 1U);
  const auto seen = m_Server.Seen()[0];
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(Body(0), R"({"item":3})");
  EXPECT_EQ(seen.Header("authorization"), "Bearer s3cr3t-t0ken");
  EXPECT_EQ(seen.Header("Content-Type"), "application/octet-stream");
  // Shows that the request's log lines were captured at all. Without it, the search for the secret
  // below would also pass on an empty log.
  EXPECT_NE(logged.find("POST"), std::string::npos) << "the request itself is logged at debug level";
  EXPECT_EQ(logged.find("s3cr3t"), std::string::npos) << logged;
}

TEST_F(LuaWebRequestHelperTest, RepliesReachLuaDecodedOrAsFailures) {
  BootWithWeb();
  // Empty data with code 0 is a success, so the callback gets an empty string and not nil.
  SetReply(R"({"code":0,"data":""})");
  Run("helper:SendCustomMessage('" + m_Server.Url("/api/empty") + "', 1, 0, '')");
  EXPECT_EQ(WaitReplies(1), "0 1 [];");
  EXPECT_EQ(m_Server.Seen()[0].method, "PUT");  // no JSON: a PUT without a body
  Run("helper:SendCustomMessage('" + m_Server.Url("/fail") + "', 2, 0, '')");
  EXPECT_EQ(WaitReplies(2), "0 1 [];-1 2 nil;");
  // No server is expected on port 1, so the connection itself fails. Lua sees the same -1 as for
  // the HTTP error before it.
  Run("helper:SendCustomMessage('http://127.0.0.1:1/refused', 3, 0, '')");
  EXPECT_EQ(WaitReplies(3), "0 1 [];-1 2 nil;-1 3 nil;");
}

TEST_F(LuaWebRequestHelperTest, AReplyThatIsNotTheServiceShapeIsLoggedAndLuaIsNotCalled) {
  BootWithWeb();
  std::string errors;
  engine::SetLogCapture([&](engine::LogLevel level, const std::string& line) {
    if (level == engine::LogLevel::Error) errors += line + "\n";
  });
  std::size_t sent = 0;
  // The bodies are text that is not JSON, an object without a code, and an object of the right
  // shape whose data is not Base64. The last one must produce the second of the two messages
  // checked below.
  for (const char* bad : {"<html>not json</html>", R"({"data":"AAAA"})", R"({"code":0,"data":"%%%"})"}) {
    SetReply(bad);
    Run("helper:SendCustomMessage('" + m_Server.Url("/api/x") + "', 5, 0, '')");
    // Each request is waited for before the next body is set, since the handler reads the reply
    // text at the moment it answers.
    WaitSeen(++sent);
  }
  engine::SetLogCapture({});
  // The fallback "?" separates a missing global from one that is still empty.
  EXPECT_EQ(Global<std::string>("replies").value_or("?"), "");
  EXPECT_NE(errors.find("not a {code, data} JSON object"), std::string::npos) << errors;
  EXPECT_NE(errors.find("is not Base64"), std::string::npos) << errors;
}

TEST_F(LuaWebRequestHelperTest, AfterShutdownRepliesAreDropped) {
  BootWithWeb();
  // Shutdown runs in the same script as the send, before another frame is stepped, so the answer
  // must arrive after it. WaitSeen then confirms that the request did go out.
  Run("helper:SendCustomMessage('" + m_Server.Url("/api/x") + "', 5, 0, '')\nhelper:Shutdown()");
  WaitSeen(1);
  EXPECT_EQ(Global<std::string>("replies").value_or("?"), "");
}

TEST_F(LuaWebRequestHelperTest, ALuaErrorInTheCallbackIsLoggedAndTheHostGoesOn) {
  BootWithWeb();
  // A second LuaInit replaces the callback from the boot. The id is appended before the error is
  // raised, so "1;2;" proves that the second reply was still delivered after the first callback
  // had failed.
  Run("helper:LuaInit(function(code, id) replies = replies .. id .. ';' error('boom ' .. id) end)");
  Run("helper:SendCustomMessage('" + m_Server.Url("/api/x") + "', 1, 0, '')");
  Run("helper:SendCustomMessage('" + m_Server.Url("/api/x") + "', 2, 0, '')");
  EXPECT_EQ(WaitReplies(2), "1;2;");
}

TEST_F(LuaWebRequestHelperTest, OperationsWithoutAWebRequestComponentRaiseAClearError) {
  // The plain boot has no web-request component, so the first use of the helper in the init script
  // has to raise.
  Boot();
  WriteScript("Base/LuaLaunch", "function InitLuaFramework() end\n");
  ASSERT_NE(StartHost(), nullptr);
  try {
    Run(kInit);
    FAIL() << "expected a Lua error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("no web-request component is registered"), std::string::npos) << e.what();
  }
}

TEST_F(LuaWebRequestHelperTest, LoadsWebSchemasFromTheAssets) {
  // The length of 8 keeps the zero byte in the content, which shows that the loader returns the
  // whole file and does not stop at a terminator.
  framework::test::WriteFile(AssetRoot() / "Assets/GameMain/Lua/WebRequest/Protocol/Shop.pb.bytes",
                             std::string("\x0a\x00schema", 8));
  BootWithWeb();
  Run("a = helper:LoadBinaryFromFileSystemToLua('Shop')\nb = helper:LoadBinaryFromFileSystemToLua('Missing')");
  EXPECT_EQ(Global<std::string>("a"), std::string("\x0a\x00schema", 8));
  // A schema that does not exist comes back as nil, so the optional is empty.
  EXPECT_FALSE(Global<std::string>("b"));
}

// https with verification: the server's own certificate is refused until
// the web-request component's "caFile" names it.
class LuaWebRequestTlsTest : public LuaWebRequestHelperTest {
 protected:
  void StartTls() {
    // The certificate file must exist before a scene can name it, so StartTls is called ahead of
    // BootWithWeb.
    m_Tls = framework::test::WriteSelfSignedCertificate(m_Root.Path());
    m_TlsServer = std::make_unique<httplib::SSLServer>(m_Tls.certificate.c_str(), m_Tls.privateKey.c_str());
    ASSERT_TRUE(m_TlsServer->is_valid());
    m_TlsServer->Put("/api/tls", [](const httplib::Request&, httplib::Response& r) {
      // "AQ==" decodes to the single byte 01.
      r.set_content(R"({"code":0,"data":"AQ=="})", "application/json");
    });
    // Binding first makes the port known to TlsUrl before the thread starts listening. The loop
    // after the thread starts waits until the server is running.
    m_TlsPort = m_TlsServer->bind_to_any_port("127.0.0.1");
    m_TlsThread = std::thread([this] { m_TlsServer->listen_after_bind(); });
    while (!m_TlsServer->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void TearDown() override {
    // The server is stopped first, because join would otherwise wait on a listen call that does
    // not return. The checks cover a setup that ended early, and the join is required because
    // destroying a joinable thread terminates the program.
    if (m_TlsServer) m_TlsServer->stop();
    if (m_TlsThread.joinable()) m_TlsThread.join();
    LuaWebRequestHelperTest::TearDown();
  }
  std::string TlsUrl() const { return "https://127.0.0.1:" + std::to_string(m_TlsPort) + "/api/tls"; }

  framework::test::TlsFiles m_Tls;
  std::unique_ptr<httplib::SSLServer> m_TlsServer;
  std::thread m_TlsThread;
  int m_TlsPort = 0;
};

TEST_F(LuaWebRequestTlsTest, AnUnknownCertificateIsRefused) {
  StartTls();
  BootWithWeb();
  Run("helper:SendCustomMessage('" + TlsUrl() + "', 1, 0, '')");
  // A failed certificate check reaches Lua as -1 with nil, like a refused connection.
  EXPECT_EQ(WaitReplies(1), "-1 1 nil;");
}

TEST_F(LuaWebRequestTlsTest, ACaFileSettingTrustsADevelopmentServer) {
  StartTls();
  // The certificate is self-signed, so the same file can serve as its own authority.
  BootWithWeb(m_Tls.certificate.string());
  Run("helper:SendCustomMessage('" + TlsUrl() + "', 1, 0, '')");
  EXPECT_EQ(WaitReplies(1), "0 1 [01];");
}

}  // namespace
}  // namespace Brackenly::test
