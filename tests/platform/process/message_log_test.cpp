/*
 * Tests the log of shown messages: each LogShownMessage call appends one JSON line to the file at
 * MessageLogPath, and ReadMessageLog parses the lines back into records, skipping any it cannot
 * read. Records round-trip arbitrary UTF-16 text, including NULs, newlines and lone surrogates,
 * and lines written by other JSON writers are read within fixed limits. Concurrent writers from
 * threads and forked processes must each leave whole lines. The answer policy (queued answers,
 * answers parsed from text or from K460_MESSAGE_ANSWERS, an answerer, defaults) and the log both
 * belong to the machine root that MachineTest sets, so switching roots starts both afresh.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/host.h"
#include "platform/process/message_log.h"
#include "platform/process/process.h"
#include "tests/support/machine_fixture.h"

namespace {

using k460::testing::MachineTest;
using MessageLogTest = MachineTest;

// Counts raw newline bytes, so it equals the number of records only while every newline inside a
// text is escaped rather than written into the file.
int CountLines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST_F(MessageLogTest, AnyTextSurvivesTheLogOnOneLinePerRecord) {
  // The NUL case gives its length, 12, explicitly so the string does not end at the NUL; the first
  // and last texts carry newlines that must not split a record.
  const std::u16string texts[] = {
      u"ポートに対して書き込みエラーが発生しました。\n印刷を終了します。\n",
      u"quotes \" and \\ backslashes \\\" and /slashes/",
      u"control \x01\x1f\t\r\n\x7f characters",
      std::u16string(u"embedded\0nul", 12),
      u"emoji \U0001F5A8 printer",
      std::u16string(u"lone \xD800 high and \xDC00 low surrogates"),
      u"",
      u"KEY = (Software\\Velkaro\\Ar+Vento\\Common)\n",
  };
  for (const auto& text : texts) {
    k460::ShownMessage m;
    m.kind = "Test";
    m.caption = text;
    m.text = text;
    m.details["path"] = text;
    k460::LogShownMessage(m);
  }
  // Eight texts, several with newlines, must still give exactly eight lines in the file.
  EXPECT_EQ(CountLines(ReadHostFile(k460::MessageLogPath())), static_cast<int>(std::size(texts)));
  auto log = k460::ReadMessageLog();
  ASSERT_EQ(log.size(), std::size(texts));
  for (std::size_t i = 0; i < log.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(log[i].caption, texts[i]);
    EXPECT_EQ(log[i].text, texts[i]);
    EXPECT_EQ(log[i].details.at("path"), texts[i]);
  }
}

TEST_F(MessageLogTest, OtherKindsLogThroughTheSameRecordsAndPolicy) {
  // One queued answer is consumed by the first message; the second finds the queue empty and gets
  // its own answer field, recorded as answered by "default".
  k460::QueueMessageAnswers({1234});
  k460::ShownMessage browser;
  browser.kind = "Browser";
  browser.text = u"http://10.0.0.5:80/FAXLOGIN.HTM?SERVICE=0000002a";
  browser.details["program"] = u"qtxweb.exe";
  EXPECT_EQ(k460::LogShownMessage(browser), 1234);  // any answer goes without choices

  k460::ShownMessage save;
  save.kind = "SaveDialog";
  save.caption = u"名前を付けて保存";
  save.answer = IDCANCEL;
  save.module = "netmon.so";  // a facility acting for a library names it itself
  EXPECT_EQ(k460::LogShownMessage(save), IDCANCEL);

  auto log = k460::ReadMessageLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].kind, "Browser");
  EXPECT_EQ(log[0].details.at("program"), u"qtxweb.exe");
  EXPECT_EQ(log[0].answeredBy, "queue");
  // A message that names no module is recorded under the running test binary's name.
  EXPECT_EQ(log[0].module, "platform_process_test");
  EXPECT_EQ(log[1].module, "netmon.so");
  EXPECT_EQ(log[1].answeredBy, "default");
}

// The stored form is what `k460 messages --json` shows and what earlier logs
// hold: characters as UTF-8, escapes only where JSON needs them, and an
// unpaired surrogate, which has no character, as its \u escape.
TEST_F(MessageLogTest, TextIsStoredAsReadableJson) {
  // The stored field is the exact byte sequence expected between the quotes of the "text" member
  // in the file.
  struct Case {
    std::u16string text;
    std::string stored;
  } cases[] = {
      {u"quote \" backslash \\ slash /", R"(quote \" backslash \\ slash /)"},
      {u"\x01\t\r\n\x1f\x7f", "\\u0001\\t\\r\\n\\u001f\x7f"},
      {u"ポート \U0001F5A8", "\xE3\x83\x9D\xE3\x83\xBC\xE3\x83\x88 \xF0\x9F\x96\xA8"},
      {std::u16string(u"lone \xD800, \xDC00 and \xDBFF\xD800 end \xD83D"), R"(lone \ud800, \udc00 and \udbff\ud800 end \ud83d)"},
      {u"\uFDD0 and \uFDD0d800", "\xEF\xB7\x90 and \xEF\xB7\x90" "d800"},
  };
  // The log is removed after each case, so the file holds a single line and ReadMessageLog sees
  // one record.
  for (const auto& c : cases) {
    k460::ShownMessage m;
    m.text = c.text;
    k460::LogShownMessage(m);
    std::string line = ReadHostFile(k460::MessageLogPath());
    // Only controls below 0x20 are escaped, so \x7f appears raw. \xDBFF\xD800 is two high
    // surrogates, not a pair, so both become escapes. The noncharacter U+FDD0 is stored as UTF-8,
    // and the literal "d800" after it stays plain text.
    EXPECT_NE(line.find("\"text\":\"" + c.stored + "\""), std::string::npos) << line;
    ASSERT_EQ(k460::ReadMessageLog().size(), 1u);
    EXPECT_EQ(k460::ReadMessageLog()[0].text, c.text);
    std::filesystem::remove(k460::MessageLogPath());
  }
}

// Lines written by hand or by another JSON writer: any escape JSON allows,
// and nothing beyond what the log holds (objects of strings and integers).
TEST_F(MessageLogTest, LinesAreReadAsJson) {
  // An empty optional means the whole line is skipped, not read with the offending member dropped.
  struct Case {
    const char* what;
    std::string line;
    std::optional<std::u16string> text;  // nothing: the line is skipped
  } cases[] = {
      {"escaped pair and escapes", R"({"text":"\uD83D\uDDA8 \u00e9 \/ \b\f"})", u"\U0001F5A8 \u00E9 / \b\f"},
      {"escaped lone surrogates", R"({"text":"\uDC00\uD800 \uD800\u0041"})", std::u16string(u"\xDC00\xD800 \xD800" u"A")},
      {"escaped noncharacter", R"({"text":"\uFDD0d800"})", u"\uFDD0d800"},
      {"space around members", " { \"text\" : \"a\" , \"tick\" : -9223372036854775808 } ", u"a"},
      {"nested objects", R"({"text":"a","details":{"x":{"y":{}}}})", u"a"},
      {"a value that is no string or integer", R"({"text":"a","style":true})", std::nullopt},
      {"a fraction", R"({"text":"a","tick":1.5})", std::nullopt},
      {"an integer past 64 bits", R"({"text":"a","tick":9223372036854775808})", std::nullopt},
      {"an array", R"(["text"])", std::nullopt},
      {"text after the object", R"({"text":"a"} {})", std::nullopt},
      {"a lone backslash", R"({"text":"a\"})", std::nullopt},
      {"a short escape", R"({"text":"\u00e"})", std::nullopt},
      {"objects nested too deep", R"({"text":"a","d":{"d":{"d":{"d":{"d":{"d":{"d":{"d":{}}}}}}}}})", std::nullopt},
  };
  // Each case replaces the file with that one line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(k460::MessageLogPath());
    std::ofstream(k460::MessageLogPath()) << c.line << "\n";
    auto log = k460::ReadMessageLog();
    ASSERT_EQ(log.size(), c.text ? 1u : 0u);
    if (c.text) {
      EXPECT_EQ(log[0].text, *c.text);
    }
  }
}

// Appends `count` records whose text is `count` copies of `letter`, long
// enough that a torn write would show.
void AppendRecords(char16_t letter, int count) {
  // Each record is 6000 units of one letter, so a write split by another writer would mix letters
  // or break the line.
  for (int i = 0; i < count; ++i) {
    k460::ShownMessage m;
    m.kind = "Stress";
    m.text = std::u16string(6000, letter);
    k460::LogShownMessage(m);
  }
}

// Two forked children and three threads each append 40 records at once, 200 in all, which must
// come out as 200 intact lines.
TEST_F(MessageLogTest, ThreadsAndProcessesAppendWholeRecords) {
  constexpr int kEach = 40;
  std::vector<pid_t> children;
  for (char16_t letter : {u'p', u'q'}) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child uses _exit, so it skips the parent's atexit handlers and static destructors.
    if (pid == 0) {
      AppendRecords(letter, kEach);
      ::_exit(0);
    }
    children.push_back(pid);
  }
  std::vector<std::thread> threads;
  for (char16_t letter : {u'a', u'b', u'c'}) threads.emplace_back(AppendRecords, letter, kEach);
  for (auto& t : threads) t.join();
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  auto log = k460::ReadMessageLog();
  EXPECT_EQ(CountLines(ReadHostFile(k460::MessageLogPath())), 5 * kEach);
  ASSERT_EQ(log.size(), 5u * kEach);
  std::map<char16_t, int> perWriter;
  for (const auto& record : log) {
    // Every record must be exactly 6000 copies of its first unit; together with the per-letter
    // counts this shows no record was torn or lost.
    ASSERT_EQ(record.text.size(), 6000u);
    EXPECT_EQ(record.text.find_first_not_of(record.text[0]), std::u16string::npos);
    ++perWriter[record.text[0]];
  }
  for (char16_t letter : {u'a', u'b', u'c', u'p', u'q'}) EXPECT_EQ(perWriter[letter], kEach);
}

TEST_F(MessageLogTest, UnreadableLinesAreSkipped) {
  // Reading before any record exists gives an empty log rather than an error.
  EXPECT_TRUE(k460::ReadMessageLog().empty());  // no log yet
  k460::ShownMessage m;
  m.kind = "MessageBox";
  m.text = u"kept";
  k460::LogShownMessage(m);
  {
    std::ofstream out(k460::MessageLogPath(), std::ios::app);
    // An unterminated string, a non-JSON line and an empty line are all skipped, and the record
    // appended after them must still be read as the second record.
    out << "{\"kind\":\"MessageBox\",\"text\":\"cut sh\n";  // a record cut short
    out << "not json at all\n\n";
  }
  k460::LogShownMessage(m);
  auto log = k460::ReadMessageLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].text, u"kept");
}

TEST_F(MessageLogTest, AnswersReadFromText) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<int> answers;
  };
  // Names match without regard to case or surrounding spaces, and numbers pass through. An empty
  // item, an unknown word or trailing characters after digits make the whole text fail.
  const Case cases[] = {
      {"yes,no", true, {IDYES, IDNO}},
      {"IDOK, cancel ,2", true, {IDOK, IDCANCEL, 2}},
      {"Abort,RETRY,ignore", true, {IDABORT, IDRETRY, IDIGNORE}},
      {"", true, {}},
      {"maybe", false, {}},
      {"yes,,no", false, {}},
      {"1x", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Clears the queue between cases, so a failed parse is shown to queue nothing.
    k460::ResetMessagePolicy();
    EXPECT_EQ(k460::QueueMessageAnswersFromText(c.text), c.ok);
    std::vector<int> answered;
    while (k460::QueuedMessageAnswerCount() > 0) answered.push_back(k460::LogShownMessage(k460::ShownMessage{}));
    EXPECT_EQ(answered, c.answers);
  }
}

// The queued IDNO and the answerer belong to the first root; after the switch MessageBoxW returns
// IDYES, so neither applied there.
TEST_F(MessageLogTest, ANewMachineStartsWithoutQueuedAnswersOrAnswerer) {
  k460::QueueMessageAnswers({IDNO});
  k460::SetMessageAnswerer([](const k460::ShownMessage&) { return std::optional<int>(IDNO); });
  auto other = k460::testing::MakeTempFolder("k460-other");
  k460::SetMachineRoot(other);
  EXPECT_EQ(k460::QueuedMessageAnswerCount(), 0u);
  EXPECT_EQ(MessageBoxW(nullptr, u"x", u"y", MB_YESNO), IDYES);
  EXPECT_EQ(k460::ReadMessageLog().size(), 1u);
  k460::SetMachineRoot(root());
  // The one record written under the other root is absent here, since nothing was logged under
  // this root.
  EXPECT_TRUE(k460::ReadMessageLog().empty());  // the log belongs to the machine
  std::filesystem::remove_all(other);
}

TEST_F(MessageLogTest, HostsQueueAnswersInTheEnvironment) {
  // The child started below finds the variable set and checks the answers; the two queued answers
  // are used first, then IDYES once the queue is empty.
  if (std::getenv("K460_MESSAGE_ANSWERS")) {  // the process started below
    EXPECT_EQ(MessageBoxW(nullptr, u"x", u"y", MB_YESNOCANCEL), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, u"x", u"y", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxW(nullptr, u"x", u"y", MB_YESNOCANCEL), IDYES);
    return;
  }
  // Reruns this test binary through /proc/<pid>/exe, filtered to this test, with the variable set;
  // std::system returns 0 only when the child's checks all pass.
  std::string command = "K460_MESSAGE_ANSWERS=no,cancel /proc/" + std::to_string(::getpid()) +
                        "/exe --gtest_filter=MessageLogTest.HostsQueueAnswersInTheEnvironment >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
