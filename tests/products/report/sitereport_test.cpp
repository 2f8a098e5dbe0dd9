#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "core/horizon/horizonestimate.h"
#include "core/horizon/horizonsummary.h"
#include "products/png/pngfile.h"
#include "products/report/base64.h"
#include "products/report/htmltext.h"
#include "products/report/sitereport.h"
#include "support/simulatedsurvey.h"

namespace zenitrax {
namespace {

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
  EXPECT_EQ(htmltext("N48\xB0 07.0' <a & \"b\">"), "N48\xC2\xB0 07.0' &lt;a &amp; &quot;b&quot;&gt;");
  EXPECT_EQ(htmltext(std::string("a\x01z", 3)), "a z");
}

using Visit = std::function<void(xmlNode *)>;
void walk(xmlNode *node, const Visit &visit) {
  for (; node != nullptr; node = node->next) {
    if (node->type == XML_ELEMENT_NODE) visit(node);
    walk(node->children, visit);
  }
}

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
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc{nullptr, xmlFreeDoc};
  std::string errors;
};

// The report is written so that a strict XML parser reads it too: every
// element closed, every attribute quoted, no entity but the XML five.
Document parse(const std::string &html) {
  Document document;
  xmlResetLastError();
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
  inputs.source = "six hours <simulated>";
  insert(inputs.systems, Constellation::gps);
  inputs.timespan = StreamTally::TimeSpan{"000000", "055959", 21599.0};
  const std::string html = sitereporthtml(*sky, inputs);

  const Document document = parse(html);
  ASSERT_NE(document.doc, nullptr) << document.errors;
  EXPECT_EQ(document.errors, "");
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>"));
  const Contents contents = contentsof(document.doc.get());
  EXPECT_EQ(contents.scripts, 0);
  EXPECT_TRUE(contents.links.empty()) << contents.links.front();
  // Coverage, skyline, completed skyline, projection: twice their size.
  const std::vector<std::pair<int, int>> expected = {{720, 182}, {720, 182}, {720, 182}, {400, 400}};
  EXPECT_EQ(contents.pictures, expected);
  EXPECT_EQ(contents.svgimages, 1);
  EXPECT_GE(contents.polylines, 1);
  EXPECT_EQ(contents.verdict, verdicttext(summarisehorizon(estimatehorizon(*sky))));
  EXPECT_NE(html.find("six hours &lt;simulated&gt;"), std::string::npos);
  EXPECT_NE(html.find("00:00:00 to 05:59:59 UTC"), std::string::npos);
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

} // namespace
} // namespace zenitrax
