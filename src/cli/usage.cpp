#include "cli/usage.h"

namespace zenitrax::cli {
namespace {

struct CommandHelp {
  std::string_view name;
  std::string_view text;
};

constexpr CommandHelp kCommands[] = {
    {"replay",
     "  replay [options] LOG...   feed recorded NMEA logs (\"-\" for standard input)\n"
     "                            through the survey and write its results\n"
     "      --chunk BYTES         bytes per poll tick (default 4096)\n"
     "      --load-resume FILE    continue the survey saved in FILE\n"
     "      --survey FILE         continue the survey file FILE (made when missing)\n"
     "                            and save it back; without LOGs only read it\n"
     "      --lowest-snr N        lowest-SNR entry (1..49), applied after a load\n"
     "      --save-resume FILE    save the survey for resuming\n"
     "      --log FILE            write the accepted GSV, GLL and GGA sentences\n"
     "      --summary             print counts, SNR bounds and position\n"
     "      --coverage FILE       write the coverage picture (red marks included)\n"
     "      --skyline FILE        write the skyline picture\n"
     "      --interpolated FILE   complete the skyline and write it (360 x 91)\n"
     "      --projection FILE     write the completed skyline as a round sky view\n"
     "                            (200 x 200)\n"
     "                            pictures are PNG for a FILE ending in .png, else BMP\n"
     "      --palette             draw those two in colour instead of grey\n"
     "      --horizon FILE        write the site's horizon: FILE.csv (a table of every\n"
     "                            azimuth), FILE.hrz (azimuth altitude lines),\n"
     "                            FILE.hpts, FILE.geojson or DIR/ (a Stellarium\n"
     "                            landscape folder)\n"
     "      --stats               print the satellites and signals of every system,\n"
     "                            position, time span, completeness, horizon,\n"
     "                            partial obstruction, open sky, the worst sector\n"
     "                            and the verdict\n"
     "      --layers DIR          write PNG maps of every layer (tracked share, mean\n"
     "                            C/N0) and the obstruction map into DIR\n"
     "      --latitude DEG        the site's latitude for the completeness, when the\n"
     "                            survey holds no position\n"
     "      --nav FILE            broadcast navigation for station files among the\n"
     "                            LOGs (repeatable; default: the files of their day\n"
     "                            beside them)\n"
     "      --position LAT,LON,HEIGHT\n"
     "                            the station's position, in place of its header's\n"
     "      --mask DEG            the elevation mask of the station quality figures\n"
     "                            (default 10)\n"
     "      --observations FILE.csv\n"
     "                            write every signal strength observation of the\n"
     "                            station files with its azimuth and elevation\n"},
    {"record",
     "  record (--com N | --port PATH) [options]\n"
     "                            survey live from a receiver (8N1) until\n"
     "                            interrupted or --duration ends\n"
     "      --com N=PATH          the device behind \"COM N\" (may be repeated)\n"
     "      --baud N|auto         the line's speed: 1200 to 921600 (default 4800),\n"
     "                            or auto to find it (4800, 9600, 38400, 115200,\n"
     "                            19200, 57600)\n"
     "      --load-resume FILE    continue the survey saved in FILE\n"
     "      --survey FILE         continue the survey file FILE, saved at every\n"
     "                            --autosave and on exit\n"
     "      --save-resume FILE    save the survey on exit and every --autosave seconds\n"
     "      --autosave SECONDS    default 600\n"
     "      --log FILE            write the accepted GSV, GLL and GGA sentences\n"
     "      --duration SECONDS    stop after this long\n"
     "      --latitude DEG        the site's latitude for the completeness shown,\n"
     "                            until the receiver gives a position\n"},
    {"ports",
     "  ports [--com N=PATH]... [--baud N|auto]\n"
     "                            list COM 1 to COM 8, their devices and availability;\n"
     "                            with --baud, listen to each available device for\n"
     "                            NMEA at that speed (auto: find it)\n"},
    {"simulate",
     "  simulate [options]        write a synthetic receiver stream or station day\n"
     "      --hours H             length of the stream (default 24)\n"
     "      --site NAME           rooftop (default; 48 N, GPS and GLONASS), harbour\n"
     "                            (34 S, GPS, GLONASS and Galileo), garden or\n"
     "                            clearing (sites with trees)\n"
     "      --receiver KIND       single (default; L1, NMEA 3) or dual (GPS,\n"
     "                            GLONASS, Galileo, BeiDou on L1 and L5, NMEA 4.11)\n"
     "      --elevation-mask DEG  report no satellite below DEG degrees\n"
     "      --moving              the antenna rides in a car\n"
     "      --seed N              random seed (default 1)\n"
     "      --output FILE         write to FILE instead of standard output\n"
     "      --truth FILE          write the site's known horizon as CSV\n"
     "      --pty                 serve it on a new pseudo-terminal instead, at the\n"
     "                            pace of a serial line; prints the device path and\n"
     "                            keeps the terminal open until interrupted\n"
     "      --baud B              the pace of --pty (default 4800)\n"
     "      --format F            nmea (default) or rinex: a station day of a\n"
     "                            geodetic receiver (GPS, GLONASS, Galileo, BeiDou;\n"
     "                            code, carrier and C/N0 on two or three bands)\n"
     "      --obs FILE            with rinex: the RINEX 3.04 observation file\n"
     "      --nav FILE            with rinex: the broadcast navigation file\n"
     "      --interval S          with rinex: seconds between epochs (default 30)\n"
     "      --start YYYY-MM-DD    with rinex: the day it starts (default 2024-05-06)\n"
     "      --quality-truth FILE  with rinex: the injected multipath and slips as CSV\n"
     "      --sky-truth FILE      with rinex: where each observed satellite stood, as\n"
     "                            CSV (a row per strength observation)\n"},
    {"horizon",
     "  horizon (--load-resume FILE | --survey FILE) --out FILE [options]\n"
     "                            write the horizon of a saved survey\n"
     "      --format F            csv, hrz, apcc, rtklib, stellarium, hpts or geojson\n"
     "                            (default: as the name of --out says)\n"
     "      --latitude DEG, --longitude DEG\n"
     "                            the site's position, for stellarium and geojson\n"},
    {"report",
     "  report (--load-resume FILE | --survey FILE | LOG...) --out FILE\n"
     "         [options]\n"
     "                            write a one-file HTML site report\n"
     "      --latitude DEG        the site's latitude for the completeness, when the\n"
     "                            survey holds no position\n"
     "      --site-name TEXT      the site's name, heading the report\n"
     "      --operator TEXT       who surveyed it\n"
     "      --antenna TEXT        the antenna used\n"
     "      --notes TEXT          any remarks\n"
     "      --nav FILE, --position LAT,LON,HEIGHT, --mask DEG\n"
     "                            for station files among the LOGs, as replay\n"},
    {"compare",
     "  compare BEFORE AFTER --out FILE.csv [--report FILE]\n"
     "                            where the horizon changed between two surveys\n"
     "                            (each a survey file, a resume file, an NMEA log\n"
     "                            or FILE@YYYY-MM-DD, one UTC day of a survey\n"
     "                            file); the map of changed cells goes to FILE.png\n"
     "      --report FILE         also a one-file HTML report of the changes\n"},
    {"decompress",
     "  decompress FILE... [--out DIR]\n"
     "                            write the plain RINEX of station files compressed\n"
     "                            with Hatanaka (Compact RINEX), gzip or both:\n"
     "                            NAME.crx(.gz) -> NAME.rnx, xxxxDDDs.YYd(.gz) ->\n"
     "                            xxxxDDDs.YYo, NAME.rnx.gz -> NAME.rnx\n"
     "      --out DIR             write them into DIR (default: beside each FILE)\n"},
};

constexpr std::string_view kSynopsis =
    "usage: zenitrax-cli COMMAND [options]\n"
    "       zenitrax-cli COMMAND --help\n"
    "       zenitrax-cli --help | --version\n";

} // namespace

std::string commandhelp(std::string_view command) {
  for (const CommandHelp &help : kCommands)
    if (help.name == command)
      return "usage: zenitrax-cli " + std::string(command) + " [options]\n\n" + std::string(help.text);
  return {};
}

std::string usage() {
  std::string text(kSynopsis);
  text += "\ncommands:\n";
  for (const CommandHelp &help : kCommands) text += help.text;
  return text;
}

} // namespace zenitrax::cli
