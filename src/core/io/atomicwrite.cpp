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
  int error = 0;
  const std::string target = resolvelinks(path, error);
  if (target.empty()) return systemfailure("cannot save", path, error);
  if (Result usable = checkresolved(path, target); !usable.ok) return usable;
  removestaletemporaries(target);

  std::string temporary = target;
  temporary.append(kTemporaryMark).append(std::to_string(::getpid()));
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return systemfailure("cannot create", path, errno);
  error = writeall(fd, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size())).error;
  if (error != 0 || ::fsync(fd) != 0) {
    error = error != 0 ? error : errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return systemfailure("cannot write", path, error);
  }
  if (::close(fd) != 0) {
    error = errno;
    ::unlink(temporary.c_str());
    return systemfailure("cannot write", path, error);
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    error = errno;
    ::unlink(temporary.c_str());
    return systemfailure("cannot replace", path, error);
  }
  // The rename is only durable once the folder's entry is on the disk too.
  const int folder = ::open(folderof(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return systemfailure("saved, but cannot sync the folder of", path, errno);
  const bool synced = ::fsync(folder) == 0 || errno == EINVAL;
  error = errno;
  ::close(folder);
  if (!synced) return systemfailure("saved, but cannot sync the folder of", path, error);
  return {};
}

} // namespace zenitrax
