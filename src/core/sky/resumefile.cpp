/*
 * Turns a survey's SNR bounds and integer grids into one fixed-size byte image and back, and moves
 * that image to and from disk. Saving builds the image in memory and passes it to
 * writefileatomically. Loading vets the opened file's type and size, reads all of it into a buffer
 * and only then lets applyresumeimage change the SkyState, so a failed read leaves the survey as
 * it was. Little-endian hosts copy whole grids, others convert each cell, and both give the same
 * bytes.
 */
#include "core/sky/resumefile.h"

#include <bit>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/io/atomicwrite.h"
#include "core/io/littleendian.h"
#include "core/io/systemerror.h"

namespace zenitrax {
namespace {

// The file's integers are the grids' cells, 32 bits of two's complement each.
static_assert(sizeof(SkyGrid<std::int32_t>) == 4 * static_cast<std::size_t>(kCellCount));

LoadResult unreadable(std::string message) { return {{false, std::move(message)}, LoadOutcome::unreadable}; }

} // namespace

std::vector<std::uint8_t> buildresumeimage(const SkyState &sky) {
  std::vector<std::uint8_t> image;
  buildresumeimage(sky, image);
  return image;
}

void buildresumeimage(const SkyState &sky, std::vector<std::uint8_t> &image) {
  // Clearing keeps the capacity, so a buffer that held an image before is refilled without a new
  // allocation.
  image.clear();
  image.reserve(kResumeFileSize);
  std::uint8_t bounds[8];
  put32le(&bounds[0], static_cast<std::uint32_t>(sky.lowestSNR));
  put32le(&bounds[4], static_cast<std::uint32_t>(sky.highestSNR));
  image.insert(image.end(), bounds, bounds + sizeof bounds);
  if constexpr (std::endian::native == std::endian::little) {
    // The grids' own bytes are the file's: each appended whole, with no
    // zeros written first and no pass cell by cell.
    const auto bytes = [&image](const auto &grid) {
      const auto *const first = reinterpret_cast<const std::uint8_t *>(grid.data());
      image.insert(image.end(), first, first + sizeof grid);
    };
    bytes(sky.coveragearray);
    bytes(sky.SNRarray);
  } else {
    // Growing the buffer leaves the eight bytes of bounds in place.
    image.resize(kResumeFileSize);
    // Through plain pointers: the image holds both grids whole
    // (kResumeFileSize), and an index checked per cell would cost more than
    // the copy in the checked builds.
    std::uint8_t *const coverage = image.data() + kResumeCoverageOffset;
    std::uint8_t *const snr = image.data() + kResumeSnrOffset;
    const std::int32_t *const counts = sky.coveragearray.data();
    const std::int32_t *const sums = sky.SNRarray.data();
    for (std::size_t cell = 0; cell < static_cast<std::size_t>(kCellCount); ++cell) {
      put32le(coverage + 4 * cell, static_cast<std::uint32_t>(counts[cell]));
      put32le(snr + 4 * cell, static_cast<std::uint32_t>(sums[cell]));
    }
  }
}

bool applyresumeimage(SkyState &sky, const std::vector<std::uint8_t> &image) {
  // Keeps every read below in range: with 32,760 cells the SNR grid starts at 8 + 131,040 =
  // 131,048 and ends at 262,088, the image's exact end.
  if (image.size() != kResumeFileSize) return false;
  sky.lowestSNR = static_cast<std::int32_t>(get32le(&image[0]));
  sky.highestSNR = static_cast<std::int32_t>(get32le(&image[4]));
  const std::uint8_t *const coverage = image.data() + kResumeCoverageOffset;
  const std::uint8_t *const snr = image.data() + kResumeSnrOffset;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(sky.coveragearray.data(), coverage, sizeof sky.coveragearray);
    std::memcpy(sky.SNRarray.data(), snr, sizeof sky.SNRarray);
  } else {
    std::int32_t *const counts = sky.coveragearray.data();
    std::int32_t *const sums = sky.SNRarray.data();
    for (std::size_t cell = 0; cell < static_cast<std::size_t>(kCellCount); ++cell) {
      counts[cell] = static_cast<std::int32_t>(get32le(coverage + 4 * cell));
      sums[cell] = static_cast<std::int32_t>(get32le(snr + 4 * cell));
    }
  }
  // The image does not hold maxcoverage, so it is derived here, after the new counts are in place.
  sky.maxcoverage = largestcoverage(sky);
  return true;
}

Result saveforresume(const SkyState &sky, const std::string &path) {
  return writefileatomically(path, buildresumeimage(sky));
}

LoadResult loadtoresume(SkyState &sky, const std::string &path) {
  // Non-blocking, so that a FIFO is refused below instead of waiting for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return unreadable(systemerror("cannot open", path, errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    // Saved first because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    return unreadable(systemerror("cannot size", path, error));
  }
  // Opening a directory read-only succeeds, so it has to be caught here.
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    return unreadable(systemerror("cannot read", path, EISDIR));
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return unreadable("cannot read \"" + path + "\": not a regular file");
  }
  // Tested after the type, as st_size is a byte count for a regular file but not for a device or
  // FIFO.
  if (static_cast<std::size_t>(info.st_size) != kResumeFileSize) {
    ::close(fd);
    return {{false, "\"" + path + "\" is not a resume file (" + std::to_string(info.st_size) + " bytes, expected " +
                        std::to_string(kResumeFileSize) + ")"},
            LoadOutcome::wrongsize};
  }
  std::vector<std::uint8_t> image(kResumeFileSize);
  std::size_t done = 0;
  // read may deliver less than asked for, so it is repeated from where the last call stopped.
  while (done < image.size()) {
    const ssize_t got = ::read(fd, image.data() + done, image.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // A return of 0 means the file ended early, for instance cut after fstat; errno is not set
      // then, so EIO stands in.
      const int error = got < 0 ? errno : EIO;
      ::close(fd);
      return unreadable(systemerror("cannot read", path, error));
    }
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  applyresumeimage(sky, image);
  return {};
}

} // namespace zenitrax
