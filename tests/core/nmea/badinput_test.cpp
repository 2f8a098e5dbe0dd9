// Random and damaged streams: nothing may crash, read or write outside a
// table (the sanitizer build checks that), or break the survey's invariants.

#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "core/nmea/framing.h"
#include "core/nmea/gll.h"
#include "core/nmea/gsv.h"
#include "core/simulation/receiversim.h"
#include "support/sentencetext.h"

namespace zenitrax {
namespace {

void expectinvariants(const SkyState &sky) {
  for (int cell = 0; cell < kCellCount; ++cell) {
    ASSERT_LE(sky.coveragearray[cell], sky.maxcoverage) << "cell " << cell;
    ASSERT_GE(sky.coveragearray[cell], 0) << "cell " << cell;
    if (sky.coveragearray[cell] == 0) {
      ASSERT_EQ(sky.SNRarray[cell], 0) << "cell " << cell;
    }
  }
  EXPECT_GE(sky.highestSNR, 50);
  EXPECT_LE(sky.lowestSNR, 15);
}

TEST(BadInput, RandomBytesAndMutatedSentences) {
  std::mt19937 random(20261215);
  const std::string clean = simulatelog({0.05, 3});
  auto sky = std::make_unique<SkyState>();
  SentenceStream stream;
  for (int round = 0; round < 40; ++round) {
    std::string text = clean.substr(random() % (clean.size() / 2), 4000);
    for (int i = 0; i < 60; ++i) {
      const std::size_t at = random() % text.size();
      switch (random() % 4) {
      case 0: text[at] = static_cast<char>(random()); break;
      case 1: text.erase(at, 1 + random() % 20); break;
      case 2: text.insert(at, std::string(1 + random() % 8, ",$*-.9"[random() % 6])); break;
      default: text.insert(at, std::string(random() % 200, static_cast<char>(random()))); break;
      }
      if (text.empty()) text = "$";
    }
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t size = 1 + random() % 300;
      stream.tick(*sky, std::string_view(text).substr(at, size));
      at += size;
    }
  }
  stream.finish(*sky);
  expectinvariants(*sky);
}

TEST(BadInput, MutatedGsvWithValidChecksums) {
  // Mutations that keep the checksum right reach the parser itself.
  std::mt19937 random(7);
  const std::string body = "GPGSV,4,2,15,14,25,170,30,16,57,208,39,18,67,296,40,19,40,246,41,1";
  const std::string alphabet = ",,,,0123456789-+.*xA ";
  auto sky = std::make_unique<SkyState>();
  StreamCounters counters;
  for (int round = 0; round < 20000; ++round) {
    std::string mutated = body;
    for (int i = 1 + static_cast<int>(random() % 4); i > 0; --i) {
      const std::size_t at = random() % mutated.size();
      if (random() % 3 == 0) mutated.erase(at, 1);
      else mutated.insert(at, 1, alphabet[random() % alphabet.size()]);
    }
    if (mutated.size() > 8) mutated[8] = "0123456789x"[random() % 11];
    parsestring(*sky, testsupport::sentence(mutated), nullptr, counters);
  }
  expectinvariants(*sky);
  EXPECT_GT(counters.reports_accumulated, 0u);
}

TEST(BadInput, HugeFieldsAndShortTexts) {
  auto sky = std::make_unique<SkyState>();
  const std::string huge(100000, '9');
  const std::string longsentence = testsupport::sentence("GPGSV,1,1,03," + huge + ",40,083,46");
  parsegsv(*sky, longsentence);
  parsegll(*sky, testsupport::sentence("GPGLL," + huge + ",N,1,E,1,A"));
  std::string many = "GPGSV,1,1,99";
  for (int i = 0; i < 5000; ++i) many += ",07,40,083,46";
  parsegsv(*sky, testsupport::sentence(many));
  EXPECT_EQ(sky->coveragearray[cellindex(40, 83)], 5000);
  for (const char *text : {"", "$", "*", "$*", "$GPGSV", "$GPGSV,1,1,0", "$GPGLL,", "$GPGLL,,N"}) {
    parsegsv(*sky, text);
    parsegll(*sky, text);
  }
  expectinvariants(*sky);
}

TEST(BadInput, TailThatNeverSeesAnotherDollarStaysBounded) {
  auto sky = std::make_unique<SkyState>();
  SentenceStream stream;
  stream.tick(*sky, "$GPGSV,1,1");
  const std::string block(1000, 'z');
  for (int i = 0; i < 10000; ++i) {
    stream.tick(*sky, block);
    ASSERT_LE(stream.restbuffer().size(), SentenceStream::kRestLimit);
  }
  EXPECT_EQ(stream.counters().sentences, 0u);
}

} // namespace
} // namespace zenitrax
