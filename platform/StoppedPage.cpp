/*
 * Builds a complete HTML page as one string, translating its texts as they are added. The reason
 * only selects the middle paragraph; title, heading and closing advice stay the same.
 */
#include "platform/StoppedPage.h"

#include <string_view>

#include "model/Translation.h"

namespace wrenlight::platform {
namespace {

std::string_view explanation(WebProcessEnd reason) {
  // Without a default case, a compiler that checks enum switches can point out a reason lacking a
  // text.
  switch (reason) {
    case WebProcessEnd::Unresponsive:
      return trNoop("It stopped responding while it was hidden and kept the processor busy.");
    case WebProcessEnd::MemoryLimit:
      return trNoop("It used more memory than a page may use.");
    case WebProcessEnd::Crashed:
      return trNoop("It quit unexpectedly.");
  }
  return "";
}

}  // namespace

std::string stoppedPageHTML(WebProcessEnd reason) {
  // The texts are the program's own, with no markup in them.
  std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>";
  page += tr("Page Stopped");
  page +=
      "</title>"
      "<style>body{font-family:sans-serif;color:#333;margin:48px 32px;text-align:center}"
      "h1{font-size:20px;font-weight:600}p{font-size:14px;line-height:1.5}</style></head>"
      "<body><h1>";
  page += tr("This page was stopped");
  page += "</h1><p>";
  // The explanation comes back untranslated, so its lookup happens here, as the page is built.
  page += tr(explanation(reason));
  page += "</p><p>";
  page += tr("Reload the page to open it again.");
  page += "</p></body></html>";
  return page;
}

}  // namespace wrenlight::platform
