#include "platform/WebMemoryLimit.h"

#include <algorithm>

namespace wrenlight::platform {
namespace {

constexpr std::uint64_t kMegabyte = 1024 * 1024;
constexpr std::uint64_t kFloorMegabytes = 1024;
constexpr std::uint64_t kCapMegabytes = 3 * 1024;

}  // namespace

WebMemoryLimit webMemoryLimitFor(std::uint64_t physicalBytes) {
  // Unknown memory gets the cap: the engine's own base value, so nothing changes but the kill.
  const std::uint64_t quarter = physicalBytes == 0 ? kCapMegabytes : physicalBytes / 4 / kMegabyte;
  WebMemoryLimit limit;
  limit.limitMegabytes =
      static_cast<std::uint32_t>(std::clamp(quarter, kFloorMegabytes, kCapMegabytes));
  return limit;
}

}  // namespace wrenlight::platform
