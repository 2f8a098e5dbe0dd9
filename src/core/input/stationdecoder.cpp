/*
 * Decodes station files in layers. The gzip decoder inflates into an inner InputDoor, which picks
 * a decoder for the content, so a compressed file then takes the same path as a plain one. The
 * observation decoder cuts its bytes into lines, through the Hatanaka stage when compact, and
 * feeds them to the reader, whose headers and epochs go on to the survey. A failure sets stopped_,
 * after which further bytes are ignored.
 */
#include "core/input/stationdecoder.h"

#include <string>

#include "core/gzip/gzipinflater.h"
#include "core/input/inputdoor.h"
#include "core/station/hatanaka.h"
#include "core/station/linesink.h"
#include "core/station/observationreader.h"

namespace zenitrax {
namespace {

// Hands the reader's header and epochs to the survey; the first problem
// stops the file, what came before it stands.
class StationForward final : public StationSink {
public:
  void bind(SurveyInput &survey) { survey_ = &survey; }
  void stationheader(const StationHeader &header) override { survey_->stationheader(header); }
  void stationepoch(const StationHeader &header, const ObservationEpoch &epoch) override {
    survey_->stationepoch(header, epoch);
  }

private:
  SurveyInput *survey_ = nullptr;
};

class RinexObservationDecoder final : public Decoder, private LineSink {
public:
  explicit RinexObservationDecoder(bool compact) : compact_(compact), reader_(forward_) {
    if (compact_) reader_.markcompact();
  }

  void take(std::string_view bytes, SurveyInput &survey) override {
    if (stopped_) return;
    bind(survey);
    if (compact_) {
      hatanaka_.take(bytes, *this);
      if (hatanaka_.decoder().failed()) stop(hatanaka_.decoder().result().message);
    } else {
      lines_.take(bytes, *this);
    }
  }
  void finish(SurveyInput &survey) override {
    if (stopped_) return;
    bind(survey);
    if (compact_) {
      hatanaka_.finish();
      if (hatanaka_.decoder().failed()) return stop(hatanaka_.decoder().result().message);
    } else {
      lines_.finish(*this);
    }
    if (stopped_) return;
    reader_.finish();
    if (reader_.failed()) stop(reader_.error());
  }

private:
  void bind(SurveyInput &survey) {
    forward_.bind(survey);
    survey_ = &survey;
  }

  // A plain line, to the reader.
  void line(std::string_view text) override {
    // One chunk can hold many lines, so calls may still come after a line has stopped the file.
    if (stopped_) return;
    reader_.line(text);
    if (reader_.failed()) stop(reader_.error());
  }

  void stop(const std::string &why) {
    // Only the first reason is reported: within one take, line() may stop on a reader error before
    // the Hatanaka check calls again.
    if (stopped_) return;
    stopped_ = true;
    survey_->stationproblem(why);
  }

  bool compact_;
  bool stopped_ = false;
  SurveyInput *survey_ = nullptr;
  StationForward forward_;
  // Declared after forward_, which must be constructed before it is handed to the reader.
  ObservationReader reader_;
  HatanakaStream hatanaka_;
  LineSplitter lines_;
};

class GzipDecoder final : public Decoder, private ByteSink {
public:
  void take(std::string_view compressed, SurveyInput &survey) override {
    if (stopped_) return;
    survey_ = &survey;
    inflater_.take(compressed, *this);
    if (inflater_.failed()) stop(survey);
  }
  void finish(SurveyInput &survey) override {
    survey_ = &survey;
    if (!stopped_) {
      inflater_.finish();
      if (inflater_.failed()) stop(survey);
    }
    // Runs even after a failed inflation, so that the inner decoder still hands on what it holds
    // from the bytes inflated before.
    inner_.finish(survey);
  }

private:
  // Called while the inflater works; take sets survey_ first because this callback has no survey
  // argument.
  void bytes(std::string_view inflated) override { inner_.take(inflated, *survey_); }

  void stop(SurveyInput &survey) {
    stopped_ = true;
    survey.stationproblem(inflater_.result().message);
  }

  GzipInflater inflater_;
  InputDoor inner_;
  SurveyInput *survey_ = nullptr;
  bool stopped_ = false;
};

} // namespace

// A match scores 3 because a plain text header also scores 1 or 2 as NMEA and would otherwise go
// there.
int recognisesrinexobservations(std::string_view first) { return looksobservation(first) ? 3 : 0; }
std::unique_ptr<Decoder> makerinexobservationdecoder() { return std::make_unique<RinexObservationDecoder>(false); }

int recognisescompactrinex(std::string_view first) { return lookshatanaka(first) ? 3 : 0; }
std::unique_ptr<Decoder> makecompactrinexdecoder() { return std::make_unique<RinexObservationDecoder>(true); }

int recognisesgzip(std::string_view first) { return looksgzip(first) ? 3 : 0; }
std::unique_ptr<Decoder> makegzipdecoder() { return std::make_unique<GzipDecoder>(); }

} // namespace zenitrax
