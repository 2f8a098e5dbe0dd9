/*
 * Builds site reports as HTML strings, parses them with libxml2 and checks what a reader would
 * find: pictures, chart lines, links, verdict and escaped text. The surveys are a simulation, an
 * empty sky state, or NMEA streams written here and fed through the sentence framing into the sky
 * grids and the signal survey. parse() gives a document that owns its node tree, and contentsof()
 * walks that tree once and decodes the inline PNGs. The station quality figures are filled in by
 * hand, so that the expected table cells can be worked out from them.
 */
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "core/horizon/horizonestimate.h"
#include "core/horizon/horizonsummary.h"
#include "core/nmea/framing.h"
#include "core/signals/signalreading.h"
#include "core/signals/signalsinks.h"
#include "core/survey/stationintake.h"
#include "products/png/pngfile.h"
#include "products/report/base64.h"
#include "products/report/htmltext.h"
#include "products/report/sitereport.h"
#include "support/sentencetext.h"
#include "support/simulatedsurvey.h"
#include "version.h"

namespace zenitrax {
namespace {

// Each digit adds six bits to group, and a byte is given out as soon as eight are waiting. For
// "Zm8=" the digits are 25, 38 and 60: after two of them group is 1638 with 12 bits, and 1638 >> 4
// is 102, the letter f; the third leaves 10 bits, and the low byte of 104892 >> 2 is 111, the
// letter o. Bits already used may stay in the upper part of group, as the cast to a byte drops
// them.
std::vector<std::uint8_t> unbase64(std::string_view text) {
  std::vector<std::uint8_t> out;
  std::uint32_t group = 0;
  int bits = 0;
  for (const char c : text) {
    if (c == '=') break;
    const auto digit = std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/").find(c);
    EXPECT_NE(digit, std::string_view::npos) << "not a base64 digit: " << c;
    group = group << 6 | static_cast<std::uint32_t>(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(group >> bits));
    }
  }
  return out;
}

TEST(Base64, KnownVectors) {
  const struct {
    const char *plain, *encoded;
  } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"}};
  for (const auto &c : cases) {
    const std::string plain = c.plain;
    EXPECT_EQ(base64({plain.begin(), plain.end()}), c.encoded) << c.plain;
  }
}

TEST(HtmlText, EscapesAndTurnsSurveyTextIntoUtf8) {
  // The input byte B0 is the Latin-1 degree sign and comes out as the two UTF-8 bytes C2 B0; the
  // apostrophe stays as it is.
  EXPECT_EQ(htmltext("N48\xB0 07.0' <a & \"b\">"), "N48\xC2\xB0 07.0' &lt;a &amp; &quot;b&quot;&gt;");
  // XML 1.0 does not allow the control character 01 even as a character reference, so escaping
  // could not keep it; it becomes a space.
  EXPECT_EQ(htmltext(std::string("a\x01z", 3)), "a z");
}

using Visit = std::function<void(xmlNode *)>;
// Visits elements in document order: an element first, then its children by recursion, then its
// next sibling by the loop. The list of pictures in Contents relies on that order. A null node is
// an empty list, so a leaf needs no test of its own.
void walk(xmlNode *node, const Visit &visit) {
  for (; node != nullptr; node = node->next) {
    if (node->type == XML_ELEMENT_NODE) visit(node);
    walk(node->children, visit);
  }
}

// A missing attribute and an empty one both give an empty string. xmlGetProp returns a copy that
// the caller must release with xmlFree, and it ignores namespaces, so asking for href finds
// xlink:href too.
std::string attribute(xmlNode *node, const char *name) {
  xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
  if (value == nullptr) return {};
  std::string text = reinterpret_cast<const char *>(value);
  xmlFree(value);
  return text;
}

std::string textof(xmlNode *node) {
  xmlChar *value = xmlNodeGetContent(node);
  std::string text = value != nullptr ? reinterpret_cast<const char *>(value) : "";
  xmlFree(value);
  return text;
}

struct Document {
  // Frees the whole tree when the Document goes, so node pointers taken from it must not outlive
  // it.
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc{nullptr, xmlFreeDoc};
  std::string errors;
};

// The report is written so that a strict XML parser reads it too: every
// element closed, every attribute quoted, no entity but the XML five.
Document parse(const std::string &html) {
  Document document;
  // libxml2 keeps its last error until it is reset; without this, an error of an earlier parse
  // would be reported for this document.
  xmlResetLastError();
  // Without the recover option, text that is not well formed gives a null document, which the
  // tests' ASSERT_NE on doc catches. XML_PARSE_NONET keeps the parser from fetching anything over
  // the network.
  document.doc.reset(xmlReadMemory(html.data(), static_cast<int>(html.size()), "report.html", "UTF-8",
                                   XML_PARSE_NONET | XML_PARSE_NOWARNING));
  if (const xmlError *error = xmlGetLastError(); error != nullptr && error->message != nullptr)
    document.errors = error->message;
  return document;
}

struct Contents {
  std::vector<std::pair<int, int>> pictures; // PNG sizes of the <img> elements, in order
  int svgimages = 0;                         // pictures inside the chart
  int polylines = 0;
  std::string verdict;
  std::vector<std::string> links; // every src and href that is not inline
  int scripts = 0;
};

Contents contentsof(xmlDoc *doc) {
  Contents contents;
  walk(xmlDocGetRootElement(doc), [&](xmlNode *node) {
    const std::string name = reinterpret_cast<const char *>(node->name);
    if (name == "script") ++contents.scripts;
    if (name == "polyline") ++contents.polylines;
    if (name == "p" && attribute(node, "class") == "verdict") contents.verdict = textof(node);
    for (const char *link : {"src", "href"}) {
      const std::string value = attribute(node, link);
      if (value.empty()) continue;
      constexpr std::string_view kPng = "data:image/png;base64,";
      // A src or href without this prefix, even a fragment such as #top, goes to the links, so an
      // empty list shows that the report refers to nothing but its inline pictures.
      if (!value.starts_with(kPng)) {
        contents.links.push_back(value);
        continue;
      }
      const ValueResult<BgrImage> png = decodepng(unbase64(std::string_view(value).substr(kPng.size())));
      EXPECT_TRUE(png.ok) << png.message;
      if (name == "img") contents.pictures.emplace_back(png.value.width(), png.value.height());
      if (name == "image") ++contents.svgimages;
    }
  });
  return contents;
}

TEST(SiteReport, SelfContainedDocumentWithEveryPicture) {
  const auto sky = testsupport::simulatedsurvey({.hours = 6.0});
  SiteReportInputs inputs;
  // The path has a folder, a space and angle brackets, so that both the cut to the bare name and
  // the escaping show. The dash is expected to appear as "standard input".
  inputs.inputs = {"/home/surveyor/logs/six hours <simulated>.nmea", "-"};
  const std::string html = sitereporthtml(*sky, inputs);

  const Document document = parse(html);
  ASSERT_NE(document.doc, nullptr) << document.errors;
  EXPECT_EQ(document.errors, "");
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>"));
  const Contents contents = contentsof(document.doc.get());
  EXPECT_EQ(contents.scripts, 0);
  // GoogleTest evaluates the streamed message only when the check fails, so front() is not called
  // on an empty vector.
  EXPECT_TRUE(contents.links.empty()) << contents.links.front();
  // Coverage, skyline, completed skyline, projection: twice their size.
  const std::vector<std::pair<int, int>> expected = {{720, 182}, {720, 182}, {720, 182}, {400, 400}};
  EXPECT_EQ(contents.pictures, expected);
  EXPECT_EQ(contents.svgimages, 1);
  EXPECT_GE(contents.polylines, 1);
  EXPECT_EQ(contents.verdict, verdicttext(summarisehorizon(estimatehorizon(*sky))));
  // Inputs by name only: no folder of the surveyor's machine.
  EXPECT_NE(html.find("six hours &lt;simulated&gt;.nmea, standard input"), std::string::npos);
  EXPECT_EQ(html.find("/home/surveyor"), std::string::npos);
  EXPECT_NE(html.find("N48\xC2\xB0 07."), std::string::npos); // the position, as UTF-8
}

TEST(SiteReport, AnEmptySurveyStillGivesAValidDocument) {
  const auto sky = std::make_unique<SkyState>();
  const std::string html = sitereporthtml(*sky, {});
  const Document document = parse(html);
  ASSERT_NE(document.doc, nullptr) << document.errors;
  const Contents contents = contentsof(document.doc.get());
  EXPECT_EQ(contents.pictures.size(), 2u); // coverage and skyline; nothing to complete
  EXPECT_EQ(contents.svgimages, 0);
  EXPECT_NE(html.find("could not be completed"), std::string::npos);
  EXPECT_NE(html.find("unknown: the survey holds no position"), std::string::npos);
  EXPECT_EQ(contents.verdict, "Not enough signal reports yet to tell where the sky is blocked.");
}

struct StreamSurvey {
  std::unique_ptr<SkyState> sky = std::make_unique<SkyState>();
  std::unique_ptr<SignalSurvey> settled;
};

StreamSurvey surveyof(const std::string &stream) {
  StreamSurvey survey;
  auto signals = std::make_unique<SignalSurvey>();
  SurveySink sink(*signals);
  SentenceStream framing(nullptr, sink);
  framing.tick(*survey.sky, stream);
  // The stream has to be finished before the settled survey is made: that is an object of its own,
  // and what reached signals later would not be in it.
  framing.finish(*survey.sky);
  survey.settled = std::make_unique<SignalSurvey>(settledsurvey(*signals));
  return survey;
}

// A dual-band receiver at one place for 20 s, or driving north at 20 m/s
// for 200 s, with one GGA whose time is wrong after 10 s.
std::string shortstream(bool driving) {
  using testsupport::sentence;
  std::string stream;
  for (int second = 0; second < (driving ? 200 : 20); ++second) {
    char time[16], latitude[24];
    std::snprintf(time, sizeof time, "12%02d%02d.00", second / 60, second % 60);
    // The latitude is written as degrees and minutes, ddmm.mmmm. A step of 0.0108 minutes, at
    // about 1852 m a minute, is 20 m, which agrees with the 38.9 knots in the RMC sentence. After
    // 199 steps the value is 4809.1872, so the minutes stay below 60 and need no carry into the
    // degrees.
    std::snprintf(latitude, sizeof latitude, "%09.4f", 4807.038 + (driving ? second * 0.0108 : 0.0));
    stream += sentence(std::string("GNRMC,") + time + ",A," + latitude + ",N,01131.0000,E," +
                       (driving ? "38.9" : "0.0") + ",,010324,,,A,V");
    // The last field is the signal number, so the same two satellites are reported on two bands
    // and must still count as two. Satellite 07 has a strength on the second band only.
    stream += sentence("GPGSV,1,1,02,05,40,100,40,07,20,200,,1") + sentence("GPGSV,1,1,02,05,40,100,45,07,20,200,33,8");
    stream += sentence("GAGSV,1,1,01,05,60,050,38,7");
    stream += sentence(std::string("GNGGA,") + (second == 10 ? "235959.00" : time) + "," + latitude +
                       ",N,01131.0000,E,1,08,0.9,545.4,M,,M,,");
  }
  return stream;
}

TEST(SiteReport, SignalsBandsAndWhatTheSurveyorSays) {
  // Twenty epochs, seconds 0 to 19, span 19 s; that is the figure expected in the verdict and in
  // the time span.
  const StreamSurvey survey = surveyof(shortstream(false));
  SiteReportInputs inputs;
  inputs.inputs = {"/mnt/field/day1.nmea"};
  inputs.signals = survey.settled.get();
  inputs.sitename = "Roof <north>";
  inputs.operatorname = "A. Surveyor";
  inputs.antenna = "choke ring";
  inputs.notes = "windy & wet";
  const std::string html = sitereporthtml(*survey.sky, inputs);
  const Document document = parse(html);
  ASSERT_NE(document.doc, nullptr) << document.errors;
  const Contents contents = contentsof(document.doc.get());
  // Too short for a site survey, and said so; no completed sky picture.
  EXPECT_TRUE(contents.verdict.starts_with("Not enough yet: 19 s of receiver time")) << contents.verdict;
  EXPECT_EQ(contents.pictures.size(), 2u);
  // The time span skips the stray time: 19 s, not a day.
  EXPECT_NE(html.find(">19 s of receiver time<"), std::string::npos);
  EXPECT_NE(html.find("2024-03-01 12:00:00 UTC to 2024-03-01 12:00:19 UTC"), std::string::npos);
  for (const char *text : {"Roof &lt;north&gt;", "A. Surveyor", "choke ring", "windy &amp; wet", ">day1.nmea<",
                           "<td>L1 C/A</td>", "<td>L5-Q</td>", "<td>E1</td>", "GPS (2)", "Galileo (1)"})
    EXPECT_NE(html.find(text), std::string::npos) << text;
  EXPECT_NE(html.find("zenitrax-cli " ZENITRAX_VERSION), std::string::npos);
  EXPECT_EQ(html.find("/mnt/field"), std::string::npos);
}

// A station survey's figures as the intake keeps them: one day, GPS and
// Galileo, strengths written as flags, SBAS satellites without an orbit.
std::unique_ptr<StationIntake> stationday() {
  auto intake = std::make_unique<StationIntake>();
  StationHeader header;
  header.strengthflags = true;
  intake->header = header;
  intake->counts.withoutorbit[static_cast<std::size_t>(GnssSystem::sbas)] = 133;
  StationIntake::DayQuality day;
  QualityFigures &figures = day.quality.figures;
  // Hands out a reference into day, so the rows must be filled before day is moved into the intake
  // below. A system without a row throws, since there is nothing to refer to.
  const auto system = [&figures](GnssSystem which) -> SystemQuality & {
    for (SystemQuality &row : figures.systems)
      if (row.system == which) return row;
    throw std::logic_error("no such system");
  };
  SystemQuality &gps = system(GnssSystem::gps);
  gps.expected = 200, gps.observed = 190, gps.expectedabovemask = 150, gps.observedabovemask = 149;
  gps.satelliteepochs = 190, gps.phaseobservations = 180, gps.slips = 3, gps.losslockslips = 2;
  gps.geometryfreeslips = 1;
  SystemQuality &galileo = system(GnssSystem::galileo);
  // No counts above the mask are set for Galileo; the report is expected to show a dash there
  // instead of a percentage.
  galileo.expected = 50, galileo.observed = 50, galileo.satelliteepochs = 50, galileo.phaseobservations = 50;
  const auto band = [](GnssSystem which, char digit, double rms, int bin) {
    BandMultipath row;
    row.system = which;
    row.band = digit;
    row.arcs = 2;
    // A sum of squares and a count of points. For 0.41 this is 16.81 over 100 points, and the root
    // of 0.1681 gives back the 0.41 m expected in the table.
    row.abovemask = {rms * rms * 100.0, 100};
    // With bins of five degrees, bin 12 is the table's row from 60 to 65 degrees and bin 3 the row
    // from 15 to 20.
    row.elevationbins[static_cast<std::size_t>(bin)] = row.abovemask;
    row.sky.resize(kQualitySkyCells);
    row.sky[static_cast<std::size_t>(bin * kQualityAzimuthBins + 40)] = row.abovemask;
    return row;
  };
  // The bands are in order neither by system nor by digit, so the expected GPS MP1, GPS MP2,
  // Galileo MP5 has to come from the report's own ordering.
  figures.multipath = {band(GnssSystem::galileo, '5', 0.09, 12), band(GnssSystem::gps, '2', 0.52, 3),
                       band(GnssSystem::gps, '1', 0.41, 3)};
  figures.observedelevation = true;
  figures.lowestelevation = 3.3;
  figures.receivertype = "SEPT <X>";
  figures.receivernumber = "3079701";
  figures.antennatype = "ASH & CO";
  intake->days.push_back(std::move(day));
  return intake;
}

TEST(SiteReport, StationFilesAddTheirQualitySectionAndChangeNothingElse) {
  const StreamSurvey survey = surveyof(shortstream(false));
  SiteReportInputs inputs;
  inputs.signals = survey.settled.get();
  const std::string without = sitereporthtml(*survey.sky, inputs);
  const auto intake = stationday();
  inputs.station = intake.get();
  const std::string html = sitereporthtml(*survey.sky, inputs);

  const Document document = parse(html);
  ASSERT_NE(document.doc, nullptr) << document.errors;
  EXPECT_EQ(document.errors, "");
  // The multipath sky map after the pictures of the survey without it.
  std::vector<std::pair<int, int>> pictures = contentsof(parse(without).doc.get()).pictures;
  pictures.insert(pictures.begin(), {720, 182});
  EXPECT_EQ(contentsof(document.doc.get()).pictures, pictures);

  const std::size_t begin = html.find("<h2>Station quality</h2>");
  ASSERT_NE(begin, std::string::npos);
  const std::size_t end = html.find("<h2>", begin + 1);
  ASSERT_NE(end, std::string::npos);
  const std::string section = html.substr(begin, end - begin);
  // Cutting the section out has to give back the other report byte for byte, which also means that
  // the multipath picture must lie within the section.
  EXPECT_EQ(html.substr(0, begin) + html.substr(end), without);
  EXPECT_EQ(without.find("Station quality"), std::string::npos);

  // 190 of 200 is 95.0 %, 149 of 150 is 99.3 %, and 180 observations over 3 slips give 1 per 60.
  // Some literals are split after \x93 because a hex escape takes in every hex digit that follows
  // it, so the digits of 65 would become part of the escape.
  for (const char *text :
       {// observed/expected at 0 degrees and above the mask; a dash where none was expected
        "<td>GPS</td><td class=\"n\">190 of 200 (95.0\xC2\xA0%)</td><td class=\"n\">149 of 150 (99.3\xC2\xA0%)</td>",
        "<td>Galileo</td><td class=\"n\">50 of 50 (100.0\xC2\xA0%)</td><td class=\"n\">&#8211;</td>",
        // multipath per system and band, bands by digit
        "<td>GPS</td><td>MP1</td><td class=\"n\">0.41\xC2\xA0m</td><td class=\"n\">100</td><td class=\"n\">2</td>"
        "</tr>\n<tr><td>GPS</td><td>MP2</td><td class=\"n\">0.52\xC2\xA0m</td>",
        // by elevation: a column per system and band, rows with points from the top
        "<th>GPS MP1</th><th>GPS MP2</th><th>Galileo MP5</th>",
        "<tr><td>60\xE2\x80\x93"
        "65\xC2\xB0</td><td class=\"n\">&#8211;</td><td class=\"n\">&#8211;</td>"
        "<td class=\"n\">0.09\xC2\xA0m</td></tr>\n<tr><td>15\xE2\x80\x93"
        "20\xC2\xB0</td><td class=\"n\">0.41",
        // slips with the observations per slip and what found them
        "<td>GPS</td><td class=\"n\">3</td><td class=\"n\">180</td><td class=\"n\">1 per 60</td>"
        "<td class=\"n\">2</td><td class=\"n\">1</td><td class=\"n\">0</td><td class=\"n\">0</td>",
        "<td>Galileo</td><td class=\"n\">0</td><td class=\"n\">50</td><td class=\"n\">none</td>", ">3.3\xC2\xB0<",
        "SEPT &lt;X&gt;, number 3079701", "ASH &amp; CO",
        "<p>Orbits: SBAS 133 satellite epochs without an orbit (none in the navigation given)",
        "<p>Strengths: written as the 1-9 flag"})
    EXPECT_NE(section.find(text), std::string::npos) << text;
  EXPECT_EQ(section.find("<td>GLONASS</td>"), std::string::npos); // nothing expected of it
}

TEST(SiteReport, AMovingAntennaGetsNoHorizon) {
  // The fixes run north for 199 steps of 20 m, nearly 4 km, so no single horizon can belong to
  // them.
  const StreamSurvey survey = surveyof(shortstream(true));
  SiteReportInputs inputs;
  inputs.signals = survey.settled.get();
  const std::string html = sitereporthtml(*survey.sky, inputs);
  const Document document = parse(html);
  ASSERT_NE(document.doc, nullptr) << document.errors;
  const Contents contents = contentsof(document.doc.get());
  EXPECT_TRUE(contents.verdict.starts_with("The antenna moved during the survey: its position fixes lie up to"))
      << contents.verdict;
  EXPECT_EQ(contents.polylines, 0);
  EXPECT_NE(html.find("No horizon is drawn"), std::string::npos);
}

} // namespace
} // namespace zenitrax
