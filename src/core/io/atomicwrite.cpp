#include "core/io/atomicwrite.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/io/systemerror.h"
#include "core/io/writeall.h"

namespace zenitrax {
namespace {

// Temporary files are "<target name><kTemporaryMark><process id>": the next
// save to the same target knows them by name and removes those whose process
// has ended.
constexpr std::string_view kTemporaryMark = ".zenitrax-tmp-";
constexpr int kMaxLinks = 40; // as the kernel's own limit on nested links

std::string folderof(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file a save to path replaces: path itself, or the end of its chain of
// symbolic links (which need not exist yet). Sets error and returns "" on failure.
std::string resolvelinks(const std::string &path, int &error) {
  std::string current = path;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) {
      if (errno == ENOENT) return current;
      error = errno;
      return {};
    }
    if (!S_ISLNK(info.st_mode)) return current;
    char target[PATH_MAX];
    const ssize_t size = ::readlink(current.c_str(), target, sizeof target);
    if (size < 0 || static_cast<std::size_t>(size) >= sizeof target) {
      error = size < 0 ? errno : ENAMETOOLONG;
      return {};
    }
    const std::string next(target, static_cast<std::size_t>(size));
    if (next.starts_with('/')) {
      current = next;
    } else {
      current = folderof(current);
      current.append("/").append(next);
    }
  }
  error = ELOOP;
  return {};
}

// Removes temporary files of target whose process no longer runs.
void removestaletemporaries(const std::string &target) {
  const std::string folder = folderof(target);
  const std::size_t slash = target.rfind('/');
  const std::string prefix =
      (slash == std::string::npos ? target : target.substr(slash + 1)) + std::string(kTemporaryMark);
  DIR *dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent *entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(prefix)) continue;
    const std::string_view digits = name.substr(prefix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (error != std::errc{} || end != digits.data() + digits.size() || pid <= 0 || pid == ::getpid()) continue;
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue; // still running, or not ours to judge
    (void)::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

Result checkresolved(const std::string &path, const std::string &resolved) {
  struct stat info {};
  if (::stat(resolved.c_str(), &info) != 0) {
    if (errno == ENOENT) return {};
    return systemfailure("cannot save", path, errno);
  }
  if (!S_ISREG(info.st_mode))
    return Result::failure("cannot save \"" + path + "\": it is not a regular file, and is left as it is");
  return {};
}

} // namespace

Result checksavetarget(const std::string &path) {
  int error = 0;
  const std::string target = resolvelinks(path, error);
  if (target.empty()) return systemfailure("cannot save", path, error);
  return checkresolved(path, target);
}

Result writefileatomically(const std::string &path, const std::vector<std::uint8_t> &bytes) {
  AtomicFileWriter writer;
  if (Result opened = writer.open(path); !opened.ok) return opened;
  (void)writer.write(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
  return writer.commit();
}

AtomicFileWriter::~AtomicFileWriter() { abandon(); }

void AtomicFileWriter::abandon() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(temporary_.c_str());
  fd_ = -1;
}

Result AtomicFileWriter::open(const std::string &path) {
  abandon();
  path_ = path;
  error_ = 0;
  int error = 0;
  target_ = resolvelinks(path, error);
  if (target_.empty()) return systemfailure("cannot save", path, error);
  if (Result usable = checkresolved(path, target_); !usable.ok) return usable;
  removestaletemporaries(target_);

  temporary_ = target_;
  temporary_.append(kTemporaryMark).append(std::to_string(::getpid()));
  fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd_ < 0) return systemfailure("cannot create", path, errno);
  return {};
}

Result AtomicFileWriter::write(std::string_view bytes) {
  if (fd_ < 0 || error_ != 0) return {};
  error_ = writeall(fd_, bytes).error;
  if (error_ != 0) return systemfailure("cannot write", path_, error_);
  return {};
}

Result AtomicFileWriter::commit() {
  if (fd_ < 0) return Result::failure("cannot save \"" + path_ + "\": it was never opened");
  const std::string &path = path_;
  int error = error_;
  if (error != 0 || ::fsync(fd_) != 0) {
    error = error != 0 ? error : errno;
    abandon();
    return systemfailure("cannot write", path, error);
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    error = errno;
    ::unlink(temporary_.c_str());
    return systemfailure("cannot write", path, error);
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error = errno;
    ::unlink(temporary_.c_str());
    return systemfailure("cannot replace", path, error);
  }
  // The rename is only durable once the folder's entry is on the disk too.
  const int folder = ::open(folderof(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return systemfailure("saved, but cannot sync the folder of", path, errno);
  const bool synced = ::fsync(folder) == 0 || errno == EINVAL;
  error = errno;
  ::close(folder);
  if (!synced) return systemfailure("saved, but cannot sync the folder of", path, error);
  return {};
}

} // namespace zenitrax
