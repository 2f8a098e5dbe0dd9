// The whole command as a user runs it: zenitrax-cli as a process on a
// simulated day, side by side in one run with a plain single-pass reference
// program and with the floor of only streaming the file's bytes. Each command
// runs several times, interleaved so that all share the machine's moods;
// the median and the best wall time of each are reported.
//
// Goals: on a four-system, dual-band day, replay --stats takes at most the
// reference program's time (1.0x); from that day's survey file, --stats, the
// horizon and the report each take under 50 ms, whole process.
//
// usage: zenitrax_command_bench CLI PLAIN_REFERENCE [REPETITIONS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Command {
  std::string name;
  std::vector<std::string> arguments; // empty: the in-process floor
  std::vector<double> seconds;
};

// Runs one process with its output to /dev/null; its wall time [s], or a negative value on failure.
double runprocess(const std::vector<std::string> &arguments) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, STDOUT_FILENO);
    std::vector<char *> argv;
    for (const std::string &argument : arguments) argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return -1;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // 3: the interpolation could not complete, still a finished run.
  if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3)) return -1;
  return seconds;
}

// The floor: every byte of the file read in large blocks and looked at once
// (lines counted), as a process would have to, with nothing else done.
double streamfloor(const std::string &path, std::size_t &lines) {
  const auto start = std::chrono::steady_clock::now();
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return -1;
  std::vector<char> buffer(1 << 20);
  lines = 0;
  ssize_t got = 0;
  while ((got = ::read(fd, buffer.data(), buffer.size())) > 0)
    for (const char *at = buffer.data(), *end = at + got;
         (at = static_cast<const char *>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr; ++at)
      ++lines;
  ::close(fd);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Every command `repetitions` times, interleaved; false after saying which failed.
bool runall(std::vector<Command> &commands, const std::string &input, int repetitions) {
  std::size_t lines = 0;
  (void)streamfloor(input, lines); // the file into the page cache first
  for (int round = 0; round < repetitions; ++round)
    for (Command &command : commands) {
      const double seconds = command.arguments.empty() ? streamfloor(input, lines) : runprocess(command.arguments);
      if (seconds < 0) {
        std::fprintf(stderr, "%s failed\n", command.name.c_str());
        return false;
      }
      command.seconds.push_back(seconds);
    }
  return true;
}

// The table of a run whose second command is the reference.
void printtable(const std::vector<Command> &commands, double megabytes) {
  const double reference = median(commands[1].seconds);
  std::printf("%-28s %10s %10s %10s %14s\n", "command", "median [ms]", "best [ms]", "MB/s", "vs reference");
  for (const Command &command : commands) {
    const double seconds = median(command.seconds);
    std::printf("%-28s %10.1f %10.1f %10.0f %14.2f\n", command.name.c_str(), seconds * 1e3,
                *std::min_element(command.seconds.begin(), command.seconds.end()) * 1e3, megabytes / seconds,
                seconds / reference);
  }
}

std::size_t countgsv(const std::string &path) {
  std::FILE *file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  std::size_t count = 0;
  char line[4096];
  while (std::fgets(line, sizeof line, file) != nullptr)
    if (std::strlen(line) > 6 && line[0] == '$' && std::memcmp(line + 3, "GSV", 3) == 0) ++count;
  std::fclose(file);
  return count;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fputs("usage: zenitrax_command_bench CLI PLAIN_REFERENCE [REPETITIONS]\n", stderr);
    return 2;
  }
  const std::string cli = fs::absolute(argv[1]).string();
  const std::string plain = fs::absolute(argv[2]).string();
  const int repetitions = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  const fs::path folder = fs::temp_directory_path() / ("zenitrax-command-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string day = (folder / "day.nmea").string();
  const auto out = [&folder](const char *name) { return (folder / name).string(); };

  if (runprocess({cli, "simulate", "--hours", "24", "--seed", "1", "--output", day}) < 0) {
    std::fputs("cannot simulate the day\n", stderr);
    return 1;
  }
  const double megabytes = static_cast<double>(fs::file_size(day)) / 1e6;
  const std::size_t gsv = countgsv(day);

  std::vector<Command> commands = {
      {"floor: read every byte", {}, {}},
      {"plain reference program", {plain, day}, {}},
      {"replay --summary", {cli, "replay", "--summary", day}, {}},
      {"replay --summary --log", {cli, "replay", "--summary", "--log", out("log.txt"), day}, {}},
      {"replay, every output",
       {cli, "replay", "--summary", "--log", out("all.txt"), "--save-resume", out("s.skl"), "--coverage", out("c.bmp"),
        "--skyline", out("k.bmp"), "--interpolated", out("i.bmp"), "--projection", out("p.bmp"), "--palette", day},
       {}},
  };
  if (!runall(commands, day, repetitions)) return 1;
  std::printf(
      "Whole command on a simulated day (simulate --hours 24 --seed 1): %.1f MB, %zu GSV sentences (%.0f per MB); "
      "%d runs each\n",
      megabytes, gsv, static_cast<double>(gsv) / megabytes, repetitions);
  printtable(commands, megabytes);
  std::printf("--log costs %.2f times the run without it\n\n",
              median(commands[3].seconds) / median(commands[2].seconds));

  // The receivers of today: four systems on two bands, and its survey file.
  const std::string dual = (folder / "dual.nmea").string();
  const std::string survey = (folder / "dual.zsv").string();
  if (runprocess({cli, "simulate", "--hours", "24", "--seed", "1", "--receiver", "dual", "--output", dual}) < 0 ||
      runprocess({cli, "replay", "--survey", survey, dual}) < 0) {
    std::fputs("cannot simulate the dual-band day or make its survey file\n", stderr);
    return 1;
  }
  const double dualmegabytes = static_cast<double>(fs::file_size(dual)) / 1e6;
  std::vector<Command> dualcommands = {
      {"floor: read every byte", {}, {}},
      {"plain reference program", {plain, dual}, {}},
      {"replay --summary", {cli, "replay", "--summary", dual}, {}},
      {"replay --stats", {cli, "replay", "--stats", dual}, {}},
      {"replay --summary --stats", {cli, "replay", "--summary", "--stats", dual}, {}},
  };
  if (!runall(dualcommands, dual, repetitions)) return 1;
  std::printf(
      "Four-system dual-band day (simulate --hours 24 --seed 1 --receiver dual): %.1f MB, %zu GSV sentences; "
      "%d runs each\n",
      dualmegabytes, countgsv(dual), repetitions);
  printtable(dualcommands, dualmegabytes);
  std::printf("replay --stats: %.2f times the reference (goal at most 1.00)\n\n",
              median(dualcommands[3].seconds) / median(dualcommands[1].seconds));

  std::vector<Command> filecommands = {
      {"replay --survey F --stats", {cli, "replay", "--survey", survey, "--stats"}, {}},
      {"horizon --survey F", {cli, "horizon", "--survey", survey, "--out", out("h.csv")}, {}},
      {"report --survey F", {cli, "report", "--survey", survey, "--out", out("r.html")}, {}},
      {"--version (start and exit)", {cli, "--version"}, {}},
  };
  if (!runall(filecommands, survey, 3 * repetitions)) return 1;
  std::printf("Products from that day's survey file (%.1f MB); %d runs each; goal under 50 ms each\n",
              static_cast<double>(fs::file_size(survey)) / 1e6, 3 * repetitions);
  std::printf("%-28s %10s %10s\n", "command", "median [ms]", "best [ms]");
  for (const Command &command : filecommands)
    std::printf("%-28s %10.1f %10.1f\n", command.name.c_str(), median(command.seconds) * 1e3,
                *std::min_element(command.seconds.begin(), command.seconds.end()) * 1e3);
  fs::remove_all(folder);
  return 0;
}
