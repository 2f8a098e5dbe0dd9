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
  explicit RinexObservationDecoder(bool compact) : compact_(compact), reader_(forward_) {}

  void take(std::string_view bytes, SurveyInput &survey) override {
    if (stopped_) return;
    forward_.bind(survey);
    survey_ = &survey;
    lines_.take(bytes, *this);
  }
  void finish(SurveyInput &survey) override {
    if (stopped_) return;
    forward_.bind(survey);
    survey_ = &survey;
    lines_.finish(*this);
    if (!stopped_) {
      reader_.finish();
      if (reader_.failed()) stop(reader_.error());
    }
  }

private:
  // A line of the file as it arrived.
  void line(std::string_view text) override {
    if (stopped_) return;
    if (compact_) {
      hatanaka_.line(text, plain_);
      if (hatanaka_.failed()) stop(hatanaka_.error());
    } else {
      plain_.line(text);
    }
  }

  void stop(const std::string &why) {
    stopped_ = true;
    survey_->stationproblem(why);
  }

  // A line of plain RINEX, to the reader.
  class PlainLines final : public LineSink {
  public:
    explicit PlainLines(RinexObservationDecoder &owner) : owner_(owner) {}
    void line(std::string_view text) override {
      if (owner_.stopped_) return;
      owner_.reader_.line(text);
      if (owner_.reader_.failed()) owner_.stop(owner_.reader_.error());
    }

  private:
    RinexObservationDecoder &owner_;
  };

  bool compact_;
  bool stopped_ = false;
  SurveyInput *survey_ = nullptr;
  StationForward forward_;
  ObservationReader reader_;
  HatanakaDecoder hatanaka_;
  PlainLines plain_{*this};
  LineSplitter lines_;
};

class GzipDecoder final : public Decoder {
public:
  void take(std::string_view bytes, SurveyInput &survey) override {
    if (stopped_) return;
    const bool ok = inflater_.take(bytes, [&](std::string_view inflated) { inner_.take(inflated, survey); });
    if (!ok) stop(survey);
  }
  void finish(SurveyInput &survey) override {
    if (!stopped_ && !inflater_.finish()) stop(survey);
    inner_.finish(survey);
  }

private:
  void stop(SurveyInput &survey) {
    stopped_ = true;
    survey.stationproblem(inflater_.error());
  }

  GzipInflater inflater_;
  InputDoor inner_;
  bool stopped_ = false;
};

} // namespace

int recognisesrinexobservations(std::string_view first) { return looksobservation(first) ? 3 : 0; }
std::unique_ptr<Decoder> makerinexobservationdecoder() { return std::make_unique<RinexObservationDecoder>(false); }

int recognisescompactrinex(std::string_view first) { return lookshatanaka(first) ? 3 : 0; }
std::unique_ptr<Decoder> makecompactrinexdecoder() { return std::make_unique<RinexObservationDecoder>(true); }

int recognisesgzip(std::string_view first) { return looksgzip(first) ? 3 : 0; }
std::unique_ptr<Decoder> makegzipdecoder() { return std::make_unique<GzipDecoder>(); }

} // namespace zenitrax
