#include "serial/serialsource.h"

#include "serial/deviceholders.h"
#include "serial/portaccess.h"

namespace zenitrax::serial {

Result SerialSource::open() {
  baud_ = kDefaultBaud; // the port logic opens with row 1
  // The device may vanish between the probe and the open.
  opened_ = port_.openselected() && port_.comhandle != kInvalidHandle;
  if (opened_) return {};
  port_.portopen = false;
  return Result::failure(refusal().reason);
}

void SerialSource::close() {
  port_.portopen = false;
  // A device that stopped answering fails the open-port test; its handle is
  // released all the same.
  if ((opened_ && port_.portlost()) || port_.portisopen()) port_.closecom();
  opened_ = false;
}

Refusal SerialSource::refusal() const {
  if (device_.empty()) return {"no device", "nothing stands behind it", ""};
  const OpenRefusal refused = refusalof(device_, port_.openerror(), procroot_);
  return {refused.words, refused.reason, refused.advice};
}

std::string SerialSource::openwords() const { return "open, " + std::to_string(baud_) + " baud 8N1"; }

std::vector<std::string> SerialSource::silencecauses(const SilenceFacts &facts) const {
  std::vector<std::string> causes;
  const std::string holders = describeholders(deviceholders(device_, procroot_));
  if (!holders.empty())
    causes.push_back("another program holds the device and takes the sentences: " + holders +
                     "; stop it, or read through it (gpsd://localhost for gpsd)");
  std::string others;
  for (const std::uint32_t rate : kDetectionRates)
    if (rate != baud_) others += (others.empty() ? "" : ", ") + std::to_string(rate);
  causes.push_back(
      "a wrong speed: the line is at " + std::to_string(baud_) + " baud" +
      (facts.noise > 0 ? " and " + std::to_string(facts.noise) + " characters came that form no sentence" : "") + "; " +
      facts.detecthint + " tries " + others);
  causes.push_back("nothing is connected, or the receiver is off");
  return causes;
}

PortProbe SerialSource::probe() {
  if (device_.empty()) return {"no device", ""};
  if (port_.ComAvailable(static_cast<std::uint8_t>(number_))) {
    const std::string holders = describeholders(deviceholders(device_, procroot_));
    return {holders.empty() ? "available" : "in use by " + holders, ""};
  }
  const Refusal refused = refusal();
  return {refused.words, refused.advice};
}

void SerialSource::setbaud(std::uint32_t baud) {
  if (baud == baud_) return;
  (void)port_.SetLineSpeed(baud);
  // What the device took, which a refusing driver may have left as it was.
  baud_ = port_.portisopen() ? port_.comdcb.BaudRate : baud;
}

} // namespace zenitrax::serial
