#include "platform/StoppedPage.h"

#include <string_view>

namespace wrenlight::platform {
namespace {

std::string_view explanation(WebProcessEnd reason) {
  switch (reason) {
    case WebProcessEnd::Unresponsive:
      return "It stopped responding while it was hidden and kept the processor busy.";
    case WebProcessEnd::MemoryLimit:
      return "It used more memory than a page may use.";
    case WebProcessEnd::Crashed:
      return "It quit unexpectedly.";
  }
  return "";
}

}  // namespace

std::string stoppedPageHTML(WebProcessEnd reason) {
  std::string page =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Page Stopped</title>"
      "<style>body{font-family:sans-serif;color:#333;margin:48px 32px;text-align:center}"
      "h1{font-size:20px;font-weight:600}p{font-size:14px;line-height:1.5}</style></head>"
      "<body><h1>This page was stopped</h1><p>";
  page += explanation(reason);
  page += "</p><p>Reload the page to open it again.</p></body></html>";
  return page;
}

}  // namespace wrenlight::platform
