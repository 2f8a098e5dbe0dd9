#include "serial/deviceholders.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace zenitrax::serial {
namespace {

namespace fs = std::filesystem;

std::optional<int> number(const std::string &text) {
  int value = 0;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (problem != std::errc{} || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// The index of a pseudo-terminal's device ("/dev/pts/7": 7), when it is one.
std::optional<int> ptyindex(const std::string &device) {
  std::error_code error;
  const fs::path resolved = fs::canonical(device, error);
  if (error || resolved.parent_path() != "/dev/pts") return std::nullopt;
  return number(resolved.filename().string());
}

// Whether the open file behind fdinfo is a master side of pseudo-terminal index.
bool holdsmaster(const fs::path &fdinfo, int index) {
  std::ifstream in(fdinfo);
  std::string line;
  while (std::getline(in, line)) {
    constexpr std::string_view kKey = "tty-index:";
    if (!line.starts_with(kKey)) continue;
    std::string value = line.substr(kKey.size());
    value.erase(0, value.find_first_not_of(" \t"));
    return number(value) == index;
  }
  return false;
}

// A device is the same wherever its node lies; anything else by its inode.
bool sameobject(const struct stat &a, const struct stat &b) {
  if (S_ISCHR(b.st_mode)) return S_ISCHR(a.st_mode) && a.st_rdev == b.st_rdev;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string commandname(const fs::path &process) {
  std::ifstream in(process / "comm");
  std::string name;
  std::getline(in, name);
  return name.empty() ? "?" : name;
}

} // namespace

std::vector<DeviceHolder> deviceholders(const std::string &device, const std::string &procroot) {
  std::vector<DeviceHolder> holders;
  struct stat target {};
  if (::stat(device.c_str(), &target) != 0) return holders;
  const std::optional<int> index = ptyindex(device);
  const int self = static_cast<int>(::getpid());
  std::error_code error;
  for (fs::directory_iterator process(procroot, error), end; !error && process != end; process.increment(error)) {
    const std::optional<int> pid = number(process->path().filename().string());
    if (!pid || *pid == 0 || *pid == self) continue;
    bool holds = false;
    bool serves = false;
    std::error_code fderror;
    // A process that ends or that we may not look into is skipped.
    for (fs::directory_iterator fd(process->path() / "fd", fderror), fdend; !fderror && fd != fdend;
         fd.increment(fderror)) {
      struct stat open {};
      if (::stat(fd->path().c_str(), &open) != 0) continue;
      if (sameobject(open, target)) holds = true;
      else if (index && S_ISCHR(open.st_mode) &&
               holdsmaster(process->path() / "fdinfo" / fd->path().filename(), *index))
        serves = true;
    }
    if (holds && !serves) holders.push_back({*pid, commandname(process->path())});
  }
  std::sort(holders.begin(), holders.end(), [](const DeviceHolder &a, const DeviceHolder &b) { return a.pid < b.pid; });
  return holders;
}

std::string describeholders(const std::vector<DeviceHolder> &holders) {
  std::string text;
  for (const DeviceHolder &holder : holders) {
    if (!text.empty()) text += ", ";
    text += holder.program + " (PID " + std::to_string(holder.pid) + ")";
  }
  return text;
}

} // namespace zenitrax::serial
