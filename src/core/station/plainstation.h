#pragma once
// A station file's bytes as the plain RINEX they stand for, whatever the file
// arrived as: gzip, Compact RINEX, both, or plain already. Told by content,
// never by name; read as a stream in bounded pieces.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/gzip/gzipinflater.h"
#include "core/io/bytesink.h"
#include "core/io/result.h"
#include "core/station/hatanaka.h"

namespace zenitrax {

class PlainStationBytes {
public:
  // Takes the file's next bytes, cut anywhere; hands on plain bytes.
  void take(std::string_view filebytes, ByteSink &out);
  // The end of the file: hands on what is held and tells a file cut short.
  void finish(ByteSink &out);

  // The first damage ("byte N: ..." in gzip data, "line N: ..." in Compact
  // RINEX); what was handed on before it is sound.
  const Result &result() const { return result_; }
  bool failed() const { return !result_.ok; }
  // What the file was, once its first bytes have been seen.
  bool gzip() const { return gzip_.value_or(false); }
  bool hatanaka() const { return hatanaka_.value_or(false); }
  // Whether the content's first line has come (and hatanaka() says what it is).
  bool known() const { return hatanaka_.has_value(); }
  std::uint64_t plainbytes() const { return plainbytes_; }

private:
  // The plain lines of the decoder, gathered into pieces for out.
  struct Lines final : LineSink {
    std::string pending;
    ByteSink *out = nullptr;
    std::uint64_t *count = nullptr;
    void line(std::string_view text) override;
    void flush();
  };
  // What gzip inflates goes on to the content stage.
  struct Inflated final : ByteSink {
    PlainStationBytes *owner = nullptr;
    ByteSink *out = nullptr;
    void bytes(std::string_view chunk) override { owner->content(chunk, *out); }
  };

  void content(std::string_view bytes, ByteSink &out);
  void startcontent(ByteSink &out);
  void plain(std::string_view bytes, ByteSink &out);
  void takefailure();

  std::optional<bool> gzip_;
  std::optional<bool> hatanaka_;
  std::string rawhead_;     // the first bytes, until gzip or not is known
  std::string contenthead_; // the first line, until Compact RINEX or not is known
  GzipInflater inflater_;
  HatanakaStream stream_;
  Lines lines_;
  Result result_;
  std::uint64_t plainbytes_ = 0;
};

} // namespace zenitrax
