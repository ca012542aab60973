// The framing of protocol messages and the JSON wrapper.
#include "lsp/message.h"

#include <gtest/gtest.h>

#include "lsp/json.h"

namespace lsp {
namespace {

// Feeds framed bytes to a MessageReader and checks what NextMessage takes out of them, then checks
// the JSON values that such bodies hold. FeedBytes adds input and NextMessage takes out one
// message per call, or gives another result with a problem text. The reader keeps its state
// between calls, so the tests go on with the same reader after an error and expect the next good
// message. The JSON tests parse text and read it through a view, or build a value and compare its
// dump.
TEST(Message, ReadsMessagesFedInPiecesAndTogether) {
  const std::string stream = FrameMessage("{\"a\":1}") +
                             "content-length:  3 \r\nContent-Type: x\r\n\r\n[1]" + FrameMessage("");
  // Byte by byte and in one piece give the same three bodies.
  for (const std::size_t step : {std::size_t{1}, stream.size()}) {
    SCOPED_TRACE(step);
    MessageReader reader;
    std::vector<std::string> bodies;
    for (std::size_t at = 0; at < stream.size(); at += step) {
      FeedBytes(reader, std::string_view(stream).substr(at, step));
      // One feed can complete no message or several: the whole stream in one piece holds three. So
      // NextMessage is called until it gives something other than Message.
      std::string body, problem;
      while (NextMessage(reader, body, problem) == ReadResult::Message) bodies.push_back(body);
    }
    EXPECT_EQ(bodies, (std::vector<std::string>{"{\"a\":1}", "[1]", ""}));
  }
}

TEST(Message, SkipsBadHeadersAndHugeBodiesThenGoesOn) {
  struct Case {
    const char* name;
    std::string bytes;
    ReadResult first;
    const char* problem;
  };
  // The endless header is ten bytes past the limit and has no blank line, so it must be refused
  // before its end is seen.
  const Case cases[] = {
      {"no length", "Content-Type: x\r\n\r\n", ReadResult::BadHeader,
       "a message header without Content-Length"},
      {"not a number", "Content-Length: 1x\r\n\r\n", ReadResult::BadHeader,
       "Content-Length is not a number"},
      {"negative", "Content-Length: -1\r\n\r\n", ReadResult::BadHeader,
       "Content-Length is not a number"},
      {"endless header", std::string(maxHeaderBytes + 10, 'x'), ReadResult::BadHeader,
       "a message header longer than 8192 bytes"},
      {"huge body", "Content-Length: 999999999999\r\n\r\nabc", ReadResult::TooLarge,
       "a message of 999999999999 bytes, above the limit of 268435456"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageReader reader;
    FeedBytes(reader, c.bytes);
    std::string body, problem;
    EXPECT_EQ(NextMessage(reader, body, problem), c.first);
    EXPECT_EQ(problem, c.problem);
    if (c.first == ReadResult::TooLarge) continue;  // the rest of its body is still to come
    // The blank line ends what is left of the endless header. In the other cases it may count as
    // one more bad header, which the loop below steps over.
    FeedBytes(reader, "\r\n\r\n" + FrameMessage("ok"));
    ReadResult next = ReadResult::BadHeader;
    for (int i = 0; i < 3 && next != ReadResult::Message && next != ReadResult::NeedMore; ++i) {
      next = NextMessage(reader, body, problem);
    }
    EXPECT_EQ(next, ReadResult::Message);
    EXPECT_EQ(body, "ok");
  }
}

TEST(Message, DropsTheWholeOfATooLargeBody) {
  MessageReader reader;
  const std::size_t size = maxMessageBytes + 5;
  FeedBytes(reader, "Content-Length: " + std::to_string(size) + "\r\n\r\n");
  std::string body, problem;
  EXPECT_EQ(NextMessage(reader, body, problem), ReadResult::TooLarge);
  const std::string block(1 << 20, 'z');
  // The last block is cut to the 5 bytes left over after the full ones. Bytes beyond size would be
  // read as the start of the next header.
  for (std::size_t fed = 0; fed < size; fed += block.size()) {
    FeedBytes(reader, std::string_view(block).substr(0, std::min(block.size(), size - fed)));
  }
  EXPECT_EQ(reader.buffer.size() - reader.start, 0u);
  FeedBytes(reader, FrameMessage("next"));
  EXPECT_EQ(NextMessage(reader, body, problem), ReadResult::Message);
  EXPECT_EQ(body, "next");
}

TEST(Json, ReadsWhatIsThereAndNeutralValuesForTheRest) {
  Json parsed;
  ASSERT_TRUE(
      Json::Parse(R"({"id":7,"s":"x","big":18446744073709551615,"f":1.5,"a":[true]})", parsed));
  const JsonView root = parsed.View();
  EXPECT_EQ(root["id"].IntegerOr(0), 7);
  EXPECT_EQ(root["s"].String(), "x");
  EXPECT_EQ(root["id"].String(), "");  // a number is no string
  // This is 2^64 - 1, too large for a signed 64-bit integer.
  EXPECT_FALSE(root["big"].IsInteger());
  EXPECT_FALSE(root["f"].IsInteger());
  EXPECT_TRUE(root["a"][0].BoolOr(false));
  EXPECT_FALSE(root["a"][1].Exists());
  EXPECT_FALSE(root["s"]["deeper"][3].Exists());
  EXPECT_EQ(root["missing"].Dump(), "null");

  const std::string deep = std::string(maxJsonDepth + 1, '[') + std::string(maxJsonDepth + 1, ']');
  for (const std::string bad : {"", "{", "[1,]", "{\"a\":1} x", "\"\xff\"", "nul", deep.c_str()}) {
    SCOPED_TRACE(bad.substr(0, 20));
    EXPECT_FALSE(Json::Parse(bad, parsed));
    // In the first round parsed still holds the object read above, so this also shows that a
    // failed Parse leaves null and not the old value.
    EXPECT_TRUE(parsed.View().IsNull());
  }
  // Brackets inside strings do not count; nesting up to the limit is read.
  const std::string deepest = std::string(maxJsonDepth, '[') + std::string(maxJsonDepth, ']');
  EXPECT_TRUE(Json::Parse(deepest, parsed));
  // The escaped quote does not end the string, so the bracket after it is text too and the array
  // has one element.
  EXPECT_TRUE(Json::Parse("[\"" + std::string(2000, '[') + "\\\"[\"]", parsed));
  EXPECT_EQ(parsed.View().Size(), 1u);
}

TEST(Json, BuildsAndDumpsEvenBytesThatAreNotUtf8) {
  Json made = Json::Object().Set("b", true).Set("n", -3).Set("s", "\xff").Set("null", nullptr);
  made.Set("list", Json::Array().Push(1).Push("two"));
  // Keys come out sorted: list was set last but stands second. The byte 0xff is written as U+FFFD.
  EXPECT_EQ(made.Dump(), R"({"b":true,"list":[1,"two"],"n":-3,"null":null,"s":"�"})");
  Json moved = std::move(made);
  // A moved-from value must still be safe to use: it reads as null.
  Json holder = Json::Object().Set("x", std::move(made));  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(holder.Dump(), R"({"x":null})");
  EXPECT_EQ(moved.View()["n"].IntegerOr(0), -3);
}

}  // namespace
}  // namespace lsp
