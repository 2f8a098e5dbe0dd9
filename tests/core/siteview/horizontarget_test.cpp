/*
 * Checks how a typed path and the format picked in a filter are resolved together into one export
 * format and one final path. Each table row goes through horizontarget once, and both results are
 * compared.
 */
#include <gtest/gtest.h>

#include "core/siteview/horizontarget.h"

namespace zenitrax {
namespace {

TEST(HorizonTarget, TheFilterAndTheTypedNameTogether) {
  struct Row {
    const char *typed;
    HorizonFormat chosen;
    HorizonFormat format;
    const char *path;
  };
  using F = HorizonFormat;
  // An extension that is recognised stays exactly as typed, so roof.CSV gets no second ending.
  // Where a name settles no format, the filter decides and its ending is appended. A trailing
  // slash works like an extension and picks stellarium even over the hpts filter.
  const Row rows[] = {
      {"/s/roof", F::csv, F::csv, "/s/roof.csv"},
      {"/s/roof.CSV", F::csv, F::csv, "/s/roof.CSV"},
      {"/s/roof.geojson", F::csv, F::geojson, "/s/roof.geojson"}, // the extension overrides the filter
      {"/s/mount.hrz", F::apcc, F::apcc, "/s/mount.hrz"},         // ".hrz" of the filter's own format
      {"/s/mount", F::apcc, F::apcc, "/s/mount.hrz"},
      {"/s/imaging.hrz", F::csv, F::hrz, "/s/imaging.hrz"}, // ".hrz" alone: the imaging list
      {"/s/mask.txt", F::rtklib, F::rtklib, "/s/mask.txt"},
      {"/s/mask", F::rtklib, F::rtklib, "/s/mask.txt"},
      {"/s/notes.txt", F::csv, F::csv, "/s/notes.txt.csv"}, // ".txt" names no format alone
      {"/s/roof", F::stellarium, F::stellarium, "/s/roof/"},
      {"/s/roof/", F::hpts, F::stellarium, "/s/roof/"},
      {"/s/points", F::hpts, F::hpts, "/s/points.hpts"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.typed);
    const HorizonTarget target = horizontarget(row.typed, row.chosen);
    EXPECT_EQ(target.format, row.format);
    EXPECT_EQ(target.path, row.path);
  }
}

} // namespace
} // namespace zenitrax
