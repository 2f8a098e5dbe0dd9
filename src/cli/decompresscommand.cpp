#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/optiontable.h"
#include "cli/surveyfiles.h"
#include "core/gzip/gzipinflater.h"
#include "core/io/atomicwrite.h"
#include "core/io/systemerror.h"
#include "core/station/hatanaka.h"
#include "core/station/plainstation.h"

namespace zenitrax::cli {
namespace {

// Enough of the file to know it by: the gzip magic, or the first line of a
// Compact RINEX file and what it inflates to.
constexpr std::size_t kFirstRead = 4096;
constexpr std::size_t kRead = 1 << 20;

bool endswithnocase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  text.remove_prefix(text.size() - end.size());
  for (std::size_t i = 0; i < end.size(); ++i)
    if ((text[i] | 0x20) != (end[i] | 0x20)) return false;
  return true;
}

bool isdigit(char c) { return c >= '0' && c <= '9'; }

// The plain file's name: NAME.crx(.gz) -> NAME.rnx, xxxxDDDs.YYd(.gz) ->
// xxxxDDDs.YYo (in the case the name is written in), NAME.rnx.gz ->
// NAME.rnx; a Compact RINEX name that is none of these gains ".rnx".
std::string plainname(std::string name, bool gzip, bool hatanaka) {
  bool stripped = false;
  if (gzip && endswithnocase(name, ".gz")) {
    name.resize(name.size() - 3);
    stripped = true;
  }
  if (!hatanaka) return stripped ? name : name + ".rnx";
  const std::size_t size = name.size();
  if (endswithnocase(name, ".crx")) {
    const bool upper = name[size - 3] == 'C';
    name.replace(size - 3, 3, upper ? "RNX" : "rnx");
    return name;
  }
  if (size >= 4 && name[size - 4] == '.' && isdigit(name[size - 3]) && isdigit(name[size - 2]) &&
      (name[size - 1] == 'd' || name[size - 1] == 'D')) {
    name[size - 1] = name[size - 1] == 'd' ? 'o' : 'O';
    return name;
  }
  return name + ".rnx";
}

// "" for a name without a folder.
std::string folderof(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string basename(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Plain bytes gathered before the output is open, then written through.
struct OutputSink final : ByteSink {
  AtomicFileWriter *writer = nullptr;
  std::string held;
  Result failure;
  void bytes(std::string_view chunk) override {
    if (writer == nullptr) {
      held.append(chunk);
    } else if (failure.ok) {
      failure = writer->write(chunk);
    }
  }
};

// Reads into buffer at most size bytes; 0 at the end. Sets error on failure.
std::size_t readsome(int fd, char *into, std::size_t size, int &error) {
  for (;;) {
    const ssize_t got = ::read(fd, into, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    error = errno;
    return 0;
  }
}

class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor &) = delete;
  FileDescriptor &operator=(const FileDescriptor &) = delete;
  int get() const { return fd_; }

private:
  int fd_;
};

// One input to its plain file. Tells what went wrong and returns false.
bool decompressfile(const std::string &path, const std::string &outfolder, const InputFiles &inputs) {
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    complain(systemerror("cannot read", path, errno));
    return false;
  }
  struct stat info {};
  if (::fstat(file.get(), &info) == 0 && S_ISDIR(info.st_mode)) {
    complain("\"" + path + "\" is a folder, not a file to decompress");
    return false;
  }
  std::vector<char> buffer(kRead);
  int error = 0;
  std::size_t got = 0;
  // A short first read is a pipe's: keep on until the first bytes are all here.
  while (got < kFirstRead) {
    const std::size_t piece = readsome(file.get(), buffer.data() + got, kFirstRead - got, error);
    if (piece == 0) break;
    got += piece;
  }
  if (error != 0) {
    complain(systemerror("cannot read", path, error));
    return false;
  }
  const std::string_view first(buffer.data(), got);
  if (!looksgzip(first) && !lookshatanaka(first)) {
    complain("\"" + path + "\" is neither gzip nor Compact RINEX (Hatanaka): nothing to decompress, nothing written");
    return false;
  }

  PlainStationBytes plain;
  OutputSink sink;
  plain.take(first, sink);
  // What the content is decides the name: read on until its first line is in.
  while (error == 0 && !plain.failed() && !plain.known()) {
    const std::size_t piece = readsome(file.get(), buffer.data(), kFirstRead, error);
    if (piece == 0) break;
    plain.take(std::string_view(buffer.data(), piece), sink);
  }
  const bool hatanaka = plain.known() ? plain.hatanaka() : !looksgzip(first) && lookshatanaka(first);
  const std::string folder = outfolder.empty() ? folderof(path) : outfolder;
  const std::string name = plainname(basename(path), looksgzip(first), hatanaka);
  const std::string out = folder.empty() ? name : folder + "/" + name;
  if (Result usable = checkoutput(inputs, "output", out, OutputKind::replaced); !usable.ok) {
    complain(usable.message);
    return false;
  }

  AtomicFileWriter writer;
  if (Result opened = writer.open(out); !opened.ok) {
    complain(opened.message);
    return false;
  }
  sink.writer = &writer;
  sink.failure = writer.write(sink.held);
  sink.held = std::string();
  while (error == 0 && !plain.failed() && sink.failure.ok) {
    const std::size_t piece = readsome(file.get(), buffer.data(), kRead, error);
    if (piece == 0) break;
    plain.take(std::string_view(buffer.data(), piece), sink);
  }
  if (error == 0 && sink.failure.ok) plain.finish(sink);
  if (!sink.failure.ok) {
    complain(sink.failure.message);
    return false; // the writer, dropped, leaves no file
  }
  if (error == 0 && !plain.failed()) return ExitStatus().take(writer.commit());
  // Damaged or unreadable part way: what was decoded before is sound and kept.
  const std::string why =
      error != 0 ? systemerror("cannot read", path, error) : "\"" + path + "\": " + plain.result().message;
  if (plain.plainbytes() == 0) {
    complain(why + "; nothing could be decoded, nothing written");
    return false;
  }
  if (Result saved = writer.commit(); !saved.ok) {
    complain(why);
    complain(saved.message);
    return false;
  }
  complain(why + "; \"" + out + "\" is cut short there: it holds the " + std::to_string(plain.plainbytes()) +
           " bytes decoded before it");
  return false;
}

} // namespace

int decompresscommand(int argc, char **argv, int first) {
  std::string outfolder;
  std::vector<std::string> files;
  const Option table[] = {
      filename("--out", outfolder),
  };
  const auto addfile = [&files](std::string_view file) {
    files.emplace_back(file);
    return true;
  };
  if (const Reading read = readoptions("decompress", table, argc, argv, first, addfile); !read.go) return read.status;
  if (files.empty()) {
    complain("decompress needs at least one FILE (Compact RINEX, gzip, or both)");
    return kExitUsage;
  }
  if (!outfolder.empty()) {
    struct stat info {};
    if (::stat(outfolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      complain("--out \"" + outfolder + "\" is no folder (it must exist): nothing written");
      return kExitFailure;
    }
    while (outfolder.size() > 1 && outfolder.back() == '/') outfolder.pop_back();
  }
  InputFiles inputs;
  for (const std::string &file : files) inputs.add("\"" + file + "\"", file);
  ExitStatus status;
  for (const std::string &file : files) status.told(decompressfile(file, outfolder, inputs));
  return status.code();
}

} // namespace zenitrax::cli
