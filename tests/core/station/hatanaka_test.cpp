#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/station/hatanaka.h"
#include "support/files.h"

namespace zenitrax {
namespace {

// Collects the plain lines as a file holds them.
struct TextSink final : LineSink {
  std::string text;
  void line(std::string_view plain) override {
    text.append(plain);
    text.push_back('\n');
  }
};

struct Decoded {
  std::string text;
  Result result;
  std::uint64_t epochs = 0;
};

// The compressed bytes through a stream in chunks of the given size.
Decoded decode(std::string_view compressed, std::size_t chunk = 4096) {
  HatanakaStream stream;
  TextSink sink;
  for (std::size_t at = 0; at < compressed.size(); at += chunk) stream.take(compressed.substr(at, chunk), sink);
  stream.finish();
  return {sink.text, stream.decoder().result(), stream.decoder().epochs()};
}

std::string sample(const std::string &name) { return std::string(ZENITRAX_RINEX_SAMPLES_DIR) + "/" + name; }

TEST(Hatanaka, DecodesEachSamplePairToItsPlainTwin) {
  struct Pair {
    const char *compressed;
    const char *plain;
  };
  const Pair pairs[] = {
      {"ACOR00ESP_R_20213550000_01D_30S_MO.crx", "ACOR00ESP_R_20213550000_01D_30S_MO.rnx"},
      {"pdel0010.21d", "pdel0010.21o"},
      {"delf0010.21d", "delf0010.21o"},
  };
  for (const Pair &pair : pairs) {
    SCOPED_TRACE(pair.compressed);
    const std::string compressed = testsupport::readtext(sample(pair.compressed));
    const std::string plain = testsupport::readtext(sample(pair.plain));
    if (compressed.empty() || plain.empty())
      GTEST_SKIP() << "samples folder " << ZENITRAX_RINEX_SAMPLES_DIR << " is absent: skipped";
    const Decoded decoded = decode(compressed);
    EXPECT_TRUE(decoded.result.ok) << decoded.result.message;
    ASSERT_EQ(decoded.text.size(), plain.size());
    EXPECT_TRUE(decoded.text == plain);
  }
}

} // namespace
} // namespace zenitrax
