#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/signals/gnsssignals.h"
#include "core/signals/systemtable.h"

namespace zenitrax {
namespace {

std::string rowname(const SystemRow &row) { return std::string(row.name); }

// A new row is read through the same lookups as the old ones: each of its
// talkers and both ends of each of its ranges must come back to it, and the
// numbers just outside a range must not.
TEST(SystemTable, EveryTalkerAndNumberRangeMapsBackToItsRow) {
  for (const SystemRow &row : kSystems) {
    SCOPED_TRACE(rowname(row));
    for (const std::string_view talker : row.talkers) {
      if (talker.empty()) continue;
      SCOPED_TRACE(std::string(talker));
      EXPECT_EQ(satelliteidentity(talker, 5).system, row.system);
    }
    for (const NumberRange &range : row.ranges) {
      if (range.high < range.low) continue;
      for (const int number : {range.low, range.high}) {
        SCOPED_TRACE(number);
        const SatelliteIdentity combined = satelliteidentity(kCombinedTalker, number);
        EXPECT_EQ(combined.system, row.system);
        EXPECT_EQ(combined.number, number - range.offset);
        const SatelliteIdentity gps = satelliteidentity("GP", number);
        EXPECT_EQ(gps.system, range.gpstalker ? row.system : GnssSystem::gps);
      }
      for (const int outside : {range.low - 1, range.high + 1}) {
        SCOPED_TRACE(outside);
        const SatelliteIdentity identity = satelliteidentity(kCombinedTalker, outside);
        EXPECT_FALSE(identity.system == row.system && identity.number == outside - range.offset);
      }
    }
  }
}

// What the lookups cannot see: two rows claiming one talker, number, letter
// or stored ID would each lose to the first; a stored ID outside 1..14 would
// collide with the combined layer or the unknown talkers in survey files.
TEST(SystemTable, NoTwoRowsClaimTheSameTalkerNumberOrName) {
  std::set<std::string_view> names, talkers;
  std::set<char> letters;
  std::set<int> ids;
  for (const SystemRow &row : kSystems) {
    SCOPED_TRACE(rowname(row));
    const int id = static_cast<int>(row.system);
    EXPECT_GE(id, 1);
    EXPECT_LE(id, 14);
    EXPECT_TRUE(ids.insert(id).second);
    EXPECT_TRUE(names.insert(row.name).second);
    EXPECT_EQ(row.name.find('\''), std::string_view::npos); // survey files spell it in SQL text
    EXPECT_TRUE(letters.insert(row.letter).second);
    for (const std::string_view talker : row.talkers) {
      if (talker.empty()) continue;
      EXPECT_EQ(talker.size(), 2u) << talker;
      EXPECT_NE(talker, kCombinedTalker);
      EXPECT_TRUE(talkers.insert(talker).second) << talker;
    }
    for (const SystemRow &other : kSystems)
      for (const NumberRange &a : row.ranges)
        for (const NumberRange &b : other.ranges) {
          if (&a == &b || a.high < a.low || b.high < b.low) continue;
          EXPECT_TRUE(a.high < b.low || b.high < a.low)
              << a.low << "-" << a.high << " and " << other.name << " " << b.low << "-" << b.high;
        }
  }
}

} // namespace
} // namespace zenitrax
