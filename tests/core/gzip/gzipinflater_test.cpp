#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/gzip/gzipinflater.h"
#include "support/gzipped.h"

namespace zenitrax {
namespace {

using testsupport::gzipped;

struct Collected final : ByteSink {
  std::string text;
  std::size_t largest = 0;
  void bytes(std::string_view chunk) override {
    text.append(chunk);
    largest = std::max(largest, chunk.size());
  }
};

// Text that compresses only so far: numbers of a made-up observation file.
std::string observations(std::size_t lines, std::uint32_t seed) {
  std::string text;
  for (std::size_t i = 0; i < lines; ++i) {
    seed = seed * 1664525u + 1013904223u;
    text += "G" + std::to_string(i % 32 + 1) + "  " + std::to_string(seed) + "." + std::to_string(seed % 1000) + "\n";
  }
  return text;
}

struct Inflated {
  std::string text;
  Result result;
  std::size_t largest = 0;
};

Inflated inflate(std::string_view compressed, std::size_t piece) {
  GzipInflater inflater;
  Collected out;
  for (std::size_t at = 0; at < compressed.size(); at += piece) inflater.take(compressed.substr(at, piece), out);
  inflater.finish();
  return {out.text, inflater.result(), out.largest};
}

TEST(GzipInflater, InflatesMembersOneAfterAnotherCutAnywhere) {
  const std::string first = observations(20000, 1);
  const std::string second = observations(300, 2);
  const std::string compressed = gzipped(first) + gzipped(second) + gzipped("");
  for (const std::size_t piece : {std::size_t{1}, std::size_t{4093}, compressed.size()}) {
    SCOPED_TRACE(piece);
    const Inflated inflated = inflate(compressed, piece);
    EXPECT_TRUE(inflated.result.ok) << inflated.result.message;
    EXPECT_TRUE(inflated.text == first + second);
    EXPECT_LE(inflated.largest, GzipInflater::kChunk);
  }
}

// Damage ends the stream with its byte offset; what was inflated before it
// is kept. Where the damage lies in the compressed data itself, zlib may
// have inflated it to wrong bytes before it could tell (the check sum comes
// last): only the other cases keep the start of the original.
TEST(GzipInflater, TellsDamageByByteAndKeepsWhatCameBefore) {
  const std::string text = observations(20000, 3);
  const std::string member = gzipped(text);
  struct Damage {
    const char *name;
    std::string compressed;
    std::string message; // the start of it
    bool somekept;
    bool original; // what was kept is the original's start
  };
  std::string flipped = member;
  flipped[member.size() / 2] = static_cast<char>(flipped[member.size() / 2] ^ 0x55);
  std::string badcheck = member;
  badcheck[member.size() - 6] = static_cast<char>(badcheck[member.size() - 6] ^ 1); // the CRC-32
  const Damage damages[] = {
      {"cut in half", member.substr(0, member.size() / 2),
       "byte " + std::to_string(member.size() / 2) + ": the gzip data ends before its member does", true, true},
      {"cut before its trailer", member.substr(0, member.size() - 4), "byte " + std::to_string(member.size() - 4) + ":",
       true, true},
      {"a damaged byte", flipped, "byte ", true, false},
      {"a wrong check sum", badcheck, "byte " + std::to_string(member.size() - 4) + ": damaged gzip data", true, true},
      {"bytes after the end", member + "trailing words",
       "byte " + std::to_string(member.size()) + ": bytes after the end of the gzip data", true, true},
      {"no gzip at all", "plain text\n", "byte 0: no gzip data", false, true},
      {"nothing", "", "byte 0: the file is empty", false, true},
  };
  for (const Damage &damage : damages) {
    SCOPED_TRACE(damage.name);
    const Inflated inflated = inflate(damage.compressed, 1000);
    EXPECT_FALSE(inflated.result.ok);
    EXPECT_EQ(inflated.result.message.rfind(damage.message, 0), 0u) << inflated.result.message;
    if (damage.original) {
      EXPECT_EQ(text.compare(0, inflated.text.size(), inflated.text), 0) << "what was kept is not the original's start";
    }
    EXPECT_EQ(!inflated.text.empty(), damage.somekept);
  }
}

TEST(GzipInflater, KnowsItsMagic) {
  EXPECT_TRUE(looksgzip("\x1f\x8b\x08"));
  EXPECT_FALSE(looksgzip("\x1f"));
  EXPECT_FALSE(looksgzip("\x8b\x1f"));
  EXPECT_FALSE(looksgzip(""));
}

} // namespace
} // namespace zenitrax
