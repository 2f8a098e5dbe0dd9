#pragma once
// The survey: the one object the window, every command and the products hold.
// It owns the GPS-only grids, the signal-aware survey beside them, the
// sentence framing and the thread that may read the signals; it takes what
// the input door's decoders hand on, and every site fact is asked of it
// (see sitefacts.h) rather than worked out again by a front end.

#include <memory>
#include <string>
#include <string_view>

#include "core/input/inputdoor.h"
#include "core/input/surveyinput.h"
#include "core/nmea/dispatch.h"
#include "core/nmea/framing.h"
#include "core/signals/signalsurvey.h"
#include "core/sky/skystate.h"
#include "core/survey/sitefacts.h"
#include "core/survey/stationintake.h"

namespace zenitrax {

class SurveySink;
class ThreadedSurveySink;

// How the signal-aware survey takes the sentences the grids took.
enum class SignalIntake {
  none,     // the grids alone: a plain replay does without the signals
  direct,   // on the thread that reads, sentence by sentence (the window, record)
  threaded, // on a thread of its own: a long replay reads both on two cores
};

class Survey final : public SurveyInput {
public:
  explicit Survey(SignalIntake intake = SignalIntake::direct, LogSink *log = nullptr);
  ~Survey() override; // drains the signal thread, if any
  Survey(const Survey &) = delete;
  Survey &operator=(const Survey &) = delete;

  // The accepted sentences go to this log from now on; nullptr: no log.
  void setlog(LogSink *log) { stream_.setlog(log); }

  // One tick's (or one chunk's) bytes of any source, as cut: they go
  // through the input door to the decoder their format calls for.
  void take(std::string_view bytes) { door_.take(bytes, *this); }
  // The end of a stream: what its decoder holds (an unfinished last
  // sentence) counts now, and what comes next (a reopened source) starts
  // afresh, choosing its decoder again.
  void endofstream() { door_.finish(*this); }
  // The end of the run: the end of the stream, and the signals complete.
  void finish();

  // What the decoders hand on (SurveyInput).
  void nmeatext(std::string_view text) override { stream_.tick(*sky_, text); }
  void endofinput() override { stream_.finish(*sky_); }
  void stationheader(const StationHeader &header) override;
  void stationepoch(const StationHeader &header, const ObservationEpoch &epoch) override;
  void stationproblem(std::string_view message) override;

  // How station files are read from now on: their orbits, the position
  // they are seen from, where their observations are exported.
  void setstation(const StationSettings &settings) { station_.settings = settings; }
  // What the station files read so far said, and the first problem met.
  const StationIntake &station() const { return station_; }
  // What a survey file kept of the station files read before: their header,
  // position, counts and the figures of each day (their mask with them).
  // Arcs open then ended at that save; files read from now on add to the
  // days they fall on.
  void restorestation(const StationIntake &stored);
  // Ends every open arc of the station figures, as settle() does, for a
  // save that comes before it: a survey file keeps figures, not arcs.
  void settlestationfigures() { settlestation(station_); }
  // Blocks until the signal-aware survey holds every sentence handed over;
  // call before reading signalsurvey() of a threaded intake.
  void drain();

  SkyState &sky() { return *sky_; }
  const SkyState &sky() const { return *sky_; }
  SignalSurvey &signalsurvey() { return *signals_; }
  const SignalSurvey &signalsurvey() const { return *signals_; }
  const StreamCounters &counters() const { return stream_.counters(); }
  // The unfinished sentence waiting for the next "$".
  const std::string &restbuffer() const { return stream_.restbuffer(); }

  // Closes the epoch under way in place, at the end of a run whose signals
  // are not read again (a copy of every layer costs more than all the
  // products together). The survey file keeps the open epoch: save first.
  void settle();

  // What the site products read: the grids and, when signals were read or
  // loaded (withsignals), the signal-aware survey. Settle first.
  SurveyView view(bool withsignals) const {
    return {*sky_, withsignals ? signals_.get() : nullptr, station_.counts.headers > 0 ? &station_ : nullptr};
  }

private:
  std::unique_ptr<SkyState> sky_;
  std::unique_ptr<SignalSurvey> signals_;
  std::unique_ptr<SurveySink> direct_;
  std::unique_ptr<ThreadedSurveySink> threaded_;
  SentenceStream stream_;
  StationIntake station_;
  InputDoor door_;
};

} // namespace zenitrax
