// Test tool: serves a recording over TCP on 127.0.0.1, as a network bridge
// would. Writes its port number to PORTFILE, sends the recording to the first
// connection as fast as it is taken and keeps the connection open until it
// is terminated. With --drop-at N it hangs up after N bytes (mid-sentence is
// fine), waits for the reader to come back, and sends the rest from the next
// "$" on, as a bridge that starts afresh would.
//
//   tcpserve RECORDING PORTFILE [--drop-at N]

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/loopbacklistener.h"

namespace {

volatile std::sig_atomic_t stopping = 0;
void stop(int) { stopping = 1; }

bool sendall(int fd, const char *data, std::size_t size) {
  while (size > 0 && !stopping) {
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent < 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: tcpserve RECORDING PORTFILE [--drop-at N]\n");
    return 2;
  }
  // Read in one piece: a day's recording byte by byte takes a sanitizer build
  // longer than the tests wait for the port.
  std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
  std::string recording(in ? static_cast<std::size_t>(in.tellg()) : 0, '\0');
  in.seekg(0);
  in.read(recording.data(), static_cast<std::streamsize>(recording.size()));
  std::size_t dropat = argc == 5 ? std::strtoull(argv[4], nullptr, 10) : recording.size();
  if (dropat > recording.size()) dropat = recording.size();

  zenitrax::testsupport::LoopbackListener listener;
  if (!listener.ok()) {
    std::fprintf(stderr, "tcpserve: cannot listen on loopback\n");
    return 1;
  }
  std::signal(SIGTERM, stop);
  std::signal(SIGINT, stop);
  if (FILE *portfile = std::fopen(argv[2], "w")) {
    std::fprintf(portfile, "%d\n", listener.port());
    std::fclose(portfile);
  }

  int peer = listener.accept();
  if (peer < 0 || !sendall(peer, recording.data(), dropat)) return stopping ? 0 : 1;
  if (dropat < recording.size()) {
    ::close(peer);
    const std::size_t next = recording.find('$', dropat);
    peer = listener.accept();
    if (peer < 0) return stopping ? 0 : 1;
    if (next != std::string::npos && !sendall(peer, recording.data() + next, recording.size() - next))
      return stopping ? 0 : 1;
  }
  while (!stopping) ::pause();
  ::close(peer);
  return 0;
}
