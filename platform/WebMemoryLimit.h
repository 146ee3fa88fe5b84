#pragma once

#include <cstdint>

namespace wrenlight::platform {

// How much memory the web process of one page may use, as the engine's memory pressure
// handler takes it: above fractions of `limitMegabytes` it releases caches, and at
// `killFraction` of it the process is ended (and its view shows why).
struct WebMemoryLimit {
  // A quarter of the machine's memory, at least 1 GiB and at most 3 GiB. Pages in the tray
  // are small tools, yet a mail or chat app alone can hold a gigabyte, so the floor keeps them
  // working on small machines; the cap is the engine's own base value, so on machines with
  // 12 GiB or more the engine releases caches exactly as it would by itself (from a third of
  // it on), and a page that runs away is ended at 3 GiB instead of taking the machine.
  std::uint32_t limitMegabytes = 0;
  // The process is ended when it reaches the limit itself; the engine's thresholds for
  // releasing memory (a third and half of the limit) stay as they are.
  double killFraction = 1.0;
  // How often each web process measures itself: the engine's own 30 s. A measurement reads
  // the process's whole memory map, 10 to 20 ms of CPU on a loaded machine, and every web
  // process makes it, hidden or not: measured every 10 s, five hidden pages that the engine
  // otherwise keeps still took more than twice the CPU of the same pages in a bare WebKit
  // program. A runaway page is ended up to 30 s after passing the limit, as in any program
  // of the engine.
  double pollIntervalSeconds = 30;

  friend bool operator==(const WebMemoryLimit&, const WebMemoryLimit&) = default;
};

// The limit for a machine with `physicalBytes` of memory; 0 when that is unknown.
WebMemoryLimit webMemoryLimitFor(std::uint64_t physicalBytes);

}  // namespace wrenlight::platform
