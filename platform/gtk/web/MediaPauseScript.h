#pragma once

#include <string>
#include <string_view>

namespace wrenlight::gtk {

// Pausing media has to reach every frame, cross-origin ones too, but a script the browser
// runs on its own reaches only the main frame. So a user script in every frame, in a script
// world of its own that pages cannot see, pauses its frame's media when asked and passes the
// request on to each child frame with a message that carries a secret token; the main frame
// is asked directly.

// The script world the pausing script lives in.
inline constexpr char kMediaPauseWorld[] = "wrenlight-media-pause";

// The user script installed in all frames; `token` marks the messages it accepts.
std::string mediaPauseUserScript(std::string_view token);

// What the main frame runs, in kMediaPauseWorld, to pause the whole page.
std::string_view mediaPauseCall();

}  // namespace wrenlight::gtk
