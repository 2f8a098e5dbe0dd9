#pragma once
// Compact RINEX (Hatanaka compression) back to plain RINEX observations, one
// line at a time. Version 1.0 carries RINEX 2 files, version 3.0 RINEX 3
// and 4. The plain lines come out byte for byte as the station wrote them
// before compression: observation fields F14.3 with their two flags, RINEX 2
// records wrapped at five values and twelve satellites, trailing blanks cut.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/io/result.h"
#include "core/station/linesink.h"

namespace zenitrax {

// Whether the bytes begin as a Compact RINEX file: "CRINEX VERS   / TYPE" in
// the label columns of the first line. Needs the first line whole (at most
// 80 bytes and its end).
bool lookshatanaka(std::string_view firstbytes);

class HatanakaDecoder {
public:
  HatanakaDecoder();

  // Takes the next line of the compressed file (without its end) and hands
  // on the plain lines it stands for. After a damaged line nothing more is
  // handed on; what was handed on before is sound.
  void line(std::string_view crxline, LineSink &out);
  // The end of the file: one that ends inside its header or an epoch is
  // told as cut short.
  void finish();
  // The end of the file came inside a line (no line end after it): that
  // line is told as cut short instead of being decoded.
  void cutline();

  bool failed() const { return !result_.ok; }
  // "line 1234: why" once failed; ok otherwise.
  const Result &result() const { return result_; }
  std::uint64_t lines() const { return lineno_; }
  // Whole epochs handed on (observation epochs and special events).
  std::uint64_t epochs() const { return epochs_; }

private:
  // One observation type's differences. u[0] is the value, u[k] its latest
  // k-th difference; order grows from 0 to the arc's order as the arc ages.
  struct Arc {
    std::int64_t u[10] = {};
    std::int8_t order = -1; // -1: no value (the observation is blank)
    std::int8_t limit = 0;  // the order the arc was started with
  };

  enum class Stage : std::uint8_t { versionline, programline, header, epochline, clockline, satellites, eventlines };

  struct Satellite {
    std::vector<Arc> arcs;
    std::string flags;      // two characters per type: loss of lock, strength
    std::uint64_t seen = 0; // the data epoch (1-based) it last appeared in
  };

  void fail(std::string why);
  void headerline(std::string_view text, LineSink &out);
  void typesline(std::string_view text);
  void epochline(std::string_view text, LineSink &out);
  void clockline(std::string_view text, LineSink &out);
  void satelliteline(std::string_view text, LineSink &out);
  void eventline(std::string_view text, LineSink &out);
  void writeepoch(LineSink &out);
  bool parsearcfield(std::string_view field, Arc &arc);
  Satellite *satellitefor(std::string_view name);

  Result result_;
  Stage stage_ = Stage::versionline;
  std::uint64_t lineno_ = 0;
  std::uint64_t epochs_ = 0;
  std::uint64_t dataepochs_ = 0;
  int crxversion_ = 0;                         // 1 or 3
  int rinexversion_ = 0;                       // 2, 3 or 4
  std::array<std::uint16_t, 128> typecount_{}; // observation types by system letter (RINEX 2: every letter)
  std::uint16_t rinex2types_ = 0;

  std::string epoch_;   // the last observation epoch line, the base of the next difference
  std::string scratch_; // an epoch line being rebuilt
  std::string out_;     // a plain line being written
  Arc clock_;
  bool clockgiven_ = false;
  std::size_t satcount_ = 0; // satellites of the current epoch
  std::size_t satnext_ = 0;  // the next one's data line
  std::size_t eventleft_ = 0;

  std::vector<std::int32_t> slot_; // satellite name -> index into satellites_, -1 when unseen
  std::vector<Satellite> satellites_;
};

// A Compact RINEX file as bytes, cut anywhere: lines for the decoder, and
// the end of the file told apart from the end of a line.
class HatanakaStream {
public:
  void take(std::string_view bytes, LineSink &out);
  // The end of the file; see HatanakaDecoder::finish and cutline.
  void finish();
  const HatanakaDecoder &decoder() const { return decoder_; }

private:
  struct Feed final : LineSink {
    HatanakaDecoder *decoder = nullptr;
    LineSink *out = nullptr;
    void line(std::string_view text) override { decoder->line(text, *out); }
  };

  HatanakaDecoder decoder_;
  LineSplitter splitter_;
  char last_ = '\n';
};

} // namespace zenitrax
