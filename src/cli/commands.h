#pragma once

namespace zenitrax::cli {

// Each takes the arguments after the command's name.
int replaycommand(int argc, char **argv, int first);
int simulatecommand(int argc, char **argv, int first);
int recordcommand(int argc, char **argv, int first);
int portscommand(int argc, char **argv, int first);
int horizoncommand(int argc, char **argv, int first);
int reportcommand(int argc, char **argv, int first);
int comparecommand(int argc, char **argv, int first);
int decompresscommand(int argc, char **argv, int first);

} // namespace zenitrax::cli
