// Opening URLs and composing e-mail: only web and mail URLs, handed to the
// opener as one argv entry, never through a shell.
#include "engine/platform/platform_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/platform/activity_bridge.h"
#include "tests/engine/platform/platform_test_support.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Checks which URLs are handed to an opener program, how mailto URLs are built, how the opener
// process is started, and which objects and settings the services hold. Recorded pairs the
// services with a launcher whose recorded argument lists can be inspected; the services own that
// launcher and the raw pointer only borrows it. Tests that need a real process use SpawnLauncher
// with a small script or a standard command, and call WaitForChildren before they look at output
// files or log lines, since the child runs on its own.
struct Recorded {
  PlatformServices services;
  RecordingLauncher* launcher;
  Recorded() : services(std::make_unique<RecordingLauncher>()) {
    // Ownership has already moved into services, so the launcher is fetched back from there. The
    // downcast holds because the constructor has just installed exactly this type.
    launcher = static_cast<RecordingLauncher*>(&services.Launcher());
  }
};

TEST(PlatformServicesTest, OnlyWebAndMailUrlsAreOpened) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://example.com/", true},
      {"http://example.com/a?b=c&d=e", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"mailto:help@example.com", true},
      {"MailTo:help@example.com?subject=hi", true},
      {"https://example.com/$(rm -rf ~);`id`", true},  // harmless: no shell sees it
      {"http://", false},
      {"https://", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com", false},
      {"/usr/bin/xterm", false},
      {"-e xterm", false},
      {"--help", false},
      {"", false},
      {"example.com", false},
      {"https://example.com/\nsecond", false},
      {std::string("https://example.com/\0x", 22), false},
      {"https://example.com/\x7f", false},
  };
  for (const auto& [url, openable] : cases) {
    SCOPED_TRACE(url);
    EXPECT_EQ(IsOpenableUrl(url), openable);
    // A new instance for each case, so the number of launches starts from zero.
    Recorded r;
    if (openable) {
      r.services.OpenURL(url);
      ASSERT_EQ(r.launcher->Launches().size(), 1u);
      EXPECT_THAT(r.launcher->Launches()[0], ElementsAre("xdg-open", url));
    } else {
      EXPECT_THROW(r.services.OpenURL(url), PlatformException);
      EXPECT_TRUE(r.launcher->Launches().empty());
    }
  }
}

TEST(PlatformServicesTest, RefusalMessageNamesTheUrl) {
  Recorded r;
  try {
    r.services.OpenURL("file:///etc/passwd\n");
    FAIL() << "accepted";
  } catch (const PlatformException& error) {
    // The trailing newline appears as the four characters \x0a, which keeps the message on one
    // line.
    EXPECT_THAT(error.what(), HasSubstr("Refused to open URL 'file:///etc/passwd\\x0a'"));
  }
}

TEST(PlatformServicesTest, MailtoIsPercentEncoded) {
  // A line break in the text becomes %0D%0A, whether given as "\n" here or as "\r\n" in the next
  // case, and a space becomes %20, not a plus sign.
  EXPECT_EQ(BuildMailtoUrl("help@example.com", "Hi & bye", "Line 1\nLine 2 = 100%"),
            "mailto:help@example.com?subject=Hi%20%26%20bye&body=Line%201%0D%0ALine%202%20%3D%20100%25");
  // Text that tries to add headers or recipients stays inside its field.
  EXPECT_EQ(BuildMailtoUrl("a@x.org?cc=evil@x.org&bcc=b@x.org", "s#frag", "b\r\nc+d"),
            "mailto:a@x.org%3Fcc%3Devil@x.org%26bcc%3Db@x.org?subject=s%23frag&body=b%0D%0Ac%2Bd");
  // In the address the characters '+', ',' and '@' stay as they are, while a '+' in a text field
  // is encoded, as "c+d" above shows. Each of the six subject bytes gets its own escape, and an
  // empty body still leaves "&body=" in place.
  EXPECT_EQ(BuildMailtoUrl("a+tag@x.org,b@y.org", "\xE4\xBD\xA0\xE5\xA5\xBD", ""),
            "mailto:a+tag@x.org,b@y.org?subject=%E4%BD%A0%E5%A5%BD&body=");
  // Letters and "~", "-", "_" and "." pass through; the slash is encoded, and small byte values
  // are padded to two digits, as in %01.
  EXPECT_EQ(PercentEncode("a b~c-d_e.f/\x01"), "a%20b~c-d_e.f%2F%01");

  Recorded r;
  r.services.ComposeEmail("help@example.com", "Bug report", "It broke.");
  ASSERT_EQ(r.launcher->Launches().size(), 1u);
  EXPECT_THAT(r.launcher->Launches()[0],
              ElementsAre("xdg-open", "mailto:help@example.com?subject=Bug%20report&body=It%20broke."));
}

TEST(PlatformServicesTest, OpenerRunsWithTheUrlAsItsOnlyArgument) {
  test::TempDir dir;
  std::filesystem::path script = dir.Path() / "opener.sh";
  std::filesystem::path out = dir.Path() / "args.txt";
  std::filesystem::path pwned = dir.Path() / "pwned";
  // The script prints every argument in brackets on its own line, so a URL split at its spaces
  // would show up as several lines.
  test::WriteFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" + out.string() + "'\n");
  // The script is started as a program itself, which needs the execute permission.
  ASSERT_EQ(::chmod(script.c_str(), 0755), 0);

  // The typed pointer is taken before the move, because WaitForChildren is called on it later
  // while services owns the object.
  auto launcher = std::make_unique<SpawnLauncher>();
  SpawnLauncher* spawn = launcher.get();
  PlatformServices services(std::move(launcher));
  services.SetOpenCommand(script.string());
  // If a shell ever read this URL, the command substitution or the part after the semicolon would
  // create the pwned file.
  const std::string url = "https://example.com/?q=$(touch " + pwned.string() + ")&a=b c;touch " + pwned.string();
  services.OpenURL(url);
  EXPECT_THAT(spawn->WaitForChildren(), ElementsAre(0));
  EXPECT_EQ(test::ReadFile(out), "[" + url + "]\n");
  EXPECT_FALSE(std::filesystem::exists(pwned));
}

TEST(PlatformServicesTest, OpenerInheritsNoHostDescriptors) {
  test::TempDir dir;
  // A descriptor the host left inheritable, such as a socket opened by a library.
  int fd = ::open(dir.Path().c_str(), O_RDONLY);  // no O_CLOEXEC on purpose
  // Numbers 0 to 2 are the standard streams, so the probe needs a higher one; the check also stops
  // the test if open failed with -1.
  ASSERT_GE(fd, 3);
  std::filesystem::path script = dir.Path() / "opener.sh";
  std::filesystem::path out = dir.Path() / "fd.txt";
  // The descriptor number is written into the script, whose test succeeds only if the same number
  // is open in the child.
  test::WriteFile(script, "#!/bin/sh\nif [ -e /proc/self/fd/" + std::to_string(fd) + " ]; then echo open; else echo closed; fi > '" +
                              out.string() + "'\n");
  ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
  SpawnLauncher launcher;
  launcher.Launch({script.string(), "https://example.com/"});
  // The host's descriptor is closed only after the child has ended. Closed earlier, it could make
  // the script print "closed" whatever the launcher does.
  EXPECT_THAT(launcher.WaitForChildren(), ElementsAre(0));
  ::close(fd);
  EXPECT_EQ(test::ReadFile(out), "closed\n");
}

TEST(PlatformServicesTest, MissingOpenerIsAClearError) {
  test::TempDir dir;
  PlatformServices services;
  services.SetOpenCommand((dir.Path() / "no-such-opener").string());
  try {
    services.OpenURL("https://example.com/");
    FAIL() << "launch reported success";
  } catch (const PlatformException& error) {
    EXPECT_THAT(error.what(), HasSubstr("Failed to launch '" + (dir.Path() / "no-such-opener").string() +
                                        "' for 'https://example.com/'"));
  }
}

TEST(PlatformServicesTest, OpenerFailureIsLogged) {
  test::LogLines log;
  auto launcher = std::make_unique<SpawnLauncher>();
  SpawnLauncher* spawn = launcher.get();
  PlatformServices services(std::move(launcher));
  // The standard false command starts normally and exits with 1, so OpenURL does not throw and the
  // failure shows only in the exit status.
  services.SetOpenCommand("false");
  services.OpenURL("https://example.com/");
  // The status is known once the child has ended, so the wait has to come before the log check.
  EXPECT_THAT(spawn->WaitForChildren(), ElementsAre(1));
  EXPECT_TRUE(log.Contains("Launched program 'false' for 'https://example.com/' ended with status 1"));
}

TEST(PlatformServicesTest, HoldsTheActivityAndItsMessageQueue) {
  test::TempDir dir;
  PlatformServices services(std::make_unique<RecordingLauncher>());
  EXPECT_EQ(services.Activity(), nullptr);
  DesktopSdkOptions options;
  options.persistentDataPath = dir.Path();
  // The SDK gets the services' own queue, so its answers reach receivers registered through
  // Messages().
  services.SetActivity(std::make_shared<DesktopSdk>(services.Messages(), options));
  std::vector<std::string> texts;
  services.Messages().RegisterReceiver("Customs", "OnSDKCallback", [&](const std::string& t) { texts.push_back(t); });
  std::vector<PlatformArg> args{std::int32_t{1}};
  services.Activity()->CallMethod("LoginSDK", args, ReturnKind::Void);
  // The login answer is queued rather than delivered from within CallMethod, so nothing has
  // arrived yet.
  EXPECT_TRUE(texts.empty());
  services.Messages().DeliverPending();
  EXPECT_EQ(texts.size(), 1u);

  // An empty data path makes the constructor throw.
  options.persistentDataPath.clear();
  EXPECT_THROW(DesktopSdk(services.Messages(), options), PlatformException);
}

TEST(PlatformServicesTest, PersistentDataPathIsASetting) {
  PlatformServices services(std::make_unique<RecordingLauncher>());
  EXPECT_FALSE(services.PersistentDataPath().empty());  // the user's data folder by default
  services.SetPersistentDataPath("/tmp/brk-data");
  EXPECT_EQ(services.PersistentDataPath(), std::filesystem::path("/tmp/brk-data"));
  // A launcher is required: null is refused with an exception.
  EXPECT_THROW(services.SetLauncher(nullptr), PlatformException);
}

}  // namespace
}  // namespace engine
